// The waveform display, its scroll bar, status bar and play head, and the browser's vertical
// scroll bar, driven through an offscreen frame. The peak requests are answered by a
// plug-in double that fills the editor's block before the send returns, as the processor
// does, so the tests cover what the views read back.
#include <cmath>
#include <limits>
#include <vector>

#include "controls/VScrollBar.h"
#include "tests/controls/WaveformFixture.h"

using namespace skinthunder;
using namespace skinthunder::test;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using Kind = RecordingPlugin::Kind;

namespace {

constexpr int32_t kLeft = VSTGUI::kLButton;
constexpr int32_t kRight = VSTGUI::kRButton;
constexpr int32_t kCtrl = VSTGUI::kControl;
constexpr int32_t kShift = VSTGUI::kShift;

constexpr int kZoomId = 128 + 5;      // "samplezoom" of strip 5
constexpr int kPositionId = 144 + 5;  // "samplepos" of strip 5

}  // namespace

class WaveformDisplayTest : public WaveformFixture {};

TEST_F(WaveformDisplayTest, WheelWithoutFramesIsNotHandledAndChangesNothing) {
    // Never shown, and shown with a strip whose sample has no frames.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown without frames" : "never shown");
        if (shown) {
            plugin.frames = 0;
            show(0.5, 0);
        }
        const double zoom = display->getZoom();
        EXPECT_FALSE(wheel(L + 400, 1));
        EXPECT_FALSE(wheel(L + 400, -1));
        EXPECT_FALSE(wheel(L + 400, 1, kCtrl));
        EXPECT_EQ(display->getZoom(), zoom);
        EXPECT_EQ(display->getVerticalZoom(), 1);
        EXPECT_TRUE(plugin.log.empty());
    }
}

TEST_F(WaveformDisplayTest, WheelZoomsInAroundThePointerAndStoresTheViewInItsOwnEdits) {
    // 160000 frames over 800 columns: the full view is 200 frames per pixel; ratio 0.5 gives
    // zoom 100. One notch in at pixel 400: zoom 100 x 0.78 = 78, and frame 400 x 100 stays
    // under the pointer: start = (100 - 78) x 400 = 8800.
    show(0.5, 0);
    ASSERT_DOUBLE_EQ(display->getZoom(), 100);
    ASSERT_DOUBLE_EQ(display->getFullViewZoom(), 200);

    EXPECT_TRUE(wheel(L + 400, 1));
    EXPECT_DOUBLE_EQ(display->getZoom(), 78);
    EXPECT_EQ(display->getStartFrame(), 8800);

    const std::vector<RecordingPlugin::Entry>& log = plugin.log;
    ASSERT_EQ(log.size(), 7u);
    const Kind kinds[] = {Kind::BeginEdit,   Kind::PerformEdit, Kind::EndEdit, Kind::BeginEdit,
                          Kind::PerformEdit, Kind::EndEdit,     Kind::Binary};
    const int ids[] = {kZoomId, kZoomId, kZoomId, kPositionId, kPositionId, kPositionId, -1};
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].kind, kinds[i]) << i;
        EXPECT_EQ(log[i].id, ids[i]) << i;
    }
    EXPECT_DOUBLE_EQ(log[1].value, static_cast<double>(78.0f / 200.0f));
    EXPECT_DOUBLE_EQ(log[4].value, static_cast<double>(8800.0f / 160000.0f));
    EXPECT_EQ(log[6].command, "processpeak2");
    EXPECT_EQ(log[6].bytes.size(), 131136u);

    SampleDisplayBlock request;
    ASSERT_TRUE(plugin.lastPayload("processpeak2", request));
    EXPECT_EQ(request.strip, 5);
    EXPECT_EQ(request.columns, 800);
    EXPECT_DOUBLE_EQ(request.step, 78);
    EXPECT_EQ(request.firstFrame, 8800);
}

TEST_F(WaveformDisplayTest, WheelZoomKeepsTheViewInsideTheSample) {
    struct Case {
        const char* name;
        double ratio, position;  // hidden parameters before the wheel
        double anchor;           // pointer, pixels from the left edge
        float distance;
        double zoom;    // expected frames per pixel
        int32_t start;  // expected first frame
    };
    // Full view 200 frames per pixel, 160000 frames, 800 pixels.
    const Case cases[] = {
        {"in at the left edge keeps the start", 0.5, 0.25, 0, 1, 78, 40000},
        {"in at the last pixel", 0.5, 0, 799, 1, 78, 22 * 799},
        {"out at the middle stops at frame 0", 0.5, 0, 400, -1, 100 * 1.28205, 0},
        // 80000 + 800 x 128.205 would run past the last frame: pulled back to 160000 - 102564.
        {"out near the end is pulled back", 0.5, 0.5, 0, -1, 100 * 1.28205, 57436},
        {"out stops at the full view", 0.9, 0, 400, -1, 200, 0},
        {"a large distance is one notch", 0.5, 0, 400, 7.5f, 78, 8800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.ratio, c.position);
        EXPECT_TRUE(wheel(L + c.anchor, c.distance));
        EXPECT_NEAR(display->getZoom(), c.zoom, 1e-9);
        EXPECT_EQ(display->getStartFrame(), c.start);
        const auto performed = entries(Kind::PerformEdit);
        ASSERT_EQ(performed.size(), 2u);
        EXPECT_FLOAT_EQ(static_cast<float>(performed[0].value), static_cast<float>(c.zoom) / 200.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(performed[1].value), static_cast<float>(c.start) / 160000.0f);
        EXPECT_EQ(plugin.commands(), std::vector<std::string>{"processpeak2"});
    }
}

