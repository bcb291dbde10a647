// Zoom through the host, the resize grip, the hosts' size rules, the stored zoom, and what
// `close` leaves behind (nothing on the frame, the settings written).

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "controls/Knob.h"
#include "controls/Resizer.h"
#include "editor/MyBitmap.h"
#include "editor/SettingsView2.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "tests/editor/CommaDecimalLocale.h"
#include "tests/editor/support/EditorFixture.h"
#include "tests/editor/support/FakePlugFrame.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/Watchdog.h"

namespace skinthunder::test {
namespace {

using Steinberg::ViewRect;
using VSTGUI::CPoint;
using VSTGUI::CRect;

bool operator==(const ViewRect& a, const ViewRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const ViewRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class EditorZoomTest : public EditorFixture {
protected:
    FakePlugFrame host;

    // Makes the editor, gives it the host's plug frame (as hosts do before attaching) and opens
    // its window.
    void openWithHost() {
        create();
        view->setFrame(&host);
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    }
    void TearDown() override {
        if (editor) {
            editor->close();
            view->setFrame(nullptr);
        }
        EditorFixture::TearDown();
    }
    CPoint windowSize() const { return window().getSize(); }
};

// Each factor asks for round(z x 932) x round(z x 576); the window takes it once the host agrees.
TEST_F(EditorZoomTest, ZoomAsksTheHostForTheScaledSizeAndKeepsTheFactorItAgreedTo) {
    openWithHost();
    struct Case {
        double zoom;
        int32_t width, height;
    };
    for (const Case& c : {Case{1.25, 1165, 720}, Case{1.5, 1398, 864}, Case{2.0, 1864, 1152}, Case{0.75, 699, 432},
                          Case{1.0, 932, 576}}) {
        host.requests.clear();
        editor->setZoom(c.zoom);
        ASSERT_EQ(host.requests.size(), 1u) << c.zoom;
        EXPECT_TRUE(host.requests[0] == ViewRect(0, 0, c.width, c.height)) << text(host.requests[0]);
        EXPECT_DOUBLE_EQ(editor->getZoom(), c.zoom);
        EXPECT_DOUBLE_EQ(frame()->getZoom(), c.zoom);
        EXPECT_EQ(windowSize(), CPoint(c.width, c.height));
        EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 932, 576)) << "the views keep the base size";
        EXPECT_EQ(editor->views().settingsView->getViewSizeLabel()->getText(),
                  std::to_string(static_cast<int>(c.zoom * 100)) + "%");
    }
}

TEST_F(EditorZoomTest, ImagesOfAScaleAreDecodedWhenTheWindowFirstDrawsAtIt) {
    const WindowImages& images = WindowImages::get();
    if (images.background->decodedImageCount() > 1)
        GTEST_SKIP() << "an earlier test of this process drew at another zoom (CTest runs each alone)";
    EXPECT_EQ(images.background->decodedImageCount(), 1) << "loading decodes only the 1x picture";
    openWithHost();
    window().paintAll();
    EXPECT_EQ(images.background->decodedImageCount(), 1) << "zoom 1 draws it";
    EXPECT_EQ(images.saveIcon->decodedImageCount(), 1);
    editor->setZoom(1.25);
    window().paintAll();
    EXPECT_EQ(images.background->decodedImageCount(), 2) << "1.25 draws the 1.5x picture";
    EXPECT_EQ(images.saveIcon->decodedImageCount(), 2);
    editor->setZoom(2.0);
    window().paintAll();
    EXPECT_EQ(images.background->decodedImageCount(), 3);
}

TEST_F(EditorZoomTest, ZoomBelowThreeQuartersOrRefusedByTheHostChangesNothing) {
    openWithHost();
    editor->setZoom(1.25);
    host.requests.clear();
    editor->setZoom(0.7);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.25);

    host.agree = false;
    editor->setZoom(1.5);
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.25);
    EXPECT_EQ(windowSize(), CPoint(1165, 720));
}

// The view-size menu of the settings panel zooms the window.
TEST_F(EditorZoomTest, TheViewSizeMenuZoomsTheWindow) {
    openWithHost();
    std::vector<VSTGUI::COptionMenu*> menus;
    editor->views().settingsView->getChildViewsOfType<VSTGUI::COptionMenu>(menus, true);
    VSTGUI::COptionMenu* sizes = nullptr;
    for (VSTGUI::COptionMenu* menu : menus)
        if (menu->getTag() == SettingsView2::kViewSizeMenuTag)
            sizes = menu;
    ASSERT_NE(sizes, nullptr);
    sizes->setCurrent(3);  // "150%"
    sizes->valueChanged();
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.5);
    EXPECT_EQ(windowSize(), CPoint(1398, 864));
}

