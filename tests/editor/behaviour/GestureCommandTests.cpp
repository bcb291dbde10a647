// The gestures of the window and the commands they send, byte for byte: pads, the strip
// buttons, the random kit, sample and folder choice through the file dialogs, renames, drops
// of files, folders, presets and XML texts, MIDI learn, and the menus' commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/WaitView.h"
#include "engine/DisplayRecords.h"
#include "tests/editor/support/BehaviourFixture.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;

class GestureCommandTest : public BehaviourFixture {
protected:
    TempDir files;

    void SetUp() override {
        BehaviourFixture::SetUp();
        createAndOpen();
        // The strip page shows strip 13, as the processor's first record makes it.
        link->values[178] = 12 / 15.0;
        editor->refreshStripPage(DisplayRecord{});
        link->calls.clear();
    }

    std::string makeFile(const std::string& name, off_t size) {
        const std::string path = files.file(name);
        std::ofstream(path).close();
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    }
    std::string makeFolder(const std::string& name) {
        const std::string path = files.file(name);
        ::mkdir(path.c_str(), 0755);
        return path;
    }
};

TEST_F(GestureCommandTest, StripButtonsAndTheRandomKit) {
    struct Case {
        const char* gesture;
        std::function<void()> act;
        Commands expected;
    };
    const Case cases[] = {
        {"pad of strip 5 pressed",
         [&] { window().mouseDown(inStrip(4, 26, 278), VSTGUI::kLButton); },
         {intCommand("PlaySound", 4)}},
        {"and released",
         [&] { window().mouseUp(inStrip(4, 26, 278), VSTGUI::kLButton); },
         {intCommand("StopSound", 4)}},
        {"RND of strip 10", [&] { click(inStrip(9, 26, 161)); }, {intCommand("randomsample", 9)}},
        {"previous arrow of strip 12", [&] { click(inStrip(11, 8, 316)); }, {intCommand("previoussample", 11)}},
        {"next arrow of strip 12", [&] { click(inStrip(11, 45, 316)); }, {intCommand("nextsample", 11)}},
        {"RANDOM KIT", [&] { click(CPoint(105, 172)); }, {intCommand("randomall", 1)}},
        {"Undo", [&] { click(CPoint(188, 169)); }, {intCommand("undorandom", 1)}},
        {"Redo", [&] { click(CPoint(220, 169)); }, {intCommand("redorandom", 1)}},
        {"random toggle of strip 14",
         [&] { click(inStrip(13, 27, 181)); },
         {binaryCommand("setisrnd", {13, 0, 0, 0, 1, 0, 0, 0})}},
    };
    for (const Case& c : cases) {
        link->calls.clear();
        c.act();
        EXPECT_EQ(link->commands(), c.expected) << c.gesture;
    }
}

// The load button asks for one WAV or AIF file and imports it with "SetFolderOnImport"; a
// file over 8 MB is refused in the window, and one the processor cannot load is reported.
TEST_F(GestureCommandTest, ASampleChosenInTheDialogIsImported) {
    const std::string small = makeFile("kick.wav", 1000);
    const std::string limit = makeFile("limit.wav", 8388608);
    const std::string over = makeFile("over.wav", 8388609);
    // Sparse: 4 GiB and 1000 bytes, whose size in 32 bits would read as 1000.
    const std::string huge = makeFile("huge.wav", (off_t{1} << 32) + 1000);
    const std::string pipe = files.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string chosen;
        double setFolder;  // parameter 1178
        bool loads;        // the processor's answer
        Commands expected;
        const char* message;
    };
    const Case cases[] = {
        {small, 0.0, true, {binaryCommand("importcustomwav3", stripText(2, 0, small))}, ""},
        {small, 1.0, true, {binaryCommand("importcustomwav3", stripText(2, 1, small))}, ""},
        {limit, 0.0, true, {binaryCommand("importcustomwav3", stripText(2, 0, limit))}, ""},
        {over, 0.0, true, {}, "SAMPLE TOO LARGE (8 MB MAX)"},
        {small, 0.0, false, {binaryCommand("importcustomwav3", stripText(2, 0, small))}, "ERROR CAN'T LOAD SAMPLE"},
        {huge, 0.0, true, {}, "SAMPLE TOO LARGE (8 MB MAX)"},
        {files.path(), 0.0, true, {}, "ERROR CAN'T LOAD SAMPLE"},  // a folder in a file's place
        // A pipe is never opened (a reader would wait for a writer that never comes).
        {pipe, 0.0, true, {}, "ERROR CAN'T LOAD SAMPLE"},
    };
    for (const Case& c : cases) {
        link->values[1178] = c.setFolder;
        link->answers["importcustomwav3"] = c.loads;
        click(inStrip(2, 27, 313));
        ASSERT_EQ(dialogs.count(), static_cast<size_t>(&c - cases + 1));
        EXPECT_EQ(dialogs.last().style, VSTGUI::IFileSelectorBackend::Style::kSelectFile);
        EXPECT_EQ(dialogs.last().title, "Load Sample");
        ASSERT_EQ(dialogs.last().extensions.size(), 2u);
        EXPECT_EQ(dialogs.last().extensions[0].extension, "wav");
        EXPECT_EQ(dialogs.last().extensions[1].extension, "aif");
        EXPECT_FALSE(dialogs.last().multiple);
        link->calls.clear();
        dialogs.answer({c.chosen});
        EXPECT_EQ(link->commands(), c.expected) << c.chosen;
        EXPECT_EQ(shownMessage(), c.message) << c.chosen;
        click(CPoint(700, 300));  // a click anywhere puts the message away
        EXPECT_EQ(shownMessage(), "");
    }
    // Cancelled, or several files: nothing.
    click(inStrip(2, 27, 313));
    link->calls.clear();
    dialogs.answer({});
    click(inStrip(2, 27, 313));
    dialogs.answer({small, limit});
    EXPECT_TRUE(link->commands().empty());
}