TEST_F(WaveformDisplayTest, WheelWithoutAZoomStepStillRefreshesHandlesThumbAndStatusBar) {
    struct Case {
        const char* name;
        double ratio;  // before the wheel
        float distance;
        int32_t start;      // the strip's start point the engine now reports
        double startLeft;   // where the start handle must then be
        double thumbWidth;  // W / (full / zoom)
    };
    // 2^-18 of the full view: 200 / 262144 frames per pixel; x 0.78 would show less than
    // one frame across 800 pixels, so the zoom stays.
    const double tiny = 1.0 / 262144;
    const Case cases[] = {
        {"zoom in at the limit", tiny, 1, 1, 1311 /* ceil(1 / (200 / 262144)) */, 1},
        {"a distance under half a notch in", 0.5, 0.4f, 1000, 10, 400},
        {"a distance under half a notch out", 0.5, -0.4f, 1000, 10, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.ratio, 0);
        const double zoom = display->getZoom();
        block().start = c.start;
        block().end = 150000;
        scrollBar->setThumbRect(CRect(7, 2, 9, 20));
        window().paintAll();

        EXPECT_TRUE(wheel(L + 400, c.distance));
        EXPECT_EQ(display->getZoom(), zoom);
        EXPECT_EQ(display->getStartFrame(), 0);
        EXPECT_TRUE(plugin.log.empty());
        EXPECT_DOUBLE_EQ(loopView->getHandle(LoopView::kStart).rect.left, c.startLeft);
        EXPECT_EQ(scrollBar->getThumbRect(), CRect(0, 2, c.thumbWidth, 20));
        EXPECT_GE(window().dirtyBounds().bottom, statusBar->getViewSize().bottom);
    }
}

TEST_F(WaveformDisplayTest, CtrlWheelChangesOnlyTheVerticalZoomBetween1And16384) {
    show(0.5, 0);
    struct Step {
        float distance;
        int repeat;
        double verticalZoom;
    };
    const Step steps[] = {{-1, 1, 1}, {1, 1, 2}, {1, 13, 16384}, {1, 1, 16384}, {-1, 1, 8192}, {-1, 20, 1}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.repeat; ++i)
            EXPECT_TRUE(wheel(L + 400, s.distance, kCtrl));
        EXPECT_DOUBLE_EQ(display->getVerticalZoom(), s.verticalZoom);
    }
    EXPECT_DOUBLE_EQ(display->getZoom(), 100);
    EXPECT_EQ(display->getStartFrame(), 0);
    EXPECT_TRUE(plugin.log.empty());

    // Ctrl with Shift is not Ctrl alone: a horizontal zoom.
    EXPECT_TRUE(wheel(L + 400, 1, kCtrl | kShift));
    EXPECT_DOUBLE_EQ(display->getZoom(), 78);
    EXPECT_DOUBLE_EQ(display->getVerticalZoom(), 1);
}

