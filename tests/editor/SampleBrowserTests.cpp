// The sample browser of the SAMPLES page, driven as a user drives it through the offscreen
// window: what a first start scans and shows, clicks, keys, the wheel and the scroll bar,
// previews, the context menu, drags out of the browser, the cache at open and close, and a
// window closed while a scan runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/VScrollBar.h"
#include "editor/SampleCache.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/os/Shell.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/COptionMenu.h"
#include "tests/editor/CommaDecimalLocale.h"
#include "tests/editor/support/SampleBrowserFixture.h"
#include "tests/support/FakePrograms.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;
using VSTGUI::CRect;
using Names = std::vector<std::string>;

std::string screenshot(const std::string& name) {
    std::filesystem::create_directories(SKINTHUNDER_SCREENSHOT_DIR);
    return std::string(SKINTHUNDER_SCREENSHOT_DIR) + "/" + name;
}

// Whether the text holds the line (the whole line, whatever ends it).
bool hasLine(const std::string& text, const std::string& line) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        if (piece == line)
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The Samples folder holding every kind of entry the browser must judge: a link back into
// itself and one up, "__MACOSX" and hidden entries, extensions in the wrong case, preset
// files of any case, a folder of nothing but presets, an empty folder and the 8 MiB edge.
class SampleBrowserTest : public SampleBrowserFixture {
protected:
    void makeFixtureTree() {
        for (const char* name : {"Kicks/Deep", "Snares", "Empty", "OnlyPresets", "__MACOSX", "__macosx", ".hidden"})
            makeFolder(samples + "/" + name);
        for (const char* name :
             {"Kicks/kick1.wav", "Kicks/kick2.aif", "Kicks/Kick3.WAV", "Kicks/readme.txt", "Kicks/Deep/k.aiff",
              "Snares/snare.wav", "Snares/Snare2.Wav", "OnlyPresets/a.vstpreset", "OnlyPresets/B.VSTPRESET",
              "OnlyPresets/c.VstPreset", "__MACOSX/kick1.wav", "__macosx/x.wav", ".hidden/x.wav", ".x.wav", "top.wav",
              "Kit.vstpreset"})
            makeFile(samples + "/" + name);
        makeFile(samples + "/Snares/big.wav", 8388608);
        makeFile(samples + "/Snares/edge.wav", 8388607);
        ASSERT_EQ(::symlink(".", (samples + "/loop").c_str()), 0);
        ASSERT_EQ(::symlink("..", (samples + "/Kicks/up").c_str()), 0);
    }
};

// A first start has no cache: the browser scans the Samples folder, says so above its rows,
// then shows the tree (sample files only, no loops followed) and leaves the cache behind.
TEST_F(SampleBrowserTest, AFirstStartScansTheSamplesFolderAndShowsItsTree) {
    makeFixtureTree();
    openOnSamplesPage();
    EXPECT_TRUE(tree().model().busy());
    EXPECT_TRUE(tree().model().root().scanning);
    window().paintAll();
    window().writePNG(screenshot("browser-first-scan.png"));
    const CRect page = [this] {
        CRect r = editor->masterPage().views().samplesPage->getViewSize();
        editor->masterPage().views().samplesPage->getParentView()->localToFrame(r);
        return r;
    }();
    // The scan text is drawn at the page's top left while the root is scanned.
    std::vector<VSTGUI::CColor> scanning;
    for (int y = 0; y < 16; ++y)
        for (int x = 4; x < 120; ++x)
            scanning.push_back(window().pixel(static_cast<int>(page.left) + x, static_cast<int>(page.top) + y));

    finishScan();
    EXPECT_FALSE(tree().model().root().scanning);
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(cacheFile()));

    // Open the folders by their boxes, as a user does.
    click(rowPoint(rowOf("Kicks"), 5));
    click(rowPoint(rowOf("Deep"), 14 + 5));
    click(rowPoint(rowOf("Snares"), 5));
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Deep", "k", "kick1", "kick2", "Snares", "big", "edge",
                                 "snare", "top"}));
    window().paintAll();
    window().writePNG(screenshot("browser-tree.png"));
    int changed = 0;
    size_t i = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 4; x < 120; ++x, ++i)
            changed += window().pixel(static_cast<int>(page.left) + x, static_cast<int>(page.top) + y) != scanning[i];
    EXPECT_GT(changed, 100) << "the scan text gave way to the first row";
}

