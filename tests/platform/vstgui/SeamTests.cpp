// The binding seam: value types, colour text, UTF-8 steps, the kit's run loop registry, the
// manual clock, and the offscreen platform frame's dirty-region painting.
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "platform/vstgui/UTF8.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace VSTGUI;

// pointInside keeps the left and top edges and drops the right and bottom ones. For r spanning x
// 10..30 and y 20..40, (10, 20) and (29.999, 39.999) are inside, while (30, 25) and (15, 40) are
// outside.
TEST(CRectTest, HitTestIsHalfOpen) {
    const CRect r(10, 20, 30, 40);
    struct Case {
        CPoint p;
        bool inside;
    };
    // Each edge is probed from both sides, with the outside points only a thousandth away, so an
    // inclusive right or bottom edge would fail here.
    const Case cases[] = {{{10, 20}, true},  {{29.999, 39.999}, true}, {{30, 25}, false},
                          {{15, 40}, false}, {{9.999, 25}, false},     {{15, 19.999}, false}};
    // The streamed coordinates name the failing point, since the cases carry no labels.
    for (const Case& c : cases)
        EXPECT_EQ(r.pointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

// A zero width, a zero height and an inverted rectangle (right and bottom below left and top) all
// count as empty. None of them holds a point or overlaps even a box that encloses them.
TEST(CRectTest, EmptyAndNegativeRectanglesHoldNothing) {
    for (const CRect& r : {CRect(5, 5, 5, 10), CRect(5, 5, 10, 5), CRect(10, 10, 0, 0)}) {
        EXPECT_TRUE(r.isEmpty());
        EXPECT_FALSE(r.pointInside({5, 5}));
        EXPECT_FALSE(r.rectOverlap(CRect(0, 0, 100, 100)));
    }
    // unite ignores an inverted argument, so the receiver keeps its own bounds instead of
    // stretching towards the other corner.
    CRect united(0, 0, 10, 10);
    united.unite(CRect(50, 50, 40, 40));  // negative: adds nothing
    EXPECT_EQ(united, CRect(0, 0, 10, 10));
    // Bounding by a rectangle that does not meet the receiver leaves an empty result rather than
    // an inverted one.
    CRect bounded(0, 0, 10, 10);
    bounded.bound(CRect(20, 20, 30, 30));
    EXPECT_TRUE(bounded.isEmpty());
}

// fromString accepts only '#' followed by exactly eight hex digits, in either case, read as
// RRGGBBAA, so 1C, AC, F5 and FF give 28, 172, 245 and 255. toString writes the digits back in
// lowercase.
TEST(CColorTest, TextRoundTripAndRefusal) {
    CColor c;
    ASSERT_TRUE(CColor::fromString("#1CACF5FF", c));
    EXPECT_EQ(c, CColor(28, 172, 245, 255));
    EXPECT_EQ(c.toString(), "#1cacf5ff");
    ASSERT_TRUE(CColor::fromString("#0a0B0c0D", c));
    EXPECT_EQ(c, CColor(10, 11, 12, 13));

    // Each refused text leaves the colour untouched, even when a prefix would parse.
    const char* refused[] = {"",          "#",         "#1CACF5F",   "#1CACF5FF0", "1CACF5FFF", "#1CACF5FG",
                             "#G1CACF5F", "# 1CACF5F", "#1cacf5f\n", "#+1acf5ff",  "#-1acf5ff"};
    for (const char* text : refused) {
        // A non-default starting colour shows that a refused text writes nothing into the
        // out-parameter. This holds for seven or nine digits, a missing '#', a non-hex digit, a
        // space, a trailing newline and a leading sign.
        CColor kept(1, 2, 3, 4);
        EXPECT_FALSE(CColor::fromString(text, kept)) << text;
        EXPECT_EQ(kept, CColor(1, 2, 3, 4)) << text;
    }
    // The transparent constant is white with zero alpha, not all-zero black.
    EXPECT_EQ(kTransparentCColor, CColor(255, 255, 255, 0));
}

// The text holds sequences of 1, 2, 3 and 4 bytes plus a final 'z', so it is 11 bytes long. next
// steps to the start of the following code point and yields 0, 1, 3, 6, 10, and previous retraces
// the same starts in reverse.
TEST(UTF8Test, StepsByCodePointAndReplacesIllFormedBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5z";  // a é € 🎵 z
    std::vector<size_t> forward;
    // The walk ends once next reaches text.size(), so 11 is never recorded.
    for (size_t pos = 0; pos < text.size(); pos = UTF8::next(text, pos))
        forward.push_back(pos);
    EXPECT_EQ(forward, (std::vector<size_t>{0, 1, 3, 6, 10}));
    std::vector<size_t> backward;
    // The walk starts at the end and records each start previous steps back to, down to 0.
    for (size_t pos = text.size(); pos > 0;)
        backward.push_back(pos = UTF8::previous(text, pos));
    EXPECT_EQ(backward, (std::vector<size_t>{10, 6, 3, 1, 0}));

    // These three bytes are U+FFFD encoded as UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    // In these cases sanitize gives each byte of a rejected sequence its own U+FFFD, so an
    // overlong pair gives two, a surrogate three and a code point above U+10FFFF four. A
    // well-formed U+FFFD passes through unchanged.
    const Case cases[] = {
        {"", ""},
        {"\x80", replacement},                                                        // stray continuation
        {"a\xC3", "a" + replacement},                                                 // truncated
        {"\xC0\xAF", replacement + replacement},                                      // overlong
        {"\xED\xA0\x80", replacement + replacement + replacement},                    // surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // > U+10FFFF
        {replacement, replacement},                                                   // a real U+FFFD stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8::sanitize(c.in), c.out);
    std::string encoded;
    // append encodes each code point in 1 to 4 bytes, reproducing the bytes of the text above
    // without its final 'z'.
    for (char32_t cp : {U'a', U'\u00e9', U'\u20ac', U'\U0001F3B5'})
        UTF8::append(encoded, cp);
    EXPECT_EQ(encoded, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
}

namespace {

// Records the clock's time at each tick, or 0 when no clock is set, and can remove itself while
// its own callback runs.
struct CountingTimer : IRunLoopTimerHandler {
    std::vector<uint64_t> ticks;
    ManualRunLoop* clock = nullptr;
    bool stopSelf = false;
    void onRunLoopTimer() override {
        ticks.push_back(clock ? clock->now() : 0);
        // The removal happens inside the run loop's dispatch, so the loop must allow a timer to
        // unregister itself mid-tick.
        if (stopSelf)
            RunLoop::removeTimer(this);
    }
};

// Installs a run loop for one test and takes it away again.
struct CurrentRunLoop {
    // RunLoop::setCurrent is static, so it sets state shared by every test. The destructor clears
    // it again so no later test sees a loop that has gone out of scope.
    explicit CurrentRunLoop(IPlatformRunLoop* loop) { RunLoop::setCurrent(loop); }
    ~CurrentRunLoop() { RunLoop::setCurrent(nullptr); }
};

}  // namespace

// Advancing 99 ms reaches neither deadline. The jump of 451 ms to 550 then replays every due
// deadline in time order, and now() reports each deadline rather than 550. So the fast timer logs
// 100 to 500 and the slow one logs 250 and 500.
TEST(RunLoopTest, FakeClockFiresEachDueTickInOrder) {
    ManualRunLoop loop;
    CurrentRunLoop current(&loop);
    CountingTimer fast, slow;
    fast.clock = slow.clock = &loop;
    RunLoop::addTimer(&fast, 100);
    RunLoop::addTimer(&slow, 250);
    loop.advance(99);
    EXPECT_TRUE(fast.ticks.empty());
    loop.advance(451);  // to 550
    EXPECT_EQ(fast.ticks, (std::vector<uint64_t>{100, 200, 300, 400, 500}));
    EXPECT_EQ(slow.ticks, (std::vector<uint64_t>{250, 500}));
    // After both removals, another second of time fires nothing and the loop holds no timers.
    RunLoop::removeTimer(&fast);
    RunLoop::removeTimer(&slow);
    loop.advance(1000);
    EXPECT_EQ(fast.ticks.size(), 5u);
    EXPECT_EQ(loop.timerCount(), 0u);
}

// A timer added while no loop is current is still known to RunLoop. setCurrent registers it on the
// new loop, and switching loops moves it. Clearing the current loop parks it: it is on no loop,
// yet hasTimer is still true.
TEST(RunLoopTest, TimerAddedBeforeAnyRunLoopStartsWhenOneIsSetAndMovesBetweenLoops) {
    CountingTimer timer;
    RunLoop::addTimer(&timer, 10);
    EXPECT_TRUE(RunLoop::hasTimer(&timer));
    ManualRunLoop first, second;
    {
        CurrentRunLoop current(&first);
        EXPECT_EQ(first.timerCount(), 1u);
        // With a 10 ms interval, 30 ms gives ticks at 10, 20 and 30.
        first.advance(30);
        EXPECT_EQ(timer.ticks.size(), 3u);
        RunLoop::setCurrent(&second);
        EXPECT_EQ(first.timerCount(), 0u);
        EXPECT_EQ(second.timerCount(), 1u);
        // Once the timer has moved, time on the first loop no longer reaches it.
        first.advance(100);
        EXPECT_EQ(timer.ticks.size(), 3u);
        // The second loop has its own clock, and its first 10 ms yields exactly one tick.
        second.advance(10);
        EXPECT_EQ(timer.ticks.size(), 4u);
    }
    EXPECT_EQ(second.timerCount(), 0u);  // parked, still wanted
    EXPECT_TRUE(RunLoop::hasTimer(&timer));
    RunLoop::removeTimer(&timer);
    EXPECT_FALSE(RunLoop::hasTimer(&timer));
}

// The timer removes itself on its first tick at 10 ms, so the remaining 90 ms add nothing.
TEST(RunLoopTest, TimerStoppedFromItsOwnCallbackFiresOnce) {
    ManualRunLoop loop;
    CurrentRunLoop current(&loop);
    CountingTimer timer;
    timer.clock = &loop;
    timer.stopSelf = true;
    RunLoop::addTimer(&timer, 10);
    loop.advance(100);
    EXPECT_EQ(timer.ticks, (std::vector<uint64_t>{10}));
    EXPECT_FALSE(RunLoop::hasTimer(&timer));
}

// registerTimer is called on the loop directly, with no current loop. A 60 s jump fires the 100 ms
// timer once instead of 600 times, and the next tick comes 100 ms after that catch-up.
TEST(RunLoopTest, LongIdleGapFiresOnceInsteadOfTheBacklog) {
    ManualRunLoop loop;
    CountingTimer timer;
    timer.clock = &loop;
    loop.registerTimer(&timer, 100);
    loop.advance(60'000);  // a minute with no idle call
    EXPECT_EQ(timer.ticks.size(), 1u);
    loop.advance(100);
    EXPECT_EQ(timer.ticks.size(), 2u);
    loop.unregisterTimer(&timer);
}

// pollFds(timeout) reports 0 when no watched descriptor is readable and 1 once the pipe holds
// data. After removeFdHandler, the pending "x" is no longer delivered.
TEST(RunLoopTest, ReadableDescriptorReachesItsHandlerUntilRemoved) {
    ManualRunLoop loop;
    CurrentRunLoop current(&loop);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct Reader : IRunLoopFdHandler {
        std::string got;
        // Reads at most 16 bytes per call and appends only a positive count, so end of file or an
        // error adds nothing.
        void onRunLoopFdReadable(int fd) override {
            char buffer[16];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
        }
    } reader;
    RunLoop::addFdHandler(&reader, fds[0]);
    // A timeout of 0 only checks for readiness and does not wait.
    EXPECT_EQ(loop.pollFds(0), 0);
    ASSERT_EQ(write(fds[1], "hi", 2), 2);
    EXPECT_EQ(loop.pollFds(100), 1);
    EXPECT_EQ(reader.got, "hi");
    RunLoop::removeFdHandler(&reader);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.pollFds(0), 0);
    EXPECT_EQ(reader.got, "hi");
    close(fds[0]);
    close(fds[1]);
}

namespace {

// Paints each dirty rectangle in one colour and records what it was asked to paint.
struct RecordingCallback : IPlatformFrameCallback {
    std::vector<CRect> painted;
    std::vector<std::string> events;
    // Each dirty rectangle passed in is recorded. Filling the whole context red then shows,
    // through pixel reads, the area the frame clipped the painting to.
    void platformDrawRect(cairo_t* cr, const CRect& dirty) override {
        painted.push_back(dirty);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);  // the binding's clip keeps this inside the dirty area
    }
    CMouseEventResult platformOnMouseDown(const CPoint& p, const CButtonState& b) override {
        // Each event logs the x coordinate and the button state as an integer, so tests can
        // compare exactly which buttons were held.
        events.push_back("down " + std::to_string(int(p.x)) + " " + std::to_string(int(b)));
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseUp(const CPoint& p, const CButtonState& b) override {
        events.push_back("up " + std::to_string(int(p.x)) + " " + std::to_string(int(b)));
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseMoved(const CPoint& p, const CButtonState& b) override {
        events.push_back("move " + std::to_string(int(p.x)) + " " + std::to_string(int(b)));
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseExited(const CPoint&, const CButtonState&) override {
        events.push_back("exit");
        return kMouseEventHandled;
    }
    // The wheel, key-up, focus, drag and scale callbacks are inert stubs: the wheel and drop
    // report not handled, and drags are refused.
    bool platformOnMouseWheel(const CPoint&, CMouseWheelAxis, float, const CButtonState&) override { return false; }
    bool platformOnKeyDown(const VstKeyCode& k) override {
        events.push_back("key " + std::to_string(k.character));
        return true;
    }
    bool platformOnKeyUp(const VstKeyCode&) override { return true; }
    void platformOnFocusChanged(bool) override {}
    DragOperation platformOnDragEnter(const DragEventData&) override { return DragOperation::None; }
    DragOperation platformOnDragMove(const DragEventData&) override { return DragOperation::None; }
    void platformOnDragLeave(const DragEventData&) override {}
    bool platformOnDrop(const DragEventData&) override { return false; }
    void platformScaleFactorChanged(double) override {}
};

}  // namespace

// Twenty 4 x 4 squares on a 5 by 4 grid, 40 px apart across and 30 px down, are painted as 20
// separate calls of area 16. Two 40 x 40 boxes overlapping by 20 x 20 cover 1600 + 1600 - 400 =
// 2800 of their 3600-pixel bounding box, and are painted as one call with that box.
TEST(OffscreenPlatformFrameTest, PaintsSmallRectanglesFarApartAsThemselvesAndNearlyFullBoxesWhole) {
    RecordingCallback callback;
    OffscreenPlatformFrame frame(&callback, {200, 120});
    for (int k = 0; k < 20; ++k)
        frame.invalidRect(CRect(5 + 40 * (k % 5), 5 + 30 * (k / 5), 9 + 40 * (k % 5), 9 + 30 * (k / 5)));
    // paintDirty returns the number of platformDrawRect calls it made.
    EXPECT_EQ(frame.paintDirty(), 20);
    for (const CRect& r : callback.painted)
        EXPECT_EQ(r.getWidth() * r.getHeight(), 16);

    callback.painted.clear();
    frame.invalidRect(CRect(0, 0, 40, 40));
    frame.invalidRect(CRect(20, 20, 60, 60));  // overlapping: 2800 of the box's 3600 pixels
    EXPECT_EQ(frame.paintDirty(), 1);
    ASSERT_EQ(callback.painted.size(), 1u);
    EXPECT_EQ(callback.painted[0], CRect(0, 0, 60, 60));
}

TEST(OffscreenPlatformFrameTest, PaintsOnlyWhatWasInvalidated) {
    RecordingCallback callback;
    OffscreenPlatformFrame frame(&callback, {40, 30});
    EXPECT_EQ(frame.paintDirty(), 0);  // nothing dirty: nothing drawn
    EXPECT_TRUE(callback.painted.empty());

    // The left edge 10.5 widens down to 10, giving (10, 5)-(20, 10).
    frame.invalidRect(CRect(10.5, 5, 20, 10));  // fractional edges widen to whole pixels
    frame.invalidRect(CRect(30, 30, 20, 20));   // negative: ignored
    // Clipping to the 40 x 30 surface leaves (35, 25)-(40, 30).
    frame.invalidRect(CRect(35, 25, 60, 60));   // clipped to the surface
    EXPECT_EQ(frame.dirtyBounds(), CRect(10, 5, 40, 30));
    // The two areas cover 50 + 25 of their 750-pixel bounding box, so they stay two separate
    // paints.
    EXPECT_EQ(frame.paintDirty(), 2);
    EXPECT_FALSE(frame.hasDirty());
    // Pixels that were never painted keep transparent black.
    EXPECT_EQ(frame.pixel(10, 5), CColor(255, 0, 0, 255));
    EXPECT_EQ(frame.pixel(19, 9), CColor(255, 0, 0, 255));
    EXPECT_EQ(frame.pixel(20, 9), CColor(0, 0, 0, 0));  // right edge is exclusive
    EXPECT_EQ(frame.pixel(9, 5), CColor(0, 0, 0, 0));
    EXPECT_EQ(frame.pixel(39, 29), CColor(255, 0, 0, 255));
    EXPECT_EQ(frame.pixel(40, 0), CColor(0, 0, 0, 0));  // outside the surface
}

// mouseDown passes both the button and the modifier. The move while pressed reports only the held
// button, mouseUp reports the released button, and the next move reports none. typeText delivers é
// as its code point 233.
TEST(OffscreenPlatformFrameTest, InputHelpersKeepHeldButtonsLikeAWindowSystem) {
    RecordingCallback callback;
    OffscreenPlatformFrame frame(&callback, {40, 30});
    frame.mouseDown({5, 5}, kLButton | kShift);
    frame.mouseMoved({6, 5});
    frame.mouseUp({7, 5}, kLButton);
    frame.mouseMoved({8, 5});
    frame.typeText("\xC3\xA9");
    const std::vector<std::string> expected = {"down 5 18", "move 6 2", "up 7 2", "move 8 0", "key 233"};
    EXPECT_EQ(callback.events, expected);
    // setSize raises each dimension to at least 1.
    frame.setSize({0, -5});  // raised to 1 x 1
    EXPECT_EQ(frame.getSize(), CPoint(1, 1));
}