TEST_F(WaveformDisplayTest, HiddenParametersNeverReceiveAValueOutside0To1) {
    const auto expectAllInRange = [&] {
        const auto performed = entries(Kind::PerformEdit);
        EXPECT_FALSE(performed.empty());
        for (const auto& e : performed) {
            EXPECT_TRUE(std::isfinite(e.value)) << e.id;
            EXPECT_GE(e.value, 0) << e.id;
            EXPECT_LE(e.value, 1) << e.id;
        }
    };
    {
        SCOPED_TRACE("the block reports a full-view zoom of 0");
        plugin.fullViewZoomOverride = 0;
        show(0.5, 0.25);
        ASSERT_EQ(display->getStartFrame(), 40000);
        EXPECT_EQ(scrollBar->getThumbRect(), CRect(0, 2, W, 20));
        display->scrollTo(0);
        expectAllInRange();
        // The thumb then covers the bar from its left end, the zoom reads as the full view.
        EXPECT_EQ(scrollBar->getThumbRect(), CRect(0, 2, W, 20));
        EXPECT_EQ(statusBar->cellText(4), "100%");
        plugin.fullViewZoomOverride = -1;
    }
    {
        SCOPED_TRACE("a sample without frames: position 0");
        plugin.frames = 0;
        show(0.5, 0);
        display->scrollTo(100);
        expectAllInRange();
        EXPECT_EQ(entries(Kind::PerformEdit).at(1).value, 0);
        plugin.frames = 160000;
    }
    {
        SCOPED_TRACE("scrolled past the end, then before the start");
        show(0.5, 0);
        display->scrollTo(10000);
        EXPECT_EQ(display->getStartFrame(), 80000);  // the last 800 x 100 frames
        EXPECT_FLOAT_EQ(static_cast<float>(entries(Kind::PerformEdit).at(1).value), 0.5f);
        plugin.clear();
        display->scrollTo(-50);
        EXPECT_EQ(display->getStartFrame(), 0);
        expectAllInRange();
    }
    {
        SCOPED_TRACE("zooming out to a full view wider than the sample");
        // The block claims 250 frames per pixel for 160000 frames over 800 pixels: at that
        // zoom the pull-back would ask for frame 160000 - 200000.
        plugin.fullViewZoomOverride = 250;
        show(0.5, 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(wheel(L + 400, -1));
            EXPECT_GE(display->getStartFrame(), 0);
        }
        EXPECT_DOUBLE_EQ(display->getZoom(), 250);
        EXPECT_EQ(display->getStartFrame(), 0);
        expectAllInRange();
        plugin.fullViewZoomOverride = -1;
    }
}

TEST_F(WaveformDisplayTest, ShowStripAsksForPeaksAndTakesZoomAndPositionFromTheAnswer) {
    plugin.values[kZoomId] = 0.25;
    plugin.values[kPositionId] = 0.5;
    plugin.start = 100000;
    plugin.end = 150000;
    block().firstFrame = 1234;
    display->showStrip(5);

    // Only the request, no parameter edits.
    EXPECT_EQ(plugin.commands(), std::vector<std::string>{"processpeak"});
    EXPECT_TRUE(entries(Kind::PerformEdit).empty());
    SampleDisplayBlock request;
    ASSERT_TRUE(plugin.lastPayload("processpeak", request));
    EXPECT_EQ(request.strip, 5);
    EXPECT_EQ(request.columns, 800);
    EXPECT_EQ(request.firstFrame, 1234);

    // Read back: 200 x 0.25 = 50 frames per pixel from frame 80000.
    EXPECT_EQ(display->getStrip(), 5);
    EXPECT_DOUBLE_EQ(display->getZoom(), 50);
    EXPECT_DOUBLE_EQ(display->getFullViewZoom(), 200);
    EXPECT_EQ(display->getFrameCount(), 160000);
    EXPECT_EQ(display->getStartFrame(), 80000);
    // The thumb: a quarter of the bar, at 80000 / 200 pixels.
    EXPECT_EQ(scrollBar->getThumbRect(), CRect(400, 2, 600, 20));
    EXPECT_EQ(statusBar->cellText(4), "400%");
    // The handles: start at (100000 - 80000) / 50, end at (150000 - 80000) / 50.
    EXPECT_DOUBLE_EQ(loopView->getHandle(LoopView::kStart).rect.left, 400);
    EXPECT_DOUBLE_EQ(loopView->getHandle(LoopView::kEnd).rect.right, 1400);
}

TEST_F(WaveformDisplayTest, WithoutAPlugInNothingIsSentAndTheBlockIsReadBack) {
    // What an earlier answer left in the block.
    block().frames = 160000;
    block().step = 100;
    block().framesPerColumnAtZoom1 = 200;
    block().firstFrame = 0;
    block().hasSample = 1;
    editor.plug = nullptr;

    display->showStrip(5);
    EXPECT_DOUBLE_EQ(display->getZoom(), 100);
    EXPECT_TRUE(wheel(L + 400, 1));
    EXPECT_DOUBLE_EQ(display->getZoom(), 78);
    EXPECT_EQ(display->getStartFrame(), 8800);
    EXPECT_EQ(block().firstFrame, 8800);
    EXPECT_TRUE(plugin.log.empty());
}