// What a click does on each part of a row: a folder's box opens and closes it, a click right
// of the box only selects it, a double click anywhere on it toggles it; a file's triangle
// plays it ("samplepreview" with the path's bytes) when it is below 8 MiB, its name only
// selects it.
TEST_F(SampleBrowserTest, ClicksSelectToggleAndPreview) {
    makeFixtureTree();
    openOnSamplesPage();
    finishScan();
    link->calls.clear();

    struct Case {
        const char* row;
        double x;
        int32_t buttons;
        const char* selected;
        Names rowsAfter;      // the rows below the root
        const char* preview;  // file name under Samples, or nullptr
    };
    const int32_t left = VSTGUI::kLButton;
    const int32_t twice = VSTGUI::kLButton | VSTGUI::kDoubleClick;
    const Case cases[] = {
        {"top", 100, left, "top", {"Kicks", "Snares", "top"}, nullptr},
        {"top", 5, left, "top", {"Kicks", "Snares", "top"}, "top.wav"},
        {"Kicks", 100, left, "Kicks", {"Kicks", "Snares", "top"}, nullptr},
        {"Kicks", 100, twice, "Kicks", {"Kicks", "Deep", "kick1", "kick2", "Snares", "top"}, nullptr},
        {"Kicks", 5, left, "Kicks", {"Kicks", "Snares", "top"}, nullptr},
        {"Snares", 9, left, "Snares", {"Kicks", "Snares", "big", "edge", "snare", "top"}, nullptr},
        // Depth 1: the triangle's column reaches 36 pixels; the box would end at 24.
        {"big", 30, left, "big", {"Kicks", "Snares", "big", "edge", "snare", "top"}, nullptr},  // 8 MiB
        {"edge", 30, left, "edge", {"Kicks", "Snares", "big", "edge", "snare", "top"}, "Snares/edge.wav"},
        {"snare", 40, left, "snare", {"Kicks", "Snares", "big", "edge", "snare", "top"}, nullptr},
        {"snare", 30, twice, "snare", {"Kicks", "Snares", "big", "edge", "snare", "top"}, nullptr},
        // Ctrl held: a selection only, no preview.
        {"snare", 30, left | VSTGUI::kControl, "snare", {"Kicks", "Snares", "big", "edge", "snare", "top"}, nullptr},
    };
    for (const Case& c : cases) {
        link->calls.clear();
        click(rowPoint(rowOf(c.row), c.x), c.buttons);
        ASSERT_NE(tree().getSelection(), nullptr) << c.row;
        EXPECT_EQ(tree().getSelection()->name, c.selected) << c.row << " " << c.x;
        Names expected{"SAMPLE BROWSER"};
        expected.insert(expected.end(), c.rowsAfter.begin(), c.rowsAfter.end());
        EXPECT_EQ(rowNames(), expected) << c.row << " " << c.x;
        Names previews;
        for (const auto& call : link->calls)
            if (call.kind == "binary" && call.command == command::kSamplePreview)
                previews.emplace_back(call.bytes.begin(), call.bytes.end());
        EXPECT_EQ(previews, c.preview ? Names{samples + "/" + c.preview} : Names{}) << c.row << " " << c.x;
    }
    // Below the last row nothing is selected and nothing changes.
    click(rowPoint(static_cast<int64_t>(tree().model().rows().size()) + 2, 100));
    EXPECT_EQ(tree().getSelection()->name, "snare");
}

