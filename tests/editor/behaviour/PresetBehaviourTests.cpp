// Presets in the window: Save As writes the processor's fresh state as a preset file byte for
// byte, the start-up preset and the factory reset, loading a file only when all of it holds
// (a fuzz of truncations and byte flips), and the preset menu's tree, check mark and arrows.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "controls/ArrowButton.h"
#include "controls/PresetDisplay.h"
#include "engine/DisplayRecords.h"
#include "platform/vstgui/CMenuItem.h"
#include "platform/vstgui/COptionMenu.h"
#include "tests/editor/support/BehaviourFixture.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;
namespace fs = std::filesystem;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PresetBehaviourTest : public BehaviourFixture {
protected:
    TempDir files;
    Bytes state = {7, 6, 5, 4, 3, 2, 1};  // what the processor answers to "getchunk"

    void SetUp() override { BehaviourFixture::SetUp(); }
    // The processor's replies: its state to "getchunk", its preset index to
    // "getcurrentpresetindex" (kept from "savecurrentpresetindex").
    void answerAsTheProcessor() {
        link->reply = [this](const RecordingLink::Call& call) {
            if (call.command == "getchunk" && link->editor)
                link->editor->setComponentStateCopy(state.data(), state.size());
            if (call.command == "savecurrentpresetindex")
                keptIndex = static_cast<int32_t>(call.value);
            if (call.command == "getcurrentpresetindex" && link->editor)
                link->editor->setCurrentPresetIndex(keptIndex);
        };
    }
    int32_t keptIndex = 0;

    std::string presets() const { return home.settingsFolder() + "/Presets"; }
    // Save As through the save icon and the dialog.
    void saveAs(const std::string& chosen) {
        click(CPoint(440, 50));
        dialogs.answer({chosen});
    }
    const Commands loads(const std::string& path) const {
        return {binaryCommand("LoadVST3Preset", state), binaryCommand("setpresetnamefrompath", textWithZero(path))};
    }
};

TEST_F(PresetBehaviourTest, SaveAsWritesTheFreshStateAsAPresetFile) {
    createAndOpen();
    answerAsTheProcessor();
    DisplayRecord record{};
    std::strcpy(record.presetName, "Dusty Breaks");
    editor->refreshStripPage(record);
    click(CPoint(440, 50));
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().style, VSTGUI::IFileSelectorBackend::Style::kSelectSaveFile);
    EXPECT_EQ(dialogs.last().title, "Save Preset As");
    ASSERT_EQ(dialogs.last().extensions.size(), 1u);
    EXPECT_EQ(dialogs.last().extensions[0].description, "VST3 Preset");
    EXPECT_EQ(dialogs.last().extensions[0].extension, "vstpreset");
    EXPECT_EQ(dialogs.last().defaultSaveName, "Dusty Breaks.vstpreset") << "the name the preset bar shows";
    dialogs.answer({});

    struct Case {
        std::string chosen;
        std::string written;
    };
    const Case cases[] = {
        {files.file("Mine"), files.file("Mine.vstpreset")},
        {files.file("Mine.vstpreset"), files.file("Mine.vstpreset")},
        {files.file("Loud.VSTPRESET"), files.file("Loud.VSTPRESET.vstpreset")},
        {files.file("v1.2"), files.file("v1.2.vstpreset")},
    };
    for (const Case& c : cases) {
        fs::remove(c.written);
        state.push_back(static_cast<uint8_t>(state.size()));  // a state of its own each time
        link->calls.clear();
        saveAs(c.chosen);
        EXPECT_EQ(link->commands(), (Commands{intCommand("getchunk", 1)})) << c.chosen;
        EXPECT_EQ(readBytes(c.written), presetFileOf(state)) << c.written;
        EXPECT_EQ(shownMessage(), "");
    }
    EXPECT_EQ(readBytes(files.file("Mine.vstpreset")).size(), state.size() - 2 + 128) << "N + 128 bytes";
}