TEST_F(WaveformDisplayTest, DropsOnTheWaveformAreTakenAndChangeNothing) {
    show(0.5, 0);
    const SampleDisplayBlock before = block();
    VSTGUI::DataPackage files;
    files.addFilePath("/tmp/kick.wav");
    VSTGUI::DragEventData drag;
    drag.data = &files;
    drag.pos = CPoint(L + 100, T + 50);
    // The handles lie over the display and hand the drop on to it. Both answer copy all the
    // way: a source told "move" deletes the file it gave.
    EXPECT_EQ(frame->platformOnDragEnter(drag), VSTGUI::DragOperation::Copy);
    EXPECT_EQ(frame->platformOnDragMove(drag), VSTGUI::DragOperation::Copy);
    EXPECT_TRUE(frame->platformOnDrop(drag));
    EXPECT_EQ(display->onDragEnter(drag), VSTGUI::DragOperation::Copy);
    EXPECT_EQ(display->onDragMove(drag), VSTGUI::DragOperation::Copy);
    EXPECT_TRUE(display->onDrop(drag));
    EXPECT_TRUE(plugin.log.empty());
    EXPECT_TRUE(editor.listener.log.empty());
    EXPECT_EQ(std::memcmp(&before, &block(), sizeof(before)), 0);

    // A copy is its own drop target, never the view it was copied from (which may go first).
    for (VSTGUI::CView* view : {static_cast<VSTGUI::CView*>(display), static_cast<VSTGUI::CView*>(loopView)}) {
        VSTGUI::CView* copy = view->newCopy();
        EXPECT_EQ(copy->getDropTarget(), dynamic_cast<VSTGUI::IDropTarget*>(copy));
        copy->forget();
    }
}