// The keys the editor forwards while the browser has the keyboard: arrows move the selection
// (playing each newly selected file with Ctrl or with auto-play on), pages move by four without
// playing, Left and Right close and open the selected folder, Delete removes the selected item
// and rewrites the cache, "r" rescans the selected folder. Delete and "r" go on to the host.
TEST_F(SampleBrowserTest, KeysMoveSelectOpenRemoveAndRescan) {
    makeFixtureTree();
    openOnSamplesPage();
    finishScan();
    click(rowPoint(rowOf("Kicks"), 5));
    click(rowPoint(rowOf("Snares"), 5));
    ASSERT_EQ(rowNames(),
              (Names{"SAMPLE BROWSER", "Kicks", "Deep", "kick1", "kick2", "Snares", "big", "edge", "snare", "top"}));
    click(rowPoint(rowOf("kick1"), 100));

    using VSTGUI::VstKeyCode;
    const auto key = [](uint8_t virt, uint8_t modifier = 0, int32_t character = 0) {
        VstKeyCode code;
        code.virt = virt;
        code.modifier = modifier;
        code.character = character;
        return code;
    };
    struct Case {
        VstKeyCode key;
        double autoplay;
        int32_t answer;
        const char* selected;
        const char* preview;  // under Samples
    };
    const uint8_t ctrl = VSTGUI::MODIFIER_CONTROL;
    const Case cases[] = {
        {key(VSTGUI::VKEY_DOWN), 0, 1, "kick2", nullptr},
        {key(VSTGUI::VKEY_UP, ctrl), 0, 1, "kick1", "Kicks/kick1.wav"},
        {key(VSTGUI::VKEY_DOWN, VSTGUI::MODIFIER_SHIFT | ctrl), 0, 1, "kick2", nullptr},  // not Ctrl alone
        {key(VSTGUI::VKEY_DOWN, ctrl), 0, 1, "Snares", nullptr},                          // a folder
        {key(VSTGUI::VKEY_DOWN, ctrl), 0, 1, "big", nullptr},                             // 8 MiB
        {key(VSTGUI::VKEY_DOWN), 1, 1, "edge", "Snares/edge.wav"},                        // auto-play
        {key(VSTGUI::VKEY_PAGEUP), 1, 1, "kick1", nullptr},
        {key(VSTGUI::VKEY_PAGEDOWN), 0, 1, "edge", nullptr},
        {key(VSTGUI::VKEY_RETURN), 0, 1, "edge", nullptr},
        {key(VSTGUI::VKEY_ENTER), 0, 1, "edge", nullptr},
        {key(0, 0, 'x'), 0, -1, "edge", nullptr},
        {key(VSTGUI::VKEY_PAGEDOWN), 0, 1, "top", nullptr},  // stops at the last row
        {key(VSTGUI::VKEY_DOWN), 1, 1, "top", nullptr},      // no new selection, no preview
    };
    for (const Case& c : cases) {
        link->values[param::kAutoPlayPreview] = c.autoplay;
        link->calls.clear();
        EXPECT_EQ(editor->sampleBrowserPanel().keyDown(c.key), c.answer) << int(c.key.virt) << " " << c.key.character;
        ASSERT_NE(tree().getSelection(), nullptr);
        EXPECT_EQ(tree().getSelection()->name, c.selected) << int(c.key.virt);
        Names previews;
        for (const auto& call : link->calls)
            if (call.kind == "binary" && call.command == command::kSamplePreview)
                previews.emplace_back(call.bytes.begin(), call.bytes.end());
        EXPECT_EQ(previews, c.preview ? Names{samples + "/" + c.preview} : Names{}) << int(c.key.virt);
    }
    link->values[param::kAutoPlayPreview] = 0;

    // Left and Right on the selected folder; on a file they do nothing.
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_LEFT)), 1);
    EXPECT_EQ(rowNames().size(), 10u);
    click(rowPoint(rowOf("Snares"), 100));
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_LEFT)), 1);
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Deep", "kick1", "kick2", "Snares", "top"}));
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_RIGHT)), 1);
    EXPECT_EQ(rowOf("snare"), 8);

    // "r" on a file does nothing; on a folder it rescans that folder.
    click(rowPoint(rowOf("kick2"), 100));
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(0, 0, 'r')), -1);
    EXPECT_FALSE(tree().model().busy());
    click(rowPoint(rowOf("Snares"), 100));
    makeFile(samples + "/Snares/new.wav");
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(0, 0, 'r')), -1);
    EXPECT_TRUE(tree().model().busy());
    // While its scan runs, the folder is not removed: the scan still fills it.
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_DELETE)), -1);
    EXPECT_EQ(rowOf("Snares"), 5);
    EXPECT_EQ(tree().getSelection()->name, "Snares");
    finishScan();
    // The rescan leaves out files of 8 MiB or more, as every rescan of a single folder.
    EXPECT_EQ(rowNames(),
              (Names{"SAMPLE BROWSER", "Kicks", "Deep", "kick1", "kick2", "Snares", "edge", "new", "snare", "top"}));

    // Delete removes the selection (a file as well) and writes the cache.
    click(rowPoint(rowOf("top"), 100));
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_DELETE)), -1);
    EXPECT_EQ(rowNames(),
              (Names{"SAMPLE BROWSER", "Kicks", "Deep", "kick1", "kick2", "Snares", "edge", "new", "snare"}));
    EXPECT_EQ(tree().getSelection(), nullptr);
    std::vector<uint8_t> expected;
    serializeTreeItem(tree().model().root(), expected);
    EXPECT_EQ(fileBytes(cacheFile()), expected);
    click(rowPoint(rowOf("Kicks"), 100));
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_DELETE)), -1);
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Snares", "edge", "new", "snare"}));
    // Nothing is selected now: Delete does nothing.
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(key(VSTGUI::VKEY_DELETE)), -1);
    EXPECT_EQ(rowNames().size(), 5u);
}

