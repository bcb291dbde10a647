/*
 * Implements the test harness: RecordingCallback appends each event the frame binding delivers to
 * `events`, paints dirty rectangles in `colour` and answers with its configurable fields, while
 * X11Harness opens its own X connection, creates and maps a parent window and installs `loop_` as
 * the current run loop. pump advances the manual loop's clock by real elapsed time while waiting
 * on the loop's file descriptors. Every input step, screenshot and wait goes through pump, so the
 * binding gets to process what the X server sent. The destructor uninstalls the loop and drops the
 * input before it closes the display.
 */
#include "tests/platform/vstgui/x11/X11Harness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace skinthunder::test {

using namespace VSTGUI;

// Copies out the events of one kind in arrival order, or an empty vector when none match; unlike
// clear, it leaves `events` as it was.
std::vector<FrameEvent> RecordingCallback::take(FrameEvent::Kind kind) const {
    std::vector<FrameEvent> result;
    for (const FrameEvent& event : events) {
        if (event.kind == kind)
            result.push_back(event);
    }
    return result;
}

// Records the dirty rectangle before painting, so a test can check both what was asked for and,
// through a screenshot, what reached the window.
void RecordingCallback::platformDrawRect(cairo_t* context, const CRect& dirty) {
    drawn.push_back(dirty);
    // Splits 0xRRGGBB into channels in 0..1; the default 0x336699 gives 0x33/255 = 0.2, 0x66/255 =
    // 0.4 and 0x99/255 = 0.6.
    cairo_set_source_rgb(context, ((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                         (colour & 0xff) / 255.0);
    cairo_rectangle(context, dirty.left, dirty.top, dirty.getWidth(), dirty.getHeight());
    cairo_fill(context);
}

// Shared by the four button and motion handlers, which pass their CButtonState here as its int32_t
// bits.
void RecordingCallback::record(FrameEvent::Kind kind, const CPoint& where, int32_t buttons) {
    FrameEvent event(kind, where);
    event.buttons = buttons;
    events.push_back(event);
}

CMouseEventResult RecordingCallback::platformOnMouseDown(const CPoint& where, const CButtonState& buttons) {
    record(FrameEvent::Down, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult RecordingCallback::platformOnMouseUp(const CPoint& where, const CButtonState& buttons) {
    record(FrameEvent::Up, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult RecordingCallback::platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) {
    record(FrameEvent::Moved, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult RecordingCallback::platformOnMouseExited(const CPoint& where, const CButtonState& buttons) {
    record(FrameEvent::Exited, where, buttons);
    return kMouseEventHandled;
}

// Also keeps the axis and distance so tests can check wheel translation, and returns true to claim
// the event.
bool RecordingCallback::platformOnMouseWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                                             const CButtonState& buttons) {
    FrameEvent event(FrameEvent::Wheel, where);
    event.buttons = buttons;
    event.axis = axis;
    event.distance = distance;
    events.push_back(event);
    return true;
}

// Returns keysHandled, so a test can make the frame decline keys and see what the binding does
// then.
bool RecordingCallback::platformOnKeyDown(const VstKeyCode& key) {
    FrameEvent event(FrameEvent::KeyDown);
    event.key = key;
    events.push_back(event);
    return keysHandled;
}

bool RecordingCallback::platformOnKeyUp(const VstKeyCode& key) {
    FrameEvent event(FrameEvent::KeyUp);
    event.key = key;
    events.push_back(event);
    return keysHandled;
}

void RecordingCallback::platformOnFocusChanged(bool hasFocus) {
    FrameEvent event(FrameEvent::Focus);
    event.focus = hasFocus;
    events.push_back(event);
}

// The drag's modifiers go into `buttons`; items are copied only when a data package is present,
// otherwise the list stays empty.
void RecordingCallback::recordDrag(FrameEvent::Kind kind, const DragEventData& drag) {
    FrameEvent event(kind, drag.pos);
    event.buttons = drag.modifiers;
    if (drag.data)
        event.items = drag.data->items();
    events.push_back(event);
}

DragOperation RecordingCallback::platformOnDragEnter(const DragEventData& drag) {
    recordDrag(FrameEvent::DragEnter, drag);
    return dragAnswer;
}

DragOperation RecordingCallback::platformOnDragMove(const DragEventData& drag) {
    recordDrag(FrameEvent::DragMove, drag);
    return dragAnswer;
}

void RecordingCallback::platformOnDragLeave(const DragEventData& drag) {
    recordDrag(FrameEvent::DragLeave, drag);
}

bool RecordingCallback::platformOnDrop(const DragEventData& drag) {
    recordDrag(FrameEvent::Drop, drag);
    return dropAnswer;
}

// If no display opens, the failed EXPECT marks the test and the constructor returns with no
// window, no input and no installed loop; ok() reports this.
X11Harness::X11Harness(int width, int height) {
    display_ = XOpenDisplay(nullptr);
    EXPECT_NE(display_, nullptr) << "the X11 tests run under an X server (skinthunder-xvfb-run)";
    if (!display_)
        return;
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, 0x000000);
    // StructureNotify is selected only long enough to see the MapNotify.
    XSelectInput(display_, parent_, StructureNotifyMask);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    // A window manager maps the window when it has framed it, a little later.
    XEvent event;
    // Checks every 5 ms for up to 5000 ms, about 1000 tries; if no MapNotify arrives the harness
    // carries on anyway.
    for (int waited = 0; waited < 5000 && !XCheckTypedWindowEvent(display_, parent_, MapNotify, &event); waited += 5)
        poll(nullptr, 0, 5);
    // Clears the mask so structure events on the parent stop queueing on this connection.
    XSelectInput(display_, parent_, NoEventMask);
    // The pump callback captures `this`, so input_ must not outlive the harness.
    input_ = std::make_unique<skinthunder::vst3host::XTestInput>(display_, parent_, [this] { pump(15); });
    RunLoop::setCurrent(&loop_);
}

// Uninstalls the loop first, then drops the input whose callback refers to this harness, and only
// then destroys the window and closes the connection.
X11Harness::~X11Harness() {
    RunLoop::setCurrent(nullptr);
    input_.reset();
    if (display_) {
        destroyParent();
        XCloseDisplay(display_);
    }
}

// Zeroing parent_ makes a second call, such as the destructor's after a test's own call, do
// nothing; XSync makes the destruction reach the server before returning.
void X11Harness::destroyParent() {
    if (parent_) {
        XDestroyWindow(display_, parent_);
        XSync(display_, False);
        parent_ = 0;
    }
}

// The loop's clock follows real time, truncated to whole ms: pump(40) starting at loop time 1000
// sets it to 1012 after 12.7 ms. Each wait is min(5, remaining), truncated, plus 1, so 1 to 6 ms;
// with 0.3 ms left it is 0 + 1 = 1, never a zero-length spin.
void X11Harness::pump(double milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t startClock = loop_.now();
    for (;;) {
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        loop_.advanceTo(startClock + static_cast<uint64_t>(elapsed));
        if (elapsed >= milliseconds)
            break;
        const int wait = static_cast<int>(std::min(5.0, milliseconds - elapsed)) + 1;
        // With no descriptors registered there is nothing to poll, so it only sleeps.
        if (loop_.fdCount() == 0)
            poll(nullptr, 0, wait);
        else
            loop_.pollFds(wait);
    }
    // A final non-blocking poll handles descriptors that became ready during the last wait.
    loop_.pollFds(0);
}

// Checks done before each 10 ms pump and once more at the end, so a condition met in the last pump
// still counts. It counts steps, not clock time: the default 3000 allows up to 300 pumps, each at
// least 10 ms.
bool X11Harness::pumpUntil(const std::function<bool()>& done, double timeoutMs) {
    for (double waited = 0.0; waited < timeoutMs; waited += 10.0) {
        if (done())
            return true;
        pump(10);
    }
    return done();
}

skinthunder::vst3host::Screenshot X11Harness::screenshot() {
    // Pumps first so pending paints reach the server before the capture; on failure the error text
    // goes with the failed check and an unfilled image is returned.
    pump(20);
    skinthunder::vst3host::Screenshot image;
    std::string error;
    EXPECT_TRUE(skinthunder::vst3host::Screenshot::capture(display_, parent_, image, error)) << error;
    return image;
}

// The pointer moves and 15 ms are pumped so the binding sees the motion before the press; the
// press and release go back to back, then the default 40 ms pump.
void X11Harness::click(int x, int y, int button) {
    EXPECT_TRUE(input_->movePointer(x, y));
    pump(15);
    EXPECT_TRUE(input_->button(button, true));
    EXPECT_TRUE(input_->button(button, false));
    pump();
}

void X11Harness::move(int x, int y) {
    EXPECT_TRUE(input_->movePointer(x, y));
    pump();
}

void X11Harness::key(const std::string& name) {
    EXPECT_TRUE(input_->key(name)) << name;
    pump();
}

}  // namespace skinthunder::test