TEST_F(WaveformDisplayTest, DrawsTheGridAndThePeaksInEachMode) {
    // Peaks of +-0.5 in every column: at vertical zoom 1 they reach T + 68 -+ 34.
    const CColor wave(28, 172, 245, 255);
    display->setWaveColor(wave);
    plugin.peak = 0.5f;
    plugin.end = 160000;  // the whole sample plays: the handles shade nothing
    const CColor grid(127, 127, 127, 255);
    const double x = L + 100;
    struct Case {
        const char* name;
        int32_t mode;
        bool ink;  // wave colour between the peaks
    };
    const Case cases[] = {
        {"PLAIN", 0, true}, {"WAVO", 1, true}, {"BSP", 2, true}, {"RG3", 3, true}, {"other", 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->setDisplayMode(c.mode);
        show(1, 0);
        // Grid lines at a half, a quarter and three quarters of the height, under the peaks.
        if (!c.ink) {
            for (const double y : {T + 68, T + 34, T + 102})
                EXPECT_EQ(pixel(x, y), grid) << y;
        }
        // Beyond the peaks nothing is drawn; between them the wave colour's hue shows.
        EXPECT_EQ(pixel(x, T + 20), kBackground);
        EXPECT_EQ(pixel(x, T + 120), kBackground);
        for (const double y : {T + 50, T + 90}) {
            const CColor p = pixel(x, y);
            if (c.ink)
                EXPECT_TRUE(p != kBackground && p.blue > p.red && p.green > p.red) << y << " " << str(p);
            else
                EXPECT_EQ(p, kBackground) << y;
        }
    }
    {
        SCOPED_TRACE("PLAIN lines are the wave colour itself");
        display->setDisplayMode(0);
        EXPECT_EQ(pixel(x, T + 50), wave);
    }
    {
        SCOPED_TRACE("RG3 is brightest at the middle: (2 red, 2 green, blue) at alpha 210");
        display->setDisplayMode(3);
        EXPECT_TRUE(near(pixel(x, T + 67), over(CColor(56, 255, 245, 210), kBackground), 6)) << str(pixel(x, T + 67));
    }
    {
        SCOPED_TRACE("vertical zoom 2 doubles the peaks");
        display->setDisplayMode(0);
        ASSERT_TRUE(wheel(L + 400, 1, kCtrl));
        EXPECT_EQ(pixel(x, T + 5), wave);
        EXPECT_EQ(pixel(x, T + 130), wave);
    }
    {
        SCOPED_TRACE("without a sample only the grid");
        plugin.hasSample = false;
        show(1, 0);
        EXPECT_EQ(pixel(x, T + 68), grid);
        EXPECT_EQ(pixel(x, T + 50), kBackground);
    }
}

TEST_F(WaveformDisplayTest, APartialRepaintDrawsTheSamePixelsAsAFullOne) {
    // A changing wave with a silent stretch (columns 300..499): a narrow repaint inside the
    // silence must still draw the line that crosses it in WAVO.
    plugin.shape = [](int i) {
        return i >= 300 && i < 500 ? 0.f : static_cast<float>(0.8 * std::abs(std::sin(i * 0.37)) + 0.05);
    };
    plugin.end = 160000;
    display->setWaveColor(CColor(28, 172, 245, 255));
    for (const int32_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        display->setDisplayMode(mode);
        show(1, 0);
        for (const double column : {40.0, 401.0, 795.0}) {
            window().paintAll();
            std::vector<CColor> full;
            for (int dx = 0; dx < 3; ++dx)
                for (int y = static_cast<int>(T); y < T + H; ++y)
                    full.push_back(window().pixel(static_cast<int>(L + column) + dx, y));
            // Repaint three columns only, from a cleared surface. A shorter path may round the
            // anti-aliased coverage a few levels differently; a missing stroke differs by far
            // more.
            constexpr int kRounding = 12;
            cairo_surface_t* surface = window().getSurface();
            cairo_t* cr = cairo_create(surface);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_destroy(cr);
            frame->invalidRect(CRect(L + column, T, L + column + 3, T + H));
            window().paintDirty();
            size_t k = 0;
            int differing = 0;
            for (int dx = 0; dx < 3; ++dx)
                for (int y = static_cast<int>(T); y < T + H; ++y)
                    differing += !near(window().pixel(static_cast<int>(L + column) + dx, y), full[k++], kRounding);
            EXPECT_EQ(differing, 0) << column;
        }
    }
}

class ScrollBarTest : public WaveformFixture {
protected:
    // A quarter of the sample is shown: thumb 200 pixels wide, 50 frames per pixel.
    void SetUp() override {
        WaveformFixture::SetUp();
        show(0.25, 0);
        ASSERT_EQ(scrollBar->getThumbRect(), CRect(0, 2, 200, 20));
    }
    static constexpr double kBarY = T + H + 3;  // inside the thumb's rows
};

TEST_F(ScrollBarTest, AClickBesideTheThumbMovesItUnderThePointerAndScrolls) {
    struct Case {
        const char* name;
        double before;  // a click that places the thumb first (-1: none)
        double x;       // pixels from the bar's left end
        double left;    // expected thumb left edge
    };
    const Case cases[] = {
        {"right of the thumb: its right edge under the pointer", -1, 500, 300},
        {"at the right end", -1, 799, 599},
        {"left of the thumb: its left edge under the pointer", 500, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(0.25, 0);
        if (c.before >= 0) {
            down(L + c.before, kBarY, kLeft);
            up(L + c.before, kBarY, kLeft);
        }
        plugin.clear();
        EXPECT_EQ(down(L + c.x, kBarY, kLeft), VSTGUI::kMouseEventHandled);
        EXPECT_EQ(scrollBar->getThumbRect(), CRect(c.left, 2, c.left + 200, 20));
        // The display now starts at the thumb's pixel of the full view (200 frames each).
        const int32_t start = static_cast<int32_t>(c.left * 200);
        EXPECT_EQ(display->getStartFrame(), start);
        SampleDisplayBlock request;
        ASSERT_TRUE(plugin.lastPayload("processpeak2", request));
        EXPECT_EQ(request.firstFrame, start);
        EXPECT_FLOAT_EQ(static_cast<float>(entries(Kind::PerformEdit).at(1).value), start / 160000.0f);
        EXPECT_TRUE(scrollBar->isDragging());
        up(L + c.x, kBarY, kLeft);
        EXPECT_FALSE(scrollBar->isDragging());
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbScrollsByThePointersTravel) {
    EXPECT_EQ(down(L + 50, kBarY, kLeft), VSTGUI::kMouseEventHandled);
    EXPECT_TRUE(plugin.log.empty());  // a press on the thumb only starts the drag
    move(L + 100, kBarY);
    EXPECT_EQ(scrollBar->getThumbRect(), CRect(50, 2, 250, 20));
    EXPECT_EQ(display->getStartFrame(), 10000);
    move(L + 130, kBarY);
    EXPECT_EQ(scrollBar->getThumbRect(), CRect(80, 2, 280, 20));
    EXPECT_EQ(display->getStartFrame(), 16000);
    move(L + 2000, kBarY);  // held at the right end
    EXPECT_EQ(scrollBar->getThumbRect(), CRect(600, 2, 800, 20));
    EXPECT_EQ(display->getStartFrame(), 120000);
    up(L + 2000, kBarY, kLeft);
    plugin.clear();
    move(L + 100, kBarY);  // no longer dragging
    EXPECT_TRUE(plugin.log.empty());
}

TEST_F(ScrollBarTest, OnlyTheLeftButtonAloneScrolls) {
    for (const int32_t buttons : {kRight, kLeft | kRight}) {
        EXPECT_EQ(down(L + 500, kBarY, buttons), VSTGUI::kMouseEventNotHandled) << buttons;
        up(L + 500, kBarY, buttons);
    }
    EXPECT_EQ(scrollBar->getThumbRect(), CRect(0, 2, 200, 20));
    EXPECT_TRUE(plugin.log.empty());
}

TEST_F(ScrollBarTest, DrawsAFrameAndTheThumbInTheThumbColour) {
    const CColor thumb(200, 40, 40, 255);
    scrollBar->setThumbColor(thumb);
    // The thumb fills all 5 rows of the bar over its width; beside it the frame shows.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(pixel(L + 100, T + H + row), thumb) << row;
        EXPECT_EQ(pixel(L + 199, T + H + row), thumb) << row;
    }
    EXPECT_EQ(pixel(L + 300, T + H + 2), kBackground);
    EXPECT_EQ(pixel(L + 300, T + H), thumb);  // the frame's top line
    // A colour with alpha shows one coat of it on every row of the thumb.
    scrollBar->setThumbColor(CColor(200, 40, 40, 128));
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(pixel(L + 100, T + H + row), pixel(L + 100, T + H)) << row;
}

// The thumb is pressed wherever it shows, its top and bottom rows too.
TEST_F(ScrollBarTest, APressOnAnyRowOfTheThumbDragsIt) {
    for (const double row : {0.0, 4.0}) {
        plugin.clear();
        EXPECT_EQ(down(L + 50, T + H + row, kLeft), VSTGUI::kMouseEventHandled);
        EXPECT_TRUE(plugin.log.empty()) << "no jump: " << row;
        EXPECT_TRUE(scrollBar->isDragging());
        up(L + 50, T + H + row, kLeft);
    }
}

class StatusBarTest : public WaveformFixture {
protected:
    double barTop() const { return T + H + 5; }
};

TEST_F(StatusBarTest, ShowsThePointsTheLoopOnlyWhileLoopingAndTheZoom) {
    struct Case {
        const char* name;
        bool hasSample, loop;
        double ratio;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"full view without loop", true, false, 1, {"start:100", "end:150000", "", "", "100%"}},
        {"looping", true, true, 1, {"start:100", "end:150000", "loopS:2000", "loopE:90000", "100%"}},
        {"a quarter shown", true, false, 0.25, {"start:100", "end:150000", "", "", "400%"}},
        {"no sample: frames read 0", false, true, 1, {"start:0", "end:0", "loopS:0", "loopE:0", "100%"}},
        {"zoom 0 reads as the full view", true, false, 0, {"start:100", "end:150000", "", "", "100%"}},
    };
    plugin.start = 100;
    plugin.end = 150000;
    plugin.loopStart = 2000;
    plugin.loopEnd = 90000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.hasSample = c.hasSample;
        plugin.loop = c.loop;
        show(c.ratio, 0);
        for (int k = 0; k < StatusBar::kCellCount; ++k)
            EXPECT_EQ(statusBar->cellText(k), c.cells[static_cast<size_t>(k)]) << k;
    }
}