// The strip page's folder button (strip 13 selected) and the strip menu's entry choose the
// strip's random folder.
TEST_F(GestureCommandTest, ARandomFolderChosenInTheDialogIsSent) {
    const std::string folder = makeFolder("Breaks");
    click(CPoint(820, 21));  // the STRIP INFO tab
    click(CPoint(767, 95));  // its folder button
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().style, VSTGUI::IFileSelectorBackend::Style::kSelectDirectory);
    EXPECT_EQ(dialogs.last().title, "Select Sample Path for PAD 13");
    link->calls.clear();
    dialogs.answer({folder});
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("selectfolder", stripText(12, 0, folder))}));
}

// A double click on a strip's name and one on the preset name open their renames; Return
// sends the name typed.
TEST_F(GestureCommandTest, RenamesSendTheNamesTyped) {
    struct Case {
        CPoint where;
        std::string typed;
        Commands expected;
    };
    const std::string presetName = std::string("a b c") + std::string(19, '\0');
    const std::string cutPreset = std::string("abcdefghijklmnopqrstuvw") + '\0';
    const Case cases[] = {
        {inStrip(3, 27, 8), "Kicks!", {binaryCommand("changestripname", stripText(3, 0, "Kicks"))}},
        // "é" does not fit the fifth byte whole: the name ends before it.
        {inStrip(0, 27, 8), "Hat\xC3\xA9", {binaryCommand("changestripname", stripText(0, 0, "Hat\xC3\xA9"))}},
        {inStrip(0, 27, 8), "Hats\xC3\xA9", {binaryCommand("changestripname", stripText(0, 0, "Hats"))}},
        {CPoint(226, 49), "a/b:c", {binaryCommand("changepresetname", Bytes(presetName.begin(), presetName.end()))}},
        // 23 bytes and a two-byte "é": the name ends before it, padded to 24.
        {CPoint(226, 49),
         "abcdefghijklmnopqrstuvw\xC3\xA9",
         {binaryCommand("changepresetname", Bytes(cutPreset.begin(), cutPreset.end()))}},
    };
    for (const Case& c : cases) {
        doubleClick(c.where);
        ASSERT_TRUE(modalShown()) << c.typed;
        link->calls.clear();
        typeAndReturn(c.typed);
        EXPECT_FALSE(modalShown());
        EXPECT_EQ(link->commands(), c.expected) << c.typed;
    }
}