// A long tree scrolls by 20 pixels a wheel notch and stops exactly where its end meets the
// area's bottom, and at its top; the scroll bar follows, and moving the scroll bar moves the
// tree.
// Keys pressed in the window reach the browser through the editor's keyboard hook once the
// browser was clicked, and no longer after a click elsewhere.
TEST_F(SampleBrowserTest, WindowKeysReachTheBrowserOnlyAfterAClickOnIt) {
    makeFixtureTree();
    openOnSamplesPage();
    finishScan();
    click(rowPoint(rowOf("Kicks"), 5));
    click(rowPoint(rowOf("kick1"), 100));
    VSTGUI::VstKeyCode down;
    down.virt = VSTGUI::VKEY_DOWN;
    EXPECT_TRUE(frame()->platformOnKeyDown(down));
    ASSERT_NE(tree().getSelection(), nullptr);
    EXPECT_EQ(tree().getSelection()->name, "kick2");

    click(CPoint(8, 570));  // the window's bottom left corner, below the row labels
    EXPECT_FALSE(frame()->platformOnKeyDown(down));
    EXPECT_EQ(tree().getSelection()->name, "kick2");
}

TEST_F(SampleBrowserTest, TheWheelAndTheScrollBarStopExactlyAtBothEnds) {
    for (int i = 0; i < 40; ++i)
        makeFile(samples + "/s" + std::to_string(100 + i) + ".wav");
    openOnSamplesPage();
    finishScan();
    ASSERT_EQ(rowNames().size(), 41u);
    // 41 rows and one more: 672 pixels in an area of 200; the end is reached at top -472.
    EXPECT_EQ(tree().getViewSize().getHeight(), 672);
    EXPECT_EQ(tree().getViewSize().top, 0);
    VScrollBar& bar = *editor->sampleBrowserPanel().scrollBar();
    // The thumb: trunc(200 / (41 x 16) x 200) = 60 pixels.
    EXPECT_EQ(bar.getThumbRect().getHeight(), 60);

    const CPoint inside = rowPoint(3, 100);
    int steps = 0;
    double before = 1;
    while (tree().getViewSize().top != before && steps < 100) {
        before = tree().getViewSize().top;
        window().wheel(inside, -1.f);
        ++steps;
    }
    // 23 notches of 20 reach -460; the 24th stops at -472; the 25th moves nothing.
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(tree().getViewSize().top, -472);
    EXPECT_FLOAT_EQ(bar.getValue(), 1.f);
    // The cursor row follows the pointer: 56 below the area's top, 472 into the tree.
    EXPECT_EQ(tree().getCursorRow(), (56 + 472) / 16);

    steps = 0;
    before = 1;
    while (tree().getViewSize().top != before && steps < 100) {
        before = tree().getViewSize().top;
        window().wheel(inside, 1.f);
        ++steps;
    }
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(tree().getViewSize().top, 0);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.f);

    // A click on the scroll bar's track at 100 below its top puts the thumb there:
    // 100 / (200 - 60) of the way, trunc(-472 x 100 / 140) = -337.
    CRect track = bar.getViewSize();
    bar.localToFrame(track);
    click(CPoint(track.left + 5, track.top + 100));
    EXPECT_EQ(tree().getViewSize().top, -337);

    // Page Down from the first row: the selection moves four rows at a time, and the tree
    // moves four notches once a selected row leaves the area; Page Up likewise once a row
    // lies above the page.
    window().wheel(inside, 1.f);
    for (int i = 0; i < 20; ++i)
        window().wheel(inside, 1.f);
    ASSERT_EQ(tree().getViewSize().top, 0);
    click(rowPoint(1, 100));
    VSTGUI::VstKeyCode pageDown;
    pageDown.virt = VSTGUI::VKEY_PAGEDOWN;
    for (int i = 0; i < 3; ++i)
        editor->sampleBrowserPanel().keyDown(pageDown);
    EXPECT_EQ(tree().getSelection()->name, "s112");
    // Row 13 ends at 14 x 16 = 224, below the area's 200: four notches of 20.
    EXPECT_EQ(tree().getViewSize().top, -80);
    VSTGUI::VstKeyCode pageUp;
    pageUp.virt = VSTGUI::VKEY_PAGEUP;
    editor->sampleBrowserPanel().keyDown(pageUp);
    EXPECT_EQ(tree().getSelection()->name, "s108");
    EXPECT_EQ(tree().getViewSize().top, -80) << "row 9 starts at 144 - 80 = 64, on the page";
    editor->sampleBrowserPanel().keyDown(pageUp);
    EXPECT_EQ(tree().getSelection()->name, "s104");
    // Row 5 starts at 80 - 80 = 0, above the page's edge at 16: four notches back to the top.
    EXPECT_EQ(tree().getViewSize().top, 0);
}