TEST_F(StatusBarTest, DrawsItsCellsAndTheLoopTextsOnlyWhileLooping) {
    // The third cell of five (160 pixels each) holds "loopS:": ink there only while looping.
    const auto inkInCell = [&](int cell) {
        window().paintAll();
        const CColor fill = window().pixel(static_cast<int>(L + 150), static_cast<int>(barTop() + 18));
        int ink = 0;
        for (int x = static_cast<int>(L + 3 + cell * 160); x < L + 60 + cell * 160; ++x)
            for (int y = static_cast<int>(barTop() + 2); y < barTop() + 18; ++y)
                ink += !near(window().pixel(x, y), fill, 8);
        return ink;
    };
    plugin.loopStart = 2000;
    plugin.loopEnd = 90000;
    show(1, 0);
    EXPECT_EQ(inkInCell(2), 0);
    EXPECT_GT(inkInCell(0), 0);
    plugin.loop = true;
    show(1, 0);
    EXPECT_GT(inkInCell(2), 0);
    EXPECT_GT(inkInCell(3), 0);
    // The fill colour and the cell lines, at W / 5 = 160 pixels.
    const CColor fill(28, 172, 245, 64);
    EXPECT_TRUE(near(pixel(L + 150, barTop() + 18), over(fill, kBackground))) << str(pixel(L + 150, barTop() + 18));
    const CColor line(10, 192, 10, 48);
    EXPECT_TRUE(near(pixel(L + 160, barTop() + 18), over(line, over(fill, kBackground))))
        << str(pixel(L + 160, barTop() + 18));
}

