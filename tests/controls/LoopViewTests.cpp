// The sample and loop handles over the waveform display: where they stand for the engine's
// points at a zoom and start frame, what they draw, and what each press and drag reports to
// the editor (tag, value, edit brackets).
#include <vector>

#include "tests/controls/WaveformFixture.h"

using namespace skinthunder;
using namespace skinthunder::test;
using VSTGUI::CColor;
using VSTGUI::CRect;
using ListenerKind = RecordingListener::Kind;

namespace {

constexpr int32_t kLeft = VSTGUI::kLButton;
constexpr int32_t kRight = VSTGUI::kRButton;
constexpr int32_t kMiddle = VSTGUI::kMButton;
constexpr int32_t kCtrl = VSTGUI::kControl;
constexpr int32_t kShift = VSTGUI::kShift;
constexpr int32_t kAlt = VSTGUI::kAlt;

constexpr int kStrip = 5;
constexpr int kLoopStartId = 225 + kStrip;
constexpr int kLoopEndId = 241 + kStrip;
constexpr int kStartId = 257 + kStrip;
constexpr int kEndId = 273 + kStrip;

constexpr CColor kShade(22, 22, 22, 176);
constexpr CColor kPointFill(108, 100, 201, 192);
constexpr CColor kHandleFrame(132, 132, 132, 255);
constexpr CColor kBandFill(140, 140, 140, 64);
constexpr CColor kBandFrame(140, 140, 140, 255);

struct Points {
    bool loop;
    int32_t start, loopStart, loopEnd, end;
};

}  // namespace

class LoopViewTest : public WaveformFixture {
protected:
    // 6400 frames over 800 pixels: the full view is 8 frames per pixel, so the zooms and
    // positions used here are exact in the hidden parameters' single precision.
    void SetUp() override {
        WaveformFixture::SetUp();
        plugin.frames = 6400;
        plugin.peak = 0;  // no waveform under the handles' pixels
    }
    // Shows the strip with these points at `zoom` frames per pixel from `startFrame`.
    void showPoints(const Points& p, double zoom = 1, int32_t startFrame = 0) {
        plugin.loop = p.loop;
        plugin.start = p.start;
        plugin.loopStart = p.loopStart;
        plugin.loopEnd = p.loopEnd;
        plugin.end = p.end;
        show(zoom / 8, static_cast<double>(startFrame) / 6400);
        ASSERT_DOUBLE_EQ(display->getZoom(), zoom);
        ASSERT_EQ(display->getStartFrame(), startFrame);
    }
    const LoopView::Handle& handle(LoopView::HandleIndex i) const { return loopView->getHandle(i); }
    double bottomRow() const { return T + H - 10; }  // inside the bottom handles
    std::vector<RecordingListener::Entry>& reports() { return editor.listener.log; }
};