// A stored zoom is taken only when it is a finite number from 0.75 to 2.0; the window is built
// at the base size and then zoomed, on every attach.
TEST_F(EditorZoomTest, TheStoredZoomCountsOnlyWithinItsRange) {
    struct Case {
        const char* stored;
        double zoom;
    };
    for (const Case& c : {Case{"1.25", 1.25}, Case{"0.75", 0.75}, Case{"2.0", 2.0}, Case{"0.6", 1.0}, Case{"inf", 1.0},
                          Case{"1e9", 1.0}, Case{"nan", 1.0}, Case{"2.5", 1.0}, Case{"", 1.0}}) {
        writeSettings(std::string("[PluginUI]\nresize=") + c.stored + "\n");
        create();
        EXPECT_DOUBLE_EQ(editor->getZoom(), c.zoom) << c.stored;
    }
}

TEST_F(EditorZoomTest, ReattachingAtAZoomBuildsAtTheBaseSizeThenZooms) {
    writeSettings("[PluginUI]\nresize=1.25\nresizer=1\n");
    openWithHost();
    for (int attach = 0; attach < 2; ++attach) {
        EXPECT_EQ(windowSize(), CPoint(1165, 720)) << attach;
        EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 932, 576)) << attach;
        EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.25);
        Resizer* grip = editor->views().mainContainer->findViewOfType<Resizer>(false);
        ASSERT_NE(grip, nullptr);
        EXPECT_EQ(grip->getViewSize(), CRect(912, 556, 932, 576)) << "the grip stays in the window's corner";
        editor->close();
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    }
}

// The grip asks for the dragged corner, held to the aspect 1.6180555555555556 and to at least
// 699 x 432; the zoom becomes the new width over 932.
TEST_F(EditorZoomTest, TheResizeGripAsksForTheConstrainedSize) {
    writeSettings("[PluginUI]\nresizer=1\n");
    openWithHost();
    // Press 7 and 6 pixels from the grip's corner, then drag to (1100, 600): the corner wanted
    // is (1107, 606); wider than the aspect, so the width becomes round(606 x 1.618...) = 981.
    window().mouseDown(CPoint(925, 570), VSTGUI::kLButton);
    window().mouseMoved(CPoint(1100, 600), VSTGUI::kLButton);
    ASSERT_FALSE(host.requests.empty());
    EXPECT_TRUE(host.requests.back() == ViewRect(0, 0, 981, 606)) << text(host.requests.back());
    EXPECT_DOUBLE_EQ(editor->getZoom(), 981.0 / 932.0);
    EXPECT_EQ(windowSize().x, 981);

    // Far too small: the smallest size.
    window().mouseMoved(CPoint(400, 300), VSTGUI::kLButton);
    EXPECT_TRUE(host.requests.back() == ViewRect(0, 0, 699, 432)) << text(host.requests.back());
    EXPECT_DOUBLE_EQ(editor->getZoom(), 699.0 / 932.0);
    const size_t made = host.requests.size();
    // The same size again is not asked for.
    window().mouseMoved(CPoint(401, 301), VSTGUI::kLButton);
    EXPECT_EQ(host.requests.size(), made);
    window().mouseUp(CPoint(401, 301), VSTGUI::kLButton);
}

//--- The hosts' size rules ---------------------------------------------------------------------

TEST_F(EditorZoomTest, HostsThatSizeByZoomGetTheZoomedSizeOthersTheViewRectangle) {
    writeSettings("[PluginUI]\nresize=1.25\n");
    struct Case {
        const char* host;
        bool zoomed;
    };
    for (const Case& c :
         {Case{"Ableton Live 11 Suite", true}, Case{"ABLETON", true}, Case{"Renoise", true}, Case{"rEnOiSe 3", true},
          Case{"AudioPluginServer64", true}, Case{"REAPER", false}, Case{"Bitwig Studio", false}, Case{"", false}}) {
        create();
        link->hostName = c.host;
        ViewRect size(3, 4, 0, 0);
        ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
        const ViewRect expected = c.zoomed ? ViewRect(3, 4, 1165, 720) : ViewRect(0, 0, 932, 576);
        EXPECT_TRUE(size == expected) << c.host << ": " << text(size);
        EXPECT_EQ(view->getSize(nullptr), Steinberg::kInvalidArgument);
    }
}