TEST_F(StatusBarTest, PlusAndMinusTurnTheDisplaysWheelAtTheMiddle) {
    struct Case {
        const char* name;
        double x, y;  // relative to the bar
        int32_t buttons;
        VSTGUI::CMouseEventResult result;
        double zoom, verticalZoom;
        int32_t start;
    };
    // From zoom 100 at frame 0; the wheel turns at pixel 400 of the display.
    const Case cases[] = {
        {"+ zooms in", W - 10, 2, kLeft, VSTGUI::kMouseEventHandled, 78, 1, 8800},
        {"- zooms out", W - 10, 15, kLeft, VSTGUI::kMouseEventHandled, 100 * 1.28205, 1, 0},
        {"Ctrl and + doubles the height", W - 1, 0, kLeft | kCtrl, VSTGUI::kMouseEventHandled, 100, 2, 0},
        {"left of the buttons does nothing", W - 16, 2, kLeft, VSTGUI::kMouseEventHandled, 100, 1, 0},
        {"a right click is not taken", W - 10, 2, kRight, VSTGUI::kMouseEventNotHandled, 100, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(0.5, 0);
        while (display->getVerticalZoom() > 1)
            display->onWheel(CPoint(L, T), VSTGUI::kMouseWheelAxisY, -1, kCtrl);
        EXPECT_EQ(down(L + c.x, barTop() + c.y, c.buttons), c.result);
        up(L + c.x, barTop() + c.y, c.buttons);
        EXPECT_NEAR(display->getZoom(), c.zoom, 1e-9);
        EXPECT_DOUBLE_EQ(display->getVerticalZoom(), c.verticalZoom);
        EXPECT_EQ(display->getStartFrame(), c.start);
    }
}

class PlayHeadTest : public WaveformFixture {
protected:
    void SetUp() override {
        WaveformFixture::SetUp();
        frame->setBackgroundColor(VSTGUI::kBlackCColor);
    }
};

TEST_F(PlayHeadTest, DrawsAWhiteLineAtRoundedPositionMinusOne) {
    struct Case {
        double position;
        double column;  // L + round(W x position) - 1
    };
    const Case cases[] = {{0.5, L + 399}, {0.25, L + 199}, {0.001, L + 0}, {1.0, L + 799}, {0.0004, L - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_TRUE(playHead->setPosition(c.position));
        for (const double y : {T + 1, T + 20, T + H - 1}) {
            if (c.column >= L) {
                EXPECT_EQ(pixel(c.column, y), VSTGUI::kWhiteCColor) << y;
            }
        }
        EXPECT_EQ(pixel(c.column - 1, T + 20), VSTGUI::kBlackCColor);
        EXPECT_EQ(pixel(c.column + 1, T + 20), VSTGUI::kBlackCColor);
        EXPECT_EQ(pixel(c.column, T - 1), VSTGUI::kBlackCColor);
    }
    EXPECT_FALSE(playHead->setPosition(0.0004));  // unchanged: no redraw
    EXPECT_FALSE(window().hasDirty());
    // A tick repaints the old and the new line only, not the waveform under the whole view.
    playHead->setPosition(0.5);
    window().paintAll();
    playHead->setPosition(0.5 + 1.0 / 800);
    EXPECT_EQ(window().dirtyBounds(), CRect(L + 399, T, L + 401, T + H));
    EXPECT_EQ(pixel(L + 400, T + 20), VSTGUI::kWhiteCColor);
    EXPECT_EQ(pixel(L + 399, T + 20), VSTGUI::kBlackCColor);
    // A move that keeps the line in its pixel column is stored and repaints nothing.
    EXPECT_TRUE(playHead->setPosition(0.5 + 1.2 / 800));
    EXPECT_FALSE(window().hasDirty());
    EXPECT_DOUBLE_EQ(playHead->getPosition(), 0.5 + 1.2 / 800);
    // A position that is no number draws nothing.
    playHead->setPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(pixel(L + 399, T + 20), VSTGUI::kBlackCColor);
}

TEST_F(PlayHeadTest, ClicksPassThroughToTheHandles) {
    plugin.frames = 6400;  // 8 frames per pixel in the full view
    plugin.end = 6400;
    show(0.125, 0);  // 1 frame per pixel
    playHead->setPosition(0.5);
    EXPECT_EQ(down(L + 399, T + 50, kLeft | kShift), VSTGUI::kMouseEventHandled);
    ASSERT_FALSE(editor.listener.log.empty());
    EXPECT_EQ(editor.listener.log.front().tag, 257 + 5);
    EXPECT_FLOAT_EQ(editor.listener.log.front().value, 399.0f / 6400.0f);
}

// The sample browser's scroll bar: track 200 pixels, thumb 50.
class VScrollBarTest : public ::testing::Test {
protected:
    static constexpr double L = 20, T = 10;
    VSTGUI::ManualRunLoop runLoop;
    RecordingListener listener;
    VSTGUI::CFrame* frame = nullptr;
    VScrollBar* bar = nullptr;

    void SetUp() override {
        VSTGUI::RunLoop::setCurrent(&runLoop);
        frame = new VSTGUI::CFrame(CRect(0, 0, 60, 230));
        frame->setBackgroundColor(VSTGUI::kWhiteCColor);
        ASSERT_TRUE(frame->open());
        bar = new VScrollBar(CRect(L, T, L + 11, T + 200), &listener, 0);
        bar->setThumbRect(CRect(0, 0, 10, 50));
        frame->addView(bar);
    }
    void TearDown() override {
        frame->close();
        VSTGUI::RunLoop::setCurrent(nullptr);
    }
    VSTGUI::OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
    void placeThumb(double top) { bar->setThumbRect(CRect(0, top, 10, top + 50)); }
};

TEST_F(VScrollBarTest, WheelMovesTheThumbTenPixelsAndReports) {
    struct Case {
        double top;
        float distance;
        double newTop;
    };
    const Case cases[] = {{0, -1, 10}, {0, -0.1f, 10}, {145, -1, 150}, {150, -3, 150},
                          {5, 1, 0},   {60.7, 1, 50},  {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        placeThumb(c.top);
        listener.clear();
        EXPECT_TRUE(window().wheel(CPoint(L + 5, T + 100), c.distance));
        EXPECT_DOUBLE_EQ(bar->getThumbRect().top, c.newTop);
        EXPECT_DOUBLE_EQ(bar->getThumbRect().getHeight(), 50);
        ASSERT_EQ(listener.count(RecordingListener::Kind::ValueChanged), 1);
        EXPECT_FLOAT_EQ(listener.log.back().value, static_cast<float>(c.newTop / 150));
    }
    // A thumb as tall as the track cannot scroll.
    bar->setThumbRect(CRect(0, 0, 10, 200));
    listener.clear();
    EXPECT_FALSE(window().wheel(CPoint(L + 5, T + 100), -1));
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(VScrollBarTest, PressesBesideTheThumbJumpAndDragsFollowThePointer) {
    // Below the thumb: its top goes to the pointer, held so that it ends at the track's end.
    EXPECT_EQ(window().mouseDown(CPoint(L + 5, T + 120), VSTGUI::kLButton), VSTGUI::kMouseEventHandled);
    EXPECT_DOUBLE_EQ(bar->getThumbRect().top, 120);
    EXPECT_FLOAT_EQ(bar->getValue(), 120.0f / 150.0f);
    // The drag keeps the pointer's grip on the thumb (pressed at its top row).
    window().mouseMoved(CPoint(L + 5, T + 90));
    EXPECT_DOUBLE_EQ(bar->getThumbRect().top, 90);
    window().mouseMoved(CPoint(L + 5, T + 400));
    EXPECT_DOUBLE_EQ(bar->getThumbRect().top, 150);
    EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
    window().mouseUp(CPoint(L + 5, T + 400), VSTGUI::kLButton);
    EXPECT_EQ(listener.count(RecordingListener::Kind::ValueChanged), 3);

    listener.clear();
    placeThumb(0);
    EXPECT_EQ(window().mouseDown(CPoint(L + 5, T + 195), VSTGUI::kLButton), VSTGUI::kMouseEventHandled);
    EXPECT_DOUBLE_EQ(bar->getThumbRect().top, 150);
    window().mouseUp(CPoint(L + 5, T + 195), VSTGUI::kLButton);

    // On the thumb: nothing moves until the drag, which keeps the grab offset.
    listener.clear();
    placeThumb(0);
    EXPECT_EQ(window().mouseDown(CPoint(L + 5, T + 20), VSTGUI::kLButton), VSTGUI::kMouseEventHandled);
    EXPECT_TRUE(listener.log.empty());
    window().mouseMoved(CPoint(L + 5, T + 50));
    EXPECT_DOUBLE_EQ(bar->getThumbRect().top, 30);
    EXPECT_FLOAT_EQ(listener.log.back().value, 0.2f);
    window().mouseUp(CPoint(L + 5, T + 50), VSTGUI::kLButton);

    // Right presses and a thumb as tall as the track are not taken.
    listener.clear();
    EXPECT_EQ(window().mouseDown(CPoint(L + 5, T + 150), VSTGUI::kRButton), VSTGUI::kMouseEventNotHandled);
    window().mouseUp(CPoint(L + 5, T + 150), VSTGUI::kRButton);
    bar->setThumbRect(CRect(0, 0, 10, 200));
    EXPECT_EQ(window().mouseDown(CPoint(L + 5, T + 250), VSTGUI::kLButton), VSTGUI::kMouseEventNotHandled);
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(VScrollBarTest, SetValuePlacesTheThumbWithoutReporting) {
    const std::pair<float, double> cases[] = {{0.5f, 75}, {1.0f, 150}, {0.0f, 0}, {2.0f, 150}, {-1.0f, 0}};
    for (const auto& [value, top] : cases) {
        bar->setValue(value);
        EXPECT_DOUBLE_EQ(bar->getThumbRect().top, top) << value;
        EXPECT_DOUBLE_EQ(bar->getThumbRect().getHeight(), 50);
    }
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(VScrollBarTest, DrawsItsFrameAndARoundedThumb) {
    const CColor colour(28, 172, 245, 255);
    bar->setFrameColor(colour);
    bar->setThumbColor(colour);
    placeThumb(20);
    const auto at = [&](double x, double y) {
        window().paintAll();
        return window().pixel(static_cast<int>(x), static_cast<int>(y));
    };
    EXPECT_EQ(at(L, T + 5), colour);                    // frame, left line
    EXPECT_EQ(at(L + 5, T + 45), colour);               // thumb middle (inset by 2)
    EXPECT_EQ(at(L + 5, T + 5), VSTGUI::kWhiteCColor);  // above the thumb
    EXPECT_NE(at(L + 2, T + 22), colour);               // a rounded corner: radius 2
    // A thumb narrower than 2 pixels has square corners, never a negative radius.
    bar->setThumbWidth(1);
    EXPECT_EQ(at(L + 2, T + 22), colour);
}