TEST_F(LoopViewTest, HandlesStandAtThePointsForTheZoomAndStartFrame) {
    struct Case {
        const char* name;
        Points points;
        double zoom;
        int32_t startFrame;
        bool shown[4];   // loop start, loop end, start, end
        double edge[4];  // left edge (loop start, start) or right edge (loop end, end); -1: not checked
    };
    const Case cases[] = {
        {"loop off at one frame per pixel",
         {false, 100, 0, 0, 700},
         1,
         0,
         {false, false, true, true},
         {-1, -1, 100, 700}},
        // 101 / 2.5 = 40.4 -> ceil 41; 701 / 2.5 = 280.4 -> round 280.
        {"loop off: start by ceil, end by round",
         {false, 101, 0, 0, 701},
         2.5,
         0,
         {false, false, true, true},
         {-1, -1, 41, 280}},
        // Loop start and loop end truncate: 201 / 2.5 = 80.4, 502 / 2.5 = 200.8; the end by ceil.
        {"loop on: loop handles truncated, end by ceil",
         {true, 101, 201, 502, 701},
         2.5,
         0,
         {true, true, true, false},
         {80, 200, 41, 281}},
        {"loop on from frame 1000",
         {true, 1101, 1201, 1502, 1701},
         2.5,
         1000,
         {true, true, true, false},
         {80, 200, 41, 281}},
        {"points before the view lie left of it",
         {false, 500, 0, 0, 4000},
         1,
         1000,
         {false, false, true, true},
         {-1, -1, -500, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPoints(c.points, c.zoom, c.startFrame);
        for (int i = 0; i < LoopView::kHandleCount; ++i) {
            const auto& h = handle(static_cast<LoopView::HandleIndex>(i));
            EXPECT_EQ(h.shown, c.shown[i]) << i;
            if (c.edge[i] != -1) {
                const bool leftEdge = i == LoopView::kLoopStart || i == LoopView::kStart;
                EXPECT_DOUBLE_EQ(leftEdge ? h.rect.left : h.rect.right, c.edge[i]) << i;
            }
            EXPECT_DOUBLE_EQ(h.rect.getWidth(), 12) << i;
            EXPECT_DOUBLE_EQ(h.rect.getHeight(), 20) << i;
            EXPECT_DOUBLE_EQ(h.rect.top, i < 2 ? 0 : H - 20) << i;
        }
    }
}

TEST_F(LoopViewTest, NoSampleOrNoZoomHidesEveryHandle) {
    struct Case {
        const char* name;
        bool hasSample, loop;
        double zoom;
    };
    const Case cases[] = {{"no sample", false, false, 1},
                          {"no sample, loop flag set", false, true, 1},
                          {"zoom 0, loop off", true, false, 0},
                          {"zoom 0, loop on", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPoints({false, 100, 0, 0, 700});  // every bottom handle shown first
        plugin.hasSample = c.hasSample;
        plugin.loop = c.loop;
        show(c.zoom / 8, 0);
        for (int i = 0; i < LoopView::kHandleCount; ++i)
            EXPECT_FALSE(handle(static_cast<LoopView::HandleIndex>(i)).shown) << i;
        plugin.hasSample = true;
    }
}

TEST_F(LoopViewTest, DrawsHandlesAndShadesOutsideThePlayedRegion) {
    showPoints({false, 100, 0, 0, 700});
    // Outside start..end: the shade over the background; inside: nothing.
    EXPECT_TRUE(near(pixel(L + 50, T + 50), over(kShade, kBackground))) << str(pixel(L + 50, T + 50));
    EXPECT_TRUE(near(pixel(L + 750, T + 50), over(kShade, kBackground))) << str(pixel(L + 750, T + 50));
    EXPECT_EQ(pixel(L + 400, T + 50), kBackground);
    EXPECT_EQ(pixel(L + 101, T + 50), kBackground);
    EXPECT_EQ(pixel(L + 698, T + 50), kBackground);
    // The start handle at the bottom from pixel 100: its frame, its fill, and its line up to
    // the top; the end handle's line runs on its last column, 699.
    EXPECT_EQ(pixel(L + 100, bottomRow()), kHandleFrame);
    EXPECT_TRUE(near(pixel(L + 102, T + H - 18), over(kPointFill, kBackground))) << str(pixel(L + 102, T + H - 18));
    EXPECT_EQ(pixel(L + 100, T + 50), kHandleFrame);
    EXPECT_EQ(pixel(L + 699, T + 50), kHandleFrame);
    EXPECT_TRUE(near(pixel(L + 697, T + H - 18), over(kPointFill, kBackground)));

    // Loop on: a band along the top between the loop handles, no shade.
    showPoints({true, 100, 200, 500, 700});
    EXPECT_TRUE(near(pixel(L + 300, T + 5), over(kBandFill, kBackground))) << str(pixel(L + 300, T + 5));
    EXPECT_EQ(pixel(L + 300, T), kBandFrame);
    EXPECT_EQ(pixel(L + 300, T + 12), kBackground);
    EXPECT_EQ(pixel(L + 50, T + 50), kBackground);
    EXPECT_EQ(pixel(L + 750, T + 50), kBackground);
    // The loop handles' lines run from under the handles down to the bottom.
    EXPECT_EQ(pixel(L + 200, T + 60), kHandleFrame);
    EXPECT_EQ(pixel(L + 499, T + 60), kHandleFrame);
    // The end handle is hidden.
    EXPECT_EQ(pixel(L + 697, T + H - 18), kBackground);
}

TEST_F(LoopViewTest, PlacingPressesReportThePointThenOpenAnEditTheReleaseCloses) {
    struct Case {
        const char* name;
        int32_t buttons;
        double p;  // pixels from the view's left edge
        double zoom;
        int32_t startFrame;
        int tag;  // 0: not handled
        int32_t frame;
        LoopView::HandleIndex moved;
        double edge;  // the moved handle's marking edge
    };
    // Loop on at one frame per pixel: loop start 200, loop end 500, start 100, end 700.
    const Case cases[] = {
        {"Ctrl+left places the loop start", kLeft | kCtrl, 300, 1, 0, kLoopStartId, 300, LoopView::kLoopStart, 300},
        {"Ctrl+right places the loop end", kRight | kCtrl, 450, 1, 0, kLoopEndId, 450, LoopView::kLoopEnd, 450},
        {"Shift+left places the start", kLeft | kShift, 50, 1, 0, kStartId, 50, LoopView::kStart, 50},
        {"Shift+left past the end is not refused", kLeft | kShift, 750, 1, 0, kStartId, 750, LoopView::kStart, 750},
        {"Shift+right places the end", kRight | kShift, 650, 1, 0, kEndId, 650, LoopView::kEnd, 650},
        // 301 x 2.5 = 752.5: a left edge truncates, a right edge rounds up; plus frame 1000.
        {"left edges truncate at zoom 2.5", kLeft | kShift, 301, 2.5, 1000, kStartId, 1752, LoopView::kStart, 301},
        {"right edges round up at zoom 2.5", kRight | kShift, 301, 2.5, 1000, kEndId, 1753, LoopView::kEnd, 301},
        {"Ctrl+right left of the loop start", kRight | kCtrl, 150, 1, 0, 0, 0, LoopView::kLoopEnd, 500},
        {"Ctrl+left at the loop end's right edge", kLeft | kCtrl, 500, 1, 0, 0, 0, LoopView::kLoopStart, 200},
        {"Shift+right at the start's left edge", kRight | kShift, 100, 1, 0, 0, 0, LoopView::kEnd, 700},
        {"Ctrl with the middle button", kMiddle | kCtrl, 300, 1, 0, 0, 0, LoopView::kLoopStart, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t base = static_cast<int32_t>(c.zoom == 1 ? 0 : c.startFrame);
        showPoints({true, base + 100, base + 200, base + 500, base + 700}, c.zoom, c.startFrame);
        if (c.zoom != 1) {  // the points land on other pixels at zoom 2.5; the table's p avoids them
            ASSERT_LT(handle(LoopView::kStart).rect.left, c.p);
        }
        window().paintAll();
        const auto result = down(L + c.p, T + 50, c.buttons);
        const bool leftEdge = c.moved == LoopView::kLoopStart || c.moved == LoopView::kStart;
        const auto& h = handle(c.moved);
        EXPECT_DOUBLE_EQ(leftEdge ? h.rect.left : h.rect.right, c.edge);
        if (c.tag == 0) {
            EXPECT_EQ(result, VSTGUI::kMouseEventNotHandled);
            EXPECT_TRUE(reports().empty());
            up(L + c.p, T + 50, c.buttons);
            continue;
        }
        EXPECT_EQ(result, VSTGUI::kMouseEventHandled);
        ASSERT_EQ(reports().size(), 2u);
        EXPECT_EQ(reports()[0].kind, ListenerKind::ValueChanged);
        EXPECT_EQ(reports()[0].tag, c.tag);
        EXPECT_FLOAT_EQ(reports()[0].value, static_cast<float>(c.frame) / 6400.0f);
        EXPECT_EQ(reports()[1].kind, ListenerKind::BeginEdit);
        EXPECT_EQ(reports()[1].tag, c.tag);
        EXPECT_TRUE(h.dragged);
        // The status bar is redrawn after a report.
        EXPECT_GE(window().dirtyBounds().bottom, statusBar->getViewSize().bottom);
        up(L + c.p, T + 50, c.buttons);
        ASSERT_EQ(reports().size(), 3u);
        EXPECT_EQ(reports()[2].kind, ListenerKind::EndEdit);
        EXPECT_EQ(reports()[2].tag, c.tag);
        EXPECT_FALSE(h.dragged);
    }
}

TEST_F(LoopViewTest, OtherLeftPressesGrabTheHandlesUnderThePointerWithoutReporting) {
    showPoints({true, 100, 200, 500, 700});
    for (const int32_t buttons : {kLeft, kLeft | kCtrl | kShift, kLeft | kAlt, kLeft | 0x400}) {
        SCOPED_TRACE(buttons);
        EXPECT_EQ(down(L + 205, T + 10, buttons), VSTGUI::kMouseEventHandled);
        EXPECT_TRUE(handle(LoopView::kLoopStart).dragged);
        EXPECT_EQ(handle(LoopView::kLoopStart).grab, 5);
        EXPECT_FALSE(handle(LoopView::kLoopEnd).dragged);
        up(L + 205, T + 10, kLeft);
        EXPECT_FALSE(handle(LoopView::kLoopStart).dragged);
    }
    // A press on no handle is still taken; a right press without Ctrl or Shift is not.
    EXPECT_EQ(down(L + 400, T + 50, kLeft), VSTGUI::kMouseEventHandled);
    up(L + 400, T + 50, kLeft);
    EXPECT_EQ(down(L + 400, T + 50, kRight), VSTGUI::kMouseEventNotHandled);
    up(L + 400, T + 50, kRight);
    EXPECT_TRUE(reports().empty());
}

TEST_F(LoopViewTest, DraggingReportsEachMoveInItsOwnEditAndKeepsTheOrderOfThePoints) {
    showPoints({false, 100, 0, 0, 700});
    struct Move {
        double x;     // pointer, pixels from the view's left edge
        double edge;  // expected marking edge
    };
    {
        SCOPED_TRACE("the start handle, grabbed 5 pixels into it");
        down(L + 105, bottomRow(), kLeft);
        // Right: stops at the end handle's right edge - 1; left: at 0.
        const Move moves[] = {{305, 300}, {900, 699}, {2, 0}, {155, 150}};
        for (const Move& m : moves) {
            reports().clear();
            move(L + m.x, bottomRow());
            EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, m.edge) << m.x;
            ASSERT_EQ(reports().size(), 3u);
            EXPECT_EQ(reports()[0].kind, ListenerKind::BeginEdit);
            EXPECT_EQ(reports()[1].kind, ListenerKind::ValueChanged);
            EXPECT_EQ(reports()[2].kind, ListenerKind::EndEdit);
            for (const auto& r : reports())
                EXPECT_EQ(r.tag, kStartId);
            EXPECT_FLOAT_EQ(reports()[1].value, static_cast<float>(m.edge) / 6400.0f);
        }
        up(L + 155, bottomRow(), kLeft);
    }
    {
        SCOPED_TRACE("the end handle, grabbed 7 pixels into it");
        down(L + 695, bottomRow(), kLeft);
        // Left: its right edge stops one pixel right of the start's left edge (150 + 1);
        // right: at the view's right edge.
        const Move moves[] = {{400, 405}, {0, 151}, {2000, 800}};
        for (const Move& m : moves) {
            reports().clear();
            move(L + m.x, bottomRow());
            EXPECT_DOUBLE_EQ(handle(LoopView::kEnd).rect.right, m.edge) << m.x;
            ASSERT_EQ(reports().size(), 3u);
            EXPECT_EQ(reports()[1].tag, kEndId);
            EXPECT_FLOAT_EQ(reports()[1].value, static_cast<float>(m.edge) / 6400.0f);
        }
        up(L + 2000, bottomRow(), kLeft);
    }
    {
        SCOPED_TRACE("overlapping loop handles move together");
        showPoints({true, 100, 200, 205, 700});  // loop start 200..212, loop end 193..205
        reports().clear();
        down(L + 203, T + 10, kLeft);
        move(L + 153, T + 10);
        EXPECT_DOUBLE_EQ(handle(LoopView::kLoopStart).rect.left, 150);
        EXPECT_DOUBLE_EQ(handle(LoopView::kLoopEnd).rect.right, 155);
        std::vector<int> tags;
        for (const auto& r : reports())
            if (r.kind == ListenerKind::ValueChanged)
                tags.push_back(r.tag);
        EXPECT_EQ(tags, (std::vector<int>{kLoopStartId, kLoopEndId}));
        // To the right the loop start moves first and stops against the loop end's old
        // right edge - 1 (154); the loop end then follows the pointer.
        move(L + 253, T + 10);
        EXPECT_DOUBLE_EQ(handle(LoopView::kLoopStart).rect.left, 154);
        EXPECT_DOUBLE_EQ(handle(LoopView::kLoopEnd).rect.right, 255);
        up(L + 253, T + 10, kLeft);
    }
}

TEST_F(LoopViewTest, AtFourPixelsPerFrameDraggedHandlesSnapToFrameBoundaries) {
    // 800 frames over 800 pixels: full view 1 frame per pixel; a quarter of it gives zoom
    // 0.25, four pixels per frame. Start 10 -> pixel 40, end 150 -> pixel 600.
    plugin.frames = 800;
    plugin.start = 10;
    plugin.end = 150;
    show(0.25, 0);
    ASSERT_DOUBLE_EQ(display->getZoom(), 0.25);
    ASSERT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 40);

    down(L + 42, bottomRow(), kLeft);  // grabbed 2 pixels into the start handle
    const std::pair<double, double> startMoves[] = {{57, 52}, {58, 56}, {61, 56}, {62, 60}, {45, 40}, {3, 0}};
    for (const auto& [x, left] : startMoves) {
        reports().clear();
        move(L + x, bottomRow());
        EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, left) << x;
        EXPECT_FLOAT_EQ(reports().at(1).value, static_cast<float>(left / 4) / 800.0f) << x;
    }
    up(L + 3, bottomRow(), kLeft);

    down(L + 595, bottomRow(), kLeft);  // grabbed 7 pixels into the end handle (588..600)
    const std::pair<double, double> endMoves[] = {{500, 504}, {502, 504}, {503, 508}, {710, 712}};
    for (const auto& [x, right] : endMoves) {
        reports().clear();
        move(L + x, bottomRow());
        EXPECT_DOUBLE_EQ(handle(LoopView::kEnd).rect.right, right) << x;
        EXPECT_FLOAT_EQ(reports().at(1).value, static_cast<float>(right / 4) / 800.0f) << x;
    }
    up(L + 710, bottomRow(), kLeft);
}

TEST_F(LoopViewTest, WhileAHandleIsDraggedTheEnginesEchoDoesNotMoveTheHandles) {
    showPoints({false, 100, 0, 0, 700});
    down(L + 105, bottomRow(), kLeft);
    move(L + 305, bottomRow());
    ASSERT_TRUE(loopView->isDragActive());
    // The echo of the edit, and a later refresh.
    block().start = 299;
    loopView->updateHandles();
    display->showStrip(kStrip);
    EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 300);
    up(L + 305, bottomRow(), kLeft);
    EXPECT_FALSE(loopView->isDragActive());
    plugin.start = 299;
    display->showStrip(kStrip);
    EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 299);
}