TEST_F(EditorZoomTest, OnSizeZoomsTheFrameToTheNewWidthAndIgnoresEmptySizes) {
    create();
    // Without a window the size is only kept.
    ViewRect before(0, 0, 1000, 600);
    EXPECT_EQ(view->onSize(&before), Steinberg::kResultOk);
    EXPECT_TRUE(view->getRect() == before);
    for (ViewRect bad : {ViewRect(0, 0, 0, 600), ViewRect(0, 0, 800, 0), ViewRect(0, 0, -5, 600)}) {
        EXPECT_EQ(view->onSize(&bad), Steinberg::kResultFalse);
        EXPECT_TRUE(view->getRect() == before);
    }

    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    ViewRect larger(0, 0, 1398, 864);
    EXPECT_EQ(view->onSize(&larger), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.5);
    EXPECT_EQ(windowSize(), CPoint(1398, 864));
    EXPECT_TRUE(view->getRect() == larger);
    ViewRect sameWidth(0, 0, 1398, 700);
    EXPECT_EQ(view->onSize(&sameWidth), Steinberg::kResultFalse);
    EXPECT_TRUE(view->getRect() == larger);
    EXPECT_EQ(view->onSize(nullptr), Steinberg::kResultFalse);
    ViewRect empty(0, 0, 0, 0);
    EXPECT_EQ(view->onSize(&empty), Steinberg::kResultFalse);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.5);
}

TEST_F(EditorZoomTest, HostsThatSizeByZoomOnlyZoomTheFrameOnSize) {
    create();
    link->hostName = "Renoise";
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    const ViewRect kept = view->getRect();
    ViewRect zoomed(0, 0, 1165, 720);
    EXPECT_EQ(view->onSize(&zoomed), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(frame()->getZoom(), 1.25);
    EXPECT_TRUE(view->getRect() == kept) << "the view rectangle stays";
}

//--- Close -------------------------------------------------------------------------------

TEST_F(EditorZoomTest, CloseWritesTheZoomAndTheRandomFlagsKeepingTheRestOfTheFile) {
    writeSettings("; mine\n[Plugin]\nfolder0=/kits/a\n[PluginUI]\nresize=1.0\nstripcolor1=#00ff00ff\n");
    CommaDecimalLocale comma;
    openWithHost();
    editor->setZoom(1.25);
    editor->mixerStrips().views().randomFlags[0]->setValue(1.f);
    editor->mixerStrips().views().randomFlags[2]->setValue(1.f);
    editor->close();

    const std::string written = settingsText();
    EXPECT_NE(written.find("; mine"), std::string::npos);
    EXPECT_NE(written.find("folder0=/kits/a"), std::string::npos);
    EXPECT_NE(written.find("stripcolor1=#00ff00ff"), std::string::npos);
    EXPECT_NE(written.find("resize=1.250000"), std::string::npos) << written;
    for (int32_t s = 0; s < 16; ++s) {
        const std::string key = "israndom" + std::to_string(s) + "=" + (s == 0 || s == 2 ? "1" : "0");
        EXPECT_NE(written.find(key), std::string::npos) << key;
    }
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale available; the rest ran in the C locale";
}

// A settings file too large to read (a sparse file of 2 GiB that begins with the editor's
// keys) gives the editor its defaults at once, and its close, which writes the zoom, the
// random flags, the page and the browser's open folders, leaves the file as it was.
TEST_F(EditorZoomTest, ASettingsFileTooLargeToReadGivesTheDefaultsAndIsNeverOverwritten) {
    writeSettings("[PluginUI]\nresize=1.25\nresizer=1\n");
    const std::string path = home.settingsFolder() + "/Skinthunder.conf";
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    const FileStamp before = fileStamp(path);
    {
        Watchdog watchdog("opening the editor with a settings file of 2 GiB");
        openWithHost();
    }
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.0) << "the file's zoom was not taken";
    EXPECT_EQ(windowSize(), CPoint(932, 576));
    EXPECT_EQ(editor->views().mainContainer->findViewOfType<Resizer>(false), nullptr) << "nor its grip";
    editor->setZoom(1.5);
    editor->mixerStrips().views().randomFlags[0]->setValue(0.f);
    {
        Watchdog watchdog("closing the editor with a settings file of 2 GiB");
        editor->close();
    }
    EXPECT_EQ(fileStamp(path), before);
}

TEST_F(EditorZoomTest, CloseDisconnectsEmptiesTheRegistryAndReleasesTheWindow) {
    createAndOpen();
    ASSERT_NE(link->editor, nullptr);
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(link->editor, nullptr);
    EXPECT_EQ(link->target, nullptr);
    EXPECT_EQ(editor->controlRegistry().size(), 0);
    EXPECT_EQ(editor->views().mainContainer, nullptr);
    const size_t calls = link->calls.size();
    editor->close();
    EXPECT_EQ(link->calls.size(), calls) << "closing a closed editor does nothing";
    ASSERT_FALSE(link->calls.empty());
}