TEST_F(GestureCommandTest, DropsOnStrips) {
    const std::string sample = makeFile("snare.wav", 2000);
    const std::string folder = makeFolder("Kicks");
    const Bytes state = {1, 2, 3, 4, 5};
    const std::string preset = files.file("Dusty.vstpreset");
    const Bytes presetBytes = presetFileOf(state);
    std::ofstream(preset, std::ios::binary)
        .write(reinterpret_cast<const char*>(presetBytes.data()), static_cast<std::streamsize>(presetBytes.size()));
    const std::string xml = "<?xml version=\"1.0\"?><item><filename>" + sample + "</filename></item>";
    const auto import = [](int32_t strip, int32_t flag, const std::string& path) {
        return binaryCommand("importcustomwav3", stripText(strip, flag, path));
    };

    struct Case {
        const char* what;
        VSTGUI::DataPackage data;
        CPoint where;
        int32_t modifiers;
        double setFolder;
        Commands expected;
    };
    VSTGUI::DataPackage samplePackage, folderPackage, presetPackage, xmlPackage, twoPackage, notXmlPackage;
    samplePackage.addFilePath(sample);
    folderPackage.addFilePath(folder);
    presetPackage.addFilePath(preset);
    xmlPackage.addText(xml);
    twoPackage.addFilePath(folder);
    twoPackage.addFilePath(sample);
    notXmlPackage.addText(sample);
    const CPoint strip7 = inStrip(6, 27, 200), strip2 = inStrip(1, 27, 200), strip16 = inStrip(15, 27, 200);
    const int32_t ctrl = VSTGUI::kControl;
    // clang-format off
    const Case cases[] = {
        {"a sample on strip 7", samplePackage, strip7, 0, 0.0, {import(6, 0, sample)}},
        {"with Ctrl", samplePackage, strip7, ctrl, 0.0, {import(6, 1, sample)}},
        {"with SetFolderOnImport", samplePackage, strip7, 0, 1.0, {import(6, 1, sample)}},
        {"with both", samplePackage, strip7, ctrl, 1.0, {import(6, 0, sample)}},
        {"on the master page: the selected strip", samplePackage, CPoint(300, 120), 0, 0.0, {import(12, 0, sample)}},
        {"on the waveform, which keeps its drops", samplePackage, CPoint(700, 100), 0, 0.0, {}},
        {"a folder", folderPackage, strip2, 0, 0.0, {binaryCommand("selectfolder", stripText(1, 1, folder))}},
        {"a preset", presetPackage, strip2, 0, 0.0,
         {binaryCommand("LoadVST3Preset", state), binaryCommand("setpresetnamefrompath", textWithZero(preset))}},
        {"an XML text", xmlPackage, strip16, 0, 0.0, {import(15, 0, sample)}},
        {"a plain text", notXmlPackage, strip16, 0, 0.0, {}},
        {"two items in order", twoPackage, inStrip(0, 27, 200), 0, 0.0,
         {binaryCommand("selectfolder", stripText(0, 1, folder)), import(0, 0, sample)}},
    };
    // clang-format on
    // A name that a shell would run as a command travels as the bytes it is.
    const std::string shellish = makeFile("x;touch pwned;`touch pwned2`$(touch pwned3).wav", 100);
    VSTGUI::DataPackage shellishPackage;
    shellishPackage.addFilePath(shellish);
    const std::string shellishPreset = files.file("p;touch pwned4;.vstpreset");
    std::ofstream(shellishPreset, std::ios::binary)
        .write(reinterpret_cast<const char*>(presetBytes.data()), static_cast<std::streamsize>(presetBytes.size()));
    VSTGUI::DataPackage shellishPresetPackage;
    shellishPresetPackage.addFilePath(shellishPreset);
    const Case more[] = {
        {"a name with shell syntax", shellishPackage, strip2, 0, 0.0, {import(1, 0, shellish)}},
        {"a preset named so",
         shellishPresetPackage,
         strip2,
         0,
         0.0,
         {binaryCommand("LoadVST3Preset", state),
          binaryCommand("setpresetnamefrompath", textWithZero(shellishPreset))}},
    };
    std::vector<const Case*> all;
    for (const Case& c : cases)
        all.push_back(&c);
    for (const Case& c : more)
        all.push_back(&c);
    for (const Case* each : all) {
        const Case& c = *each;
        link->values[1178] = c.setFolder;
        link->calls.clear();
        VSTGUI::DragOperation answer = VSTGUI::DragOperation::None;
        EXPECT_TRUE(drop(c.data, c.where, c.modifiers, &answer)) << c.what;
        EXPECT_EQ(answer, VSTGUI::DragOperation::Copy) << c.what << ": the source never moves what it gave";
        EXPECT_EQ(link->commands(), c.expected) << c.what;
    }
    for (const char* name : {"pwned", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
        EXPECT_FALSE(std::filesystem::exists(files.file(name))) << name;
    }
}

// "Assign MIDI Note" of strip 3's menu waits for a note; the first note-on ends the wait, as
// does a click.
TEST_F(GestureCommandTest, MidiLearnEndsWithANoteOrAClick) {
    const CPoint where = inStrip(2, 27, 20);
    rightClick(where);
    link->calls.clear();
    clickMenuEntry(where, 7);  // title, separator, folder, separator, load, random, remove, assign
    EXPECT_EQ(link->commands(), (Commands{intCommand("wait4midi", 2)}));
    ASSERT_NE(editor->views().waitView, nullptr);
    EXPECT_TRUE(editor->views().waitView->isVisible());
    EXPECT_EQ(editor->views().waitView->getViewSize(), VSTGUI::CRect(where.x, where.y, where.x + 160, where.y + 40));

    link->calls.clear();
    editor->onMidiNote(144, 61);
    EXPECT_EQ(link->commands(), (Commands{intCommand("getmidiassign", 1), intCommand("stopwait4midi", 0)}));
    EXPECT_FALSE(editor->views().waitView->isVisible());
    EXPECT_FALSE(editor->isMidiLearning());
    link->calls.clear();
    editor->onMidiNote(144, 61);
    EXPECT_TRUE(link->commands().empty()) << "learning has ended";

    rightClick(where);
    chooseWithKeys(5);  // the keyboard: folder, load, random, remove, assign
    EXPECT_TRUE(editor->isMidiLearning());
    link->calls.clear();
    click(CPoint(700, 100));
    EXPECT_EQ(link->commands(), (Commands{intCommand("stopwait4midi", 0)}));
    EXPECT_FALSE(editor->isMidiLearning());
    EXPECT_FALSE(editor->views().waitView->isVisible());
}

// The global menu: names and play modes of all strips.
TEST_F(GestureCommandTest, TheGlobalMenusCommands) {
    const CPoint where(300, 120);
    rightClick(where);
    link->calls.clear();
    clickMenuEntry(where, 0);
    EXPECT_EQ(link->commands(), (Commands{intCommand("autonamestrip", 1)}));
    rightClick(where);
    link->calls.clear();
    chooseWithKeys(2);
    EXPECT_EQ(link->commands(), (Commands{intCommand("resetnamestrip", 1)}));

    for (int32_t entry : {2, 3}) {
        rightClick(where);
        link->calls.clear();
        clickMenuEntry(where, entry);
        std::vector<std::string> expected;
        for (int32_t id = 192; id < 208; ++id)
            for (const std::string& line : {"begin " + std::to_string(id),
                                            "perform " + std::to_string(id) + (entry == 2 ? " 0.500000" : " 0.000000"),
                                            "end " + std::to_string(id)})
                expected.push_back(line);
        EXPECT_EQ(link->edits(), expected) << entry;
        ASSERT_FALSE(link->calls.empty());
        EXPECT_EQ(link->commands(), (Commands{binaryCommand("needUpdateDisplay", {1})}));
        EXPECT_EQ(link->calls.back().command, "needUpdateDisplay") << "after the edits";
    }
}

// The strip menu's sample and note commands for strip 2.
TEST_F(GestureCommandTest, TheStripMenusCommands) {
    PluginToEditor::NoteTable table;
    table.fill(-1);
    table[36] = 1;
    table[70] = 1;
    table[71] = 2;
    editor->setMidiAssignTable(table);
    const CPoint where = inStrip(1, 27, 20);
    struct Case {
        int32_t entry;
        Commands expected;
    };
    const Case cases[] = {
        {5, {intCommand("randomsample", 1)}},
        {6, {intCommand("removesample", 1)}},
        {8,
         {binaryCommand("assignatormidi", {36, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
          binaryCommand("assignatormidi", {70, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), intCommand("getmidiassign", 1)}},
    };
    for (const Case& c : cases) {
        rightClick(where);
        link->calls.clear();
        clickMenuEntry(where, c.entry);
        // The click on the strip selected it first.
        EXPECT_EQ(link->commands(), c.expected) << c.entry;
    }
    rightClick(where);
    clickMenuEntry(where, 4);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().title, "Load Sample");
    dialogs.answer({});
    rightClick(where);
    clickMenuEntry(where, 2);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().title, "Select Sample Path for PAD 2");
}

}  // namespace
}  // namespace skinthunder::test