// No state from the processor, or a folder that is not there: nothing is written, an existing
// preset stays whole, and the user is told.
TEST_F(PresetBehaviourTest, AFailedSaveKeepsTheOldPresetAndSaysSo) {
    createAndOpen();
    const std::string existing = files.file("Keep.vstpreset");
    const Bytes old = presetFileOf({9, 9, 9});
    writeBytes(existing, old);

    saveAs(existing);  // nobody answers "getchunk"
    EXPECT_EQ(readBytes(existing), old);
    EXPECT_EQ(shownMessage(), "ERROR CAN'T SAVE PRESET");
    click(CPoint(700, 300));

    answerAsTheProcessor();
    saveAs(files.file("no such folder/New"));
    EXPECT_FALSE(fs::exists(files.file("no such folder")));
    EXPECT_EQ(shownMessage(), "ERROR CAN'T SAVE PRESET");
    EXPECT_FALSE(editor->presetBar().savePresetFile(""));
}

// The settings view's start-up preset: made with its folders; the factory reset deletes it and
// gives every strip and the left panel the default colour.
TEST_F(PresetBehaviourTest, TheStartUpPresetAndTheFactoryReset) {
    createAndOpen();
    answerAsTheProcessor();
    const std::string startUp = presets() + "/Default/userpreset.vstpreset";
    ASSERT_FALSE(fs::exists(presets()));
    editor->presetBar().saveAsDefaultPreset();
    EXPECT_EQ(readBytes(startUp), presetFileOf(state));

    link->calls.clear();
    editor->presetBar().resetToFactorySettings();
    EXPECT_FALSE(fs::exists(startUp));
    Commands expected;
    for (int32_t s = 0; s < 16; ++s)
        expected.push_back(binaryCommand("changestripcolor", stripText(s, 0, "#1cacf5ff")));
    expected.push_back(binaryCommand("changeleftcolor", stripText(0, 0, "#1cacf5ff")));
    EXPECT_EQ(link->commands(), expected);
    EXPECT_TRUE(link->edits().empty()) << "parameters are not touched";
}

// A preset file reaches the processor only when all of it holds; the display then shows its
// path. Damaged files, presets of other plug-ins and what is no regular file send nothing.
TEST_F(PresetBehaviourTest, OnlyAWholePresetFileIsLoaded) {
    createAndOpen();
    link->calls.clear();
    const std::string good = files.file("Good.vstpreset");
    writeBytes(good, presetFileOf(state));
    EXPECT_TRUE(editor->presetBar().loadPresetFile(good));
    EXPECT_EQ(link->commands(), loads(good));
    EXPECT_EQ(editor->masterPage().views().presetDisplay->getPresetPath(), good);

    const Bytes whole = presetFileOf(state);
    const size_t n = state.size();
    const auto withBytes = [&](size_t at, std::string text) {
        Bytes b = whole;
        std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"another plug-in's class id", withBytes(8, "565354736B6E74536B696E7468756E65")},
        {"no Comp entry", withBytes(n + 88, "Comx")},
        {"no Cont entry (the engine would change and the load fail)", withBytes(n + 108, "Conx")},
        {"no List", withBytes(n + 80, "Lisx")},
        {"Comp reaching past the list", withBytes(n + 100, std::string("\x40\x00", 2))},
        {"a list offset past the end", withBytes(40, std::string("\xF0\x00", 2))},
        {"a huge entry count", withBytes(n + 84, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"not a preset at all", Bytes{'R', 'I', 'F', 'F'}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        const std::string path = files.file("bad.vstpreset");
        writeBytes(path, c.bytes);
        link->calls.clear();
        EXPECT_FALSE(editor->presetBar().loadPresetFile(path)) << c.what;
        EXPECT_TRUE(link->commands().empty()) << c.what;
    }
    ASSERT_EQ(::mkfifo(files.file("pipe.vstpreset").c_str(), 0644), 0);
    for (const std::string& path : {files.file("pipe.vstpreset"), files.path(), files.file("gone.vstpreset")}) {
        link->calls.clear();
        EXPECT_FALSE(editor->presetBar().loadPresetFile(path)) << path;
        EXPECT_TRUE(link->commands().empty()) << path;
    }
    link->answers["LoadVST3Preset"] = false;
    link->calls.clear();
    EXPECT_FALSE(editor->presetBar().loadPresetFile(good)) << "the processor refused the state";
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("LoadVST3Preset", state)}));
}