// A window the platform cannot make is reported as a failure, and nothing of it stays: the
// editor can open later where the platform can.
TEST_F(EditorZoomTest, AWindowThePlatformCannotMakeIsAFailedOpen) {
    create();
    // No parent window: the X11 window the kit would make for the type cannot be made.
    EXPECT_FALSE(editor->open(nullptr, VSTGUI::PlatformType::kX11EmbedWindowID));
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(link->editor, nullptr);
    EXPECT_EQ(editor->controlRegistry().size(), 0);
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    EXPECT_EQ(editor->controlRegistry().size(), 204);
}

// A frame that someone else still holds outlives the editor: no mouse observer, keyboard hook or
// drop target of the editor stays on it (events after the editor is gone reach nothing of it).
TEST_F(EditorZoomTest, AFrameHeldElsewhereKeepsNoHookOfTheEditor) {
    createAndOpen();
    VSTGUI::CFrame* kept = frame();
    kept->remember();
    editor->close();
    editor = nullptr;
    view = nullptr;  // the editor is gone

    VSTGUI::OffscreenPlatformFrame& platform = *kept->getOffscreen();
    platform.mouseDown(CPoint(910, 300), VSTGUI::kLButton);
    platform.mouseUp(CPoint(910, 300), VSTGUI::kLButton);
    VSTGUI::VstKeyCode key{};
    key.character = 'a';
    platform.keyDown(key);
    platform.keyUp(key);
    VSTGUI::DataPackage files;
    files.addFilePath("/tmp/kick.wav");
    VSTGUI::DragEventData drag{&files, CPoint(100, 400), 0};
    kept->platformOnDragEnter(drag);
    kept->platformOnDragMove(drag);
    EXPECT_FALSE(kept->platformOnDrop(drag));
    kept->forget();
}

// A file dialog that stays open until cancelled, recording what it was asked.
struct PendingDialogs {
    std::vector<VSTGUI::IFileSelectorBackend::Request> started;
    int cancelled = 0;
};

class PendingBackend final : public VSTGUI::IFileSelectorBackend {
public:
    explicit PendingBackend(PendingDialogs& log) : log_(log) {}
    bool start(const Request& request, Done) override {
        log_.started.push_back(request);
        return true;
    }
    void cancel() override { ++log_.cancelled; }

private:
    PendingDialogs& log_;
};

// The "Load Preset" button asks for one preset file; a dialog still open when the window closes
// is abandoned, so its answer can never reach the editor.
TEST_F(EditorZoomTest, CloseAbandonsTheFileDialogsStillOpen) {
    PendingDialogs dialogs;
    VSTGUI::CNewFileSelector::setBackendFactory([&dialogs] { return std::make_unique<PendingBackend>(dialogs); });
    createAndOpen();
    // The load icon: (364, 4) in the preset bar at (8, 6) of the MASTER page at (32, 30).
    window().mouseDown(CPoint(32 + 8 + 364 + 10, 30 + 6 + 4 + 10), VSTGUI::kLButton);
    window().mouseUp(CPoint(32 + 8 + 364 + 10, 30 + 6 + 4 + 10), VSTGUI::kLButton);
    ASSERT_EQ(dialogs.started.size(), 1u);
    EXPECT_EQ(dialogs.started[0].style, VSTGUI::IFileSelectorBackend::Style::kSelectFile);
    EXPECT_FALSE(dialogs.started[0].multiple);
    ASSERT_EQ(dialogs.started[0].extensions.size(), 1u);
    EXPECT_EQ(dialogs.started[0].extensions[0].extension, "vstpreset");
    EXPECT_EQ(dialogs.cancelled, 0);
    editor->close();
    EXPECT_EQ(dialogs.cancelled, 1);
    VSTGUI::CNewFileSelector::setBackendFactory(nullptr);
}

// Ten attaches in a row: each builds a full window and releases it; the run loop keeps nothing.
TEST_F(EditorZoomTest, OpeningAndClosingTenTimesLeavesNothingBehind) {
    create();
    const size_t timersBefore = runLoop.timerCount();
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
        ASSERT_EQ(editor->controlRegistry().size(), 204);
        window().paintAll();
        editor->close();
        EXPECT_EQ(frame(), nullptr);
        EXPECT_EQ(runLoop.timerCount(), timersBefore) << round;
    }
}

}  // namespace
}  // namespace skinthunder::test