TEST_F(LoopViewTest, AfterDraggingTheEndAShiftClickMovesOnlyTheStartWhichFollowsThePointer) {
    showPoints({false, 100, 0, 0, 700});
    down(L + 695, bottomRow(), kLeft);
    move(L + 600, bottomRow());
    up(L + 600, bottomRow(), kLeft);
    const double endRight = handle(LoopView::kEnd).rect.right;
    reports().clear();

    down(L + 300, T + 50, kLeft | kShift);
    move(L + 350, T + 50);  // still held: the placed start handle follows, still under the pointer
    up(L + 350, T + 50, kLeft);
    EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 350);
    EXPECT_DOUBLE_EQ(handle(LoopView::kEnd).rect.right, endRight);
    // One edit around the whole gesture: the move's own bracket nests inside it.
    std::vector<ListenerKind> kinds;
    for (const auto& r : reports()) {
        kinds.push_back(r.kind);
        EXPECT_EQ(r.tag, kStartId);
    }
    EXPECT_EQ(kinds, (std::vector<ListenerKind>{ListenerKind::ValueChanged, ListenerKind::BeginEdit,
                                                ListenerKind::ValueChanged, ListenerKind::EndEdit}));
}

TEST_F(LoopViewTest, WithoutASampleHandlesMoveButNothingIsReported) {
    struct Case {
        const char* name;
        bool hasSample;
        int32_t frames;
    };
    // The second block claims a sample but no frames: no point can be a fraction of it.
    const Case cases[] = {{"no sample", false, 6400}, {"a sample of 0 frames", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPoints({false, 100, 0, 0, 700});
        block().hasSample = c.hasSample;
        block().frames = c.frames;
        down(L + 300, T + 50, kLeft | kShift);
        EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 300);
        move(L + 320, T + 50);
        EXPECT_DOUBLE_EQ(handle(LoopView::kStart).rect.left, 320);
        up(L + 320, T + 50, kLeft);
        EXPECT_TRUE(reports().empty());
    }
}