// The titles of the context menu's entries, in order.
Names menuTitles(const VSTGUI::COptionMenu& menu) {
    Names titles;
    for (const VSTGUI::CMenuItem* item : menu.getItems())
        titles.push_back(item->getTitle());
    return titles;
}

// A folder dialog that stays open until the test answers it.
struct FolderDialog final : VSTGUI::IFileSelectorBackend {
    static inline std::vector<Request> requests;
    static inline Done answer;
    bool start(const Request& request, Done done) override {
        requests.push_back(request);
        answer = std::move(done);
        return true;
    }
    void cancel() override { answer = nullptr; }
};

class SampleBrowserMenuTest : public SampleBrowserTest {
protected:
    void SetUp() override {
        SampleBrowserTest::SetUp();
        FolderDialog::requests.clear();
        FolderDialog::answer = nullptr;
        VSTGUI::CNewFileSelector::setBackendFactory([] { return std::make_unique<FolderDialog>(); });
    }
    void TearDown() override {
        SampleBrowserTest::TearDown();
        VSTGUI::CNewFileSelector::setBackendFactory(nullptr);
        FolderDialog::answer = nullptr;
    }

    VSTGUI::COptionMenu& menu() { return *tree().getContextMenu(); }
    // A right click on the row (or below the rows), as a user opens the menu.
    void openMenuAt(int64_t row) {
        click(rowPoint(row, 100), VSTGUI::kRButton);
        ASSERT_TRUE(menu().isPopupOpen());
    }
    // Chooses an entry of the open menu with the keyboard: Down to it, then Return.
    void choose(const std::string& title) {
        int32_t steps = 0;
        bool found = false;
        for (const VSTGUI::CMenuItem* item : menu().getItems()) {
            if (!item->isSelectable())
                continue;
            ++steps;
            if (item->getTitle() == title) {
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found) << title;
        VSTGUI::VstKeyCode down;
        down.virt = VSTGUI::VKEY_DOWN;
        for (int32_t i = 0; i < steps; ++i)
            window().keyDown(down);
        VSTGUI::VstKeyCode enter;
        enter.virt = VSTGUI::VKEY_RETURN;
        window().keyDown(enter);
        EXPECT_FALSE(menu().isPopupOpen());
    }
};

// The menu offers what fits the row under the pointer, and each entry does what it says.
TEST_F(SampleBrowserMenuTest, TheMenuFitsTheRowAndEachEntryActs) {
    makeFixtureTree();
    const std::string extra = home.dataHome() + "/Extra";
    makeFolder(extra);
    makeFile(extra + "/fine.wav");
    makeFile(extra + "/huge.wav", 9000000);
    FakePrograms fakes;
    fakes.add("dbus-send");
    openOnSamplesPage();
    finishScan();

    openMenuAt(rowOf("Kicks"));
    EXPECT_EQ(menuTitles(menu()), (Names{"Rescan Kicks", "Remove Kicks", "Show In Explorer", "-", "Add Folder",
                                         "Remove Dead Samples", "Rescan All"}));
    choose("Remove Dead Samples");
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top"}));

    openMenuAt(rowOf("top"));
    EXPECT_EQ(menuTitles(menu()), (Names{"Show In Explorer", "-", "Add Folder", "Remove Dead Samples", "Rescan All"}));
    choose("Show In Explorer");
    ASSERT_TRUE(fakes.waitForRuns("dbus-send", 1));
    ASSERT_EQ(fakes.runs("dbus-send").size(), 1u);
    EXPECT_EQ(fakes.runs("dbus-send")[0].back(), "string:");
    EXPECT_EQ(fakes.runs("dbus-send")[0][7], "array:string:" + os::fileUri(samples + "/top.wav"));

    openMenuAt(10);  // below the rows
    EXPECT_EQ(menuTitles(menu()), (Names{"Add Folder", "Remove Dead Samples", "Rescan All"}));
    choose("Add Folder");
    ASSERT_EQ(FolderDialog::requests.size(), 1u);
    EXPECT_EQ(FolderDialog::requests[0].style, VSTGUI::IFileSelectorBackend::Style::kSelectDirectory);
    EXPECT_EQ(FolderDialog::requests[0].title, "Select SAMPLES Folder to ADD");
    EXPECT_FALSE(FolderDialog::requests[0].multiple);
    ASSERT_TRUE(FolderDialog::answer);
    FolderDialog::answer({extra});
    EXPECT_TRUE(tree().model().busy());
    finishScan();
    // An added folder leaves out files of 8 MiB or more.
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top", "Extra"}));
    click(rowPoint(rowOf("Extra"), 5));
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top", "Extra", "fine"}));

    openMenuAt(rowOf("Kicks"));
    choose("Remove Kicks");
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Snares", "top", "Extra", "fine"}));
    std::vector<uint8_t> expected;
    serializeTreeItem(tree().model().root(), expected);
    EXPECT_EQ(fileBytes(cacheFile()), expected);

    // Rescan All deletes the cache at once, scans the Samples folder again and keeps the
    // folder the user added.
    openMenuAt(rowOf("top"));
    choose("Rescan All");
    EXPECT_FALSE(std::filesystem::exists(cacheFile()));
    EXPECT_TRUE(tree().model().busy());
    finishScan();
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top", "Extra", "fine"}));
    expected.clear();
    serializeTreeItem(tree().model().root(), expected);
    EXPECT_EQ(fileBytes(cacheFile()), expected);

    openMenuAt(rowOf("Extra"));
    makeFile(extra + "/more.wav");
    choose("Rescan Extra");
    finishScan();
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top", "Extra", "fine", "more"}));
}

// Records what is dropped on it.
struct DropRecorder final : VSTGUI::IDropTarget {
    std::vector<VSTGUI::DataPackage> drops;
    std::vector<VSTGUI::DragOperation> answers;
    VSTGUI::DragOperation onDragEnter(const VSTGUI::DragEventData&) override { return VSTGUI::DragOperation::Copy; }
    VSTGUI::DragOperation onDragMove(const VSTGUI::DragEventData&) override { return VSTGUI::DragOperation::Copy; }
    void onDragLeave(const VSTGUI::DragEventData&) override {}
    bool onDrop(const VSTGUI::DragEventData& data) override {
        drops.push_back(*data.data);
        return true;
    }
};

// A press on a row and a move of more than 16 pixels starts a drag of the row's path, which
// carries it like a desktop drag of that file or folder; a smaller move is no drag.
TEST_F(SampleBrowserTest, ADragOutOfTheBrowserCarriesThePath) {
    makeFixtureTree();
    openOnSamplesPage();
    finishScan();
    click(rowPoint(rowOf("Kicks"), 5));

    // Where strip 3's pad is, a target of our own takes the drop.
    DropRecorder recorder;
    auto* target = new VSTGUI::CView(CRect(140, 474, 188, 522));
    target->setDropTarget(&recorder);
    frame()->addView(target);

    struct Case {
        const char* row;
        Names paths;
    };
    for (const Case& c : {Case{"kick1", {samples + "/Kicks/kick1.wav"}}, Case{"Deep", {samples + "/Kicks/Deep"}}}) {
        recorder.drops.clear();
        const CPoint start = rowPoint(rowOf(c.row), 100);
        window().mouseDown(start, VSTGUI::kLButton);
        window().mouseMoved(CPoint(start.x + 10, start.y + 16), VSTGUI::kLButton);  // not yet
        EXPECT_FALSE(frame()->isDragging());
        window().mouseMoved(CPoint(start.x + 10, start.y + 17), VSTGUI::kLButton);
        EXPECT_TRUE(frame()->isDragging()) << c.row;
        EXPECT_TRUE(tree().isOwnDragActive());
        window().mouseMoved(CPoint(160, 490), VSTGUI::kLButton);
        window().mouseUp(CPoint(164, 498), VSTGUI::kLButton);
        EXPECT_FALSE(frame()->isDragging());
        ASSERT_EQ(recorder.drops.size(), 1u) << c.row;
        Names paths;
        for (const auto& item : recorder.drops[0].items()) {
            EXPECT_EQ(item.type, VSTGUI::DataPackage::Type::FilePath);
            paths.push_back(item.data);
        }
        EXPECT_EQ(paths, c.paths);
        // The drag left the editor's drop area for another target: the editor ended the mark.
        EXPECT_FALSE(tree().isOwnDragActive());
    }
    EXPECT_TRUE(editor->sampleBrowserPanel().hasBrowser());
    const CPoint start = rowPoint(rowOf("kick1"), 100);
    VSTGUI::DataPackage same;
    same.addFilePath(samples + "/Kicks/kick1.wav");
    // While the browser's drag is under way, a drop handler tells it from others by its data,
    // once.
    window().mouseDown(start, VSTGUI::kLButton);
    window().mouseMoved(CPoint(start.x, start.y + 20), VSTGUI::kLButton);
    ASSERT_TRUE(tree().isOwnDragActive());
    EXPECT_TRUE(tree().takeOwnDrag(&same));
    EXPECT_FALSE(tree().takeOwnDrag(&same));
    window().mouseUp(CPoint(start.x, start.y + 20), VSTGUI::kLButton);
    // The editor's end of any drag clears the mark of the browser's own, once.
    window().mouseDown(start, VSTGUI::kLButton);
    window().mouseMoved(CPoint(start.x, start.y + 20), VSTGUI::kLButton);
    ASSERT_TRUE(tree().isOwnDragActive());
    EXPECT_TRUE(editor->sampleBrowserPanel().endOwnDrag());
    EXPECT_FALSE(tree().isOwnDragActive());
    EXPECT_FALSE(editor->sampleBrowserPanel().endOwnDrag());
    window().mouseUp(CPoint(start.x, start.y + 20), VSTGUI::kLButton);
    // A desktop drag of the same path is not the browser's.
    EXPECT_FALSE(tree().takeOwnDrag(&same));
}

// Where the Caches folder cannot be made (a file has its name), the browser scans, shows and
// edits its tree all the same; nothing is written in the file's place.
TEST_F(SampleBrowserTest, WithoutACachesFolderTheBrowserWorksWithoutACache) {
    makeFixtureTree();
    const std::string caches = home.settingsFolder() + "/Caches";
    makeFile(caches, 3);
    openOnSamplesPage();
    finishScan();
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top"}));
    click(rowPoint(rowOf("top"), 100));
    VSTGUI::VstKeyCode remove;
    remove.virt = VSTGUI::VKEY_DELETE;
    EXPECT_EQ(editor->sampleBrowserPanel().keyDown(remove), -1);
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares"}));
    editor->close();
    EXPECT_EQ(fileBytes(caches).size(), 3u);
}

// A cache at open is read off the UI thread and shows its tree with the next ticks, without a
// scan; a damaged one means a scan.
TEST_F(SampleBrowserTest, TheCacheAtOpenShowsTheTreeWithoutAScanUnlessDamaged) {
    makeFixtureTree();
    TreeItem root(kSampleBrowserRootName, true);
    auto folder = std::make_unique<TreeItem>("Stored", true);
    folder->path = "/stored/kit";
    auto file = std::make_unique<TreeItem>("clap", false);
    file->path = "/stored/kit/clap.wav";
    folder->addChild(std::move(file));
    root.addChild(std::move(folder));
    std::vector<uint8_t> bytes;
    serializeTreeItem(root, bytes);
    makeFolder(home.settingsFolder() + "/Caches");
    {
        std::ofstream(cacheFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    writeSettings("[Settings]\nexpandedfoldernames=Stored,SAMPLE BROWSER,\n");
    openOnSamplesPage();
    EXPECT_TRUE(tree().model().busy()) << "the cache is read off the UI thread";
    finishScan();
    EXPECT_FALSE(tree().model().root().scanning);
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Stored", "clap"}));
    editor->close();
    EXPECT_EQ(fileBytes(cacheFile()), bytes) << "reading the cache does not write it";

    // Cut short by one byte: refused whole, and the Samples folder is scanned instead.
    bytes.pop_back();
    {
        std::ofstream(cacheFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    openOnSamplesPage();
    EXPECT_TRUE(tree().model().busy());
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER"}));
    finishScan();
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Snares", "top"}));
    std::vector<uint8_t> rewritten;
    serializeTreeItem(tree().model().root(), rewritten);
    EXPECT_EQ(fileBytes(cacheFile()), rewritten);
}

// Closing the window while a scan runs stops the scan and waits for it: nothing of the scan
// outlives the window, a scan cut short writes no cache, and the next window scans again.
TEST_F(SampleBrowserTest, ClosingDuringAScanStopsItAndWritesNoCache) {
    // Big enough that the scan is still at work when the window closes right after opening.
    for (int f = 0; f < 100; ++f) {
        const std::string folder = samples + "/f" + std::to_string(100 + f) + "/sub";
        makeFolder(folder);
        for (int i = 0; i < 150; ++i)
            makeFile(folder + "/s" + std::to_string(i) + ".wav");
    }
    for (int round = 0; round < 3; ++round) {
        openOnSamplesPage();
        EXPECT_TRUE(tree().model().busy());
        editor->close();
        // The results reach the tree and the cache only through the timer, which never ran.
        EXPECT_FALSE(std::filesystem::exists(cacheFile())) << round;
    }
    // Closed after some of the tree has joined: the cache is there only when the scan had
    // ended by then, and then it holds the whole tree.
    openOnSamplesPage();
    tick();
    const bool ended = !tree().model().busy();
    editor->close();
    EXPECT_EQ(std::filesystem::exists(cacheFile()), ended);

    if (!ended) {
        openOnSamplesPage();
        finishScan();
        editor->close();
    }
    makeFile(samples + "/new.wav");  // only a scan would find it
    openOnSamplesPage();
    finishScan();
    EXPECT_EQ(rowNames().size(), 101u) << "the cache of the finished scan is read";
}

// The open folders go to the settings file at close (each name followed by ",", sub-folders
// before their folder, the root last) and are opened again by the next window; the zoom beside
// them is written and read back with a decimal point under a comma-decimal locale.
TEST_F(SampleBrowserTest, OpenFoldersAndZoomComeBackWithTheNextWindow) {
    makeFixtureTree();
    CommaDecimalLocale comma;
    openOnSamplesPage();
    finishScan();
    click(rowPoint(rowOf("Kicks"), 5));
    click(rowPoint(rowOf("Deep"), 14 + 5));
    editor->close();
    EXPECT_TRUE(hasLine(settingsText(), "expandedfoldernames=Deep,Kicks,SAMPLE BROWSER,")) << settingsText();
    EXPECT_TRUE(hasLine(settingsText(), "resize=1.000000")) << settingsText();

    writeSettings("[PluginUI]\nresize=1.250000\n[Settings]\nexpandedfoldernames=Deep,Kicks,SAMPLE BROWSER,\n");
    openOnSamplesPage();
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.25);
    finishScan();  // the cache joins
    EXPECT_EQ(rowNames(), (Names{"SAMPLE BROWSER", "Kicks", "Deep", "k", "kick1", "kick2", "Snares", "top"}));
    editor->close();
    EXPECT_TRUE(hasLine(settingsText(), "resize=1.250000")) << settingsText();
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale available; the rest ran in the C locale";
}
}  // namespace
}  // namespace skinthunder::test