// Every truncation and every single-byte flip of a preset file. A truncated file is refused
// with nothing sent; so is a flip in a name the layout fixes ("VST3", the class id, "List",
// "Comp", "Cont"). Any other flip is refused, or the file still holds a layout whose "Comp"
// entry names its own state: exactly those bytes are sent.
TEST_F(PresetBehaviourTest, TruncationsAndByteFlipsAreRefusedOrLoadedWhole) {
    createAndOpen();
    const Bytes whole = presetFileOf(state);
    const size_t n = state.size();
    const std::string path = files.file("fuzz.vstpreset");
    for (size_t length = 0; length < whole.size(); ++length) {
        writeBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        link->calls.clear();
        EXPECT_FALSE(editor->presetBar().loadPresetFile(path)) << length;
        EXPECT_TRUE(link->commands().empty()) << length;
    }
    const auto le64 = [](const Bytes& b, size_t at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[at + static_cast<size_t>(i)];
        return v;
    };
    const auto inName = [n](size_t at) {
        return at < 4 || (at >= 8 && at < 40) || (at >= n + 80 && at < n + 84) || (at >= n + 88 && at < n + 92) ||
               (at >= n + 108 && at < n + 112);
    };
    int loaded = 0;
    for (size_t at = 0; at < whole.size(); ++at) {
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes flipped = whole;
            flipped[at] ^= mask;
            writeBytes(path, flipped);
            link->calls.clear();
            if (!editor->presetBar().loadPresetFile(path)) {
                EXPECT_TRUE(link->commands().empty()) << at;
                continue;
            }
            ++loaded;
            EXPECT_FALSE(inName(at)) << at;
            const uint64_t offset = le64(flipped, n + 92);
            const uint64_t size = le64(flipped, n + 100);
            ASSERT_LE(offset + size, flipped.size()) << at;
            const Bytes own(flipped.begin() + static_cast<long>(offset),
                            flipped.begin() + static_cast<long>(offset + size));
            ASSERT_FALSE(link->commands().empty());
            EXPECT_EQ(link->commands().front(), binaryCommand("LoadVST3Preset", own)) << at;
        }
    }
    EXPECT_GT(loaded, 0) << "flips in the state itself still load";
}

//--- The preset tree, the menu and the arrows ----------------------------------------------

class PresetMenuTest : public PresetBehaviourTest {
protected:
    // Presets/ A, default/x, Default/userpreset (left out), Empty/ (no preset), F/K, Z, and
    // entries that are no presets.
    void SetUp() override {
        PresetBehaviourTest::SetUp();
        for (const char* name : {"A.vstpreset", "default/x.vstpreset", "Default/userpreset.vstpreset", "F/K.vstpreset",
                                 "Z.vstpreset", "__MACOSX/m.vstpreset", ".h.vstpreset"})
            writeBytes(presets() + "/" + name, presetFileOf(state));
        writeBytes(presets() + "/Drum.VSTPRESET", presetFileOf(state));
        fs::create_directories(presets() + "/Empty/Deeper");
        createAndOpen();
        answerAsTheProcessor();
        link->calls.clear();
    }
    std::string preset(const std::string& name) const { return presets() + "/" + name; }
    VSTGUI::COptionMenu& menu() const { return *editor->presetBar().menu(); }
    // Every checked entry of the menu tree, by title.
    static void checked(const VSTGUI::COptionMenu& m, std::vector<std::string>& out) {
        for (VSTGUI::CMenuItem* item : m.getItems()) {
            if (item->isChecked())
                out.push_back(item->getTitle());
            if (item->getSubmenu())
                checked(*item->getSubmenu(), out);
        }
    }
    std::vector<std::string> checkedTitles() const {
        std::vector<std::string> out;
        checked(menu(), out);
        return out;
    }
    static std::vector<std::string> titles(const VSTGUI::COptionMenu& m) {
        std::vector<std::string> out;
        for (VSTGUI::CMenuItem* item : m.getItems())
            out.push_back(item->getTitle() + (item->getSubmenu() ? "/" : ""));
        return out;
    }
    void openMenu() { click(CPoint(389, 51)); }
};

TEST_F(PresetMenuTest, TheTreeIsListedFoldersFirstWithoutTheStartUpPresets) {
    EXPECT_EQ(editor->presetBar().presetFiles(), (std::vector<std::string>{preset("default/x.vstpreset"), preset("F/K.vstpreset"),
                                                               preset("A.vstpreset"), preset("Z.vstpreset")}));
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(menu()), (Titles{"default/", "F/", "A", "Z"}));
    EXPECT_EQ(titles(*menu().getEntry(1)->getSubmenu()), (Titles{"K"}));
    EXPECT_TRUE(checkedTitles().empty());
}

// The arrow opens the menu under it; the keyboard walks into a sub-menu and picks a preset,
// which loads and alone shows the check mark; the mouse picks another.
TEST_F(PresetMenuTest, APresetPickedInTheMenuLoadsAndIsChecked) {
    openMenu();
    ASSERT_TRUE(menu().isPopupOpen());
    key(VSTGUI::VKEY_DOWN);
    key(VSTGUI::VKEY_DOWN);   // F
    key(VSTGUI::VKEY_RIGHT);  // into it: K
    key(VSTGUI::VKEY_RETURN);
    EXPECT_EQ(link->commands(), loads(preset("F/K.vstpreset")));
    EXPECT_EQ(checkedTitles(), (std::vector<std::string>{"K"}));
    EXPECT_EQ(editor->presetBar().currentPresetIndex(), 1);
    EXPECT_FLOAT_EQ(editor->masterPage().views().presetMenuArrow->getValue(), 0.f);

    openMenu();
    link->calls.clear();
    clickMenuEntry(CPoint(380, 68), 3);  // Z
    EXPECT_EQ(link->commands(), loads(preset("Z.vstpreset")));
    EXPECT_EQ(checkedTitles(), (std::vector<std::string>{"Z"}));
    EXPECT_EQ(editor->presetBar().currentPresetIndex(), 3);
}

TEST_F(PresetMenuTest, TheArrowsStepThroughTheListWithWrapAround) {
    struct Step {
        const char* arrow;
        CPoint where;
        std::string loaded;
        int32_t index;
    };
    const CPoint previous(50, 50), next(62, 50);
    const Step steps[] = {
        {"previous from the first", previous, "Z.vstpreset", 3},
        {"next from the last", next, "default/x.vstpreset", 0},
        {"next", next, "F/K.vstpreset", 1},
        {"previous", previous, "default/x.vstpreset", 0},
    };
    for (const Step& step : steps) {
        link->calls.clear();
        click(step.where);
        EXPECT_EQ(link->commands(), loads(preset(step.loaded))) << step.arrow;
        EXPECT_EQ(editor->presetBar().currentPresetIndex(), step.index) << step.arrow;
        EXPECT_EQ(checkedTitles(), (std::vector<std::string>{fs::path(step.loaded).stem().string()})) << step.arrow;
    }
    // An index the list no longer has (it was saved by a window of a longer list).
    editor->setCurrentPresetIndex(9);
    link->calls.clear();
    click(next);
    EXPECT_EQ(link->commands(), loads(preset("default/x.vstpreset")));
}

// The index outlives the window through the processor; the new window's menu has no check
// mark until the next change.
TEST_F(PresetMenuTest, TheIndexOutlivesTheWindow) {
    click(CPoint(62, 50));
    click(CPoint(62, 50));
    ASSERT_EQ(editor->presetBar().currentPresetIndex(), 2);
    link->calls.clear();
    editor->close();
    EXPECT_EQ(link->log("int"), (std::vector<std::string>{"savecurrentpresetindex 2"}));
    editor->setCurrentPresetIndex(0);
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    EXPECT_EQ(editor->presetBar().currentPresetIndex(), 2);
    EXPECT_TRUE(checkedTitles().empty());
    link->calls.clear();
    click(CPoint(62, 50));
    EXPECT_EQ(link->commands(), loads(preset("Z.vstpreset")));
}

TEST(PresetMenuWithoutPresets, AnEmptyTreeGivesAnEmptyMenuAndIdleArrows) {
    VSTGUI::ManualRunLoop runLoop;
    VSTGUI::RunLoop::setCurrent(&runLoop);
    {
        ScopedDataHome home;
        auto recording = std::make_unique<RecordingLink>();
        RecordingLink* link = recording.get();
        auto editor = std::make_unique<SkinthunderEditor>(std::move(recording));
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
        EXPECT_EQ(editor->presetBar().menu()->getNbEntries(), 0);
        link->calls.clear();
        editor->presetBar().nextPreset();
        editor->presetBar().previousPreset();
        editor->presetBar().showPresetMenu();
        EXPECT_TRUE(link->calls.empty());
        EXPECT_FALSE(editor->presetBar().menu()->isPopupOpen());
        editor->close();
    }
    VSTGUI::RunLoop::setCurrent(nullptr);
}

}  // namespace
}  // namespace skinthunder::test
