// What the X11 binding adds to a paint: the intermediate group, the copy into the window and the
// X server taking the pixels (each iteration waits for the server), for a whole 932 x 576
// window and for one small dirty rectangle; and a turn of the run loop with an idle window. The frame
// callback fills the dirty area with one colour, so the kit's own drawing cost (bench/vstgui)
// stays out of these figures.

#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/x11/X11Frame.h"

#include <benchmark/benchmark.h>

namespace {
// Named before Xlib's headers, which define None as a macro.
constexpr VSTGUI::DragOperation kNoDrag = VSTGUI::DragOperation::None;
}  // namespace

#include <X11/Xlib.h>

#include <memory>

using namespace VSTGUI;

namespace {

constexpr int kWidth = 932;
constexpr int kHeight = 576;

class FillCallback : public IPlatformFrameCallback {
public:
    void platformDrawRect(cairo_t* context, const CRect& dirty) override {
        cairo_set_source_rgb(context, 0.1, 0.4, 0.7);
        cairo_rectangle(context, dirty.left, dirty.top, dirty.getWidth(), dirty.getHeight());
        cairo_fill(context);
    }
    CMouseEventResult platformOnMouseDown(const CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult platformOnMouseUp(const CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult platformOnMouseMoved(const CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult platformOnMouseExited(const CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    bool platformOnMouseWheel(const CPoint&, CMouseWheelAxis, float, const CButtonState&) override { return false; }
    bool platformOnKeyDown(const VstKeyCode&) override { return false; }
    bool platformOnKeyUp(const VstKeyCode&) override { return false; }
    void platformOnFocusChanged(bool) override {}
    DragOperation platformOnDragEnter(const DragEventData&) override { return kNoDrag; }
    DragOperation platformOnDragMove(const DragEventData&) override { return kNoDrag; }
    void platformOnDragLeave(const DragEventData&) override {}
    bool platformOnDrop(const DragEventData&) override { return false; }
    void platformScaleFactorChanged(double) override {}
};

// A host window with the frame in it, on the kit's run loop.
struct Window {
    Display* host = XOpenDisplay(nullptr);
    unsigned long parent = 0;
    ManualRunLoop loop;
    FillCallback callback;
    std::unique_ptr<X11::X11Frame> frame;

    Window() {
        if (!host)
            return;
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(host, parent);
        XSync(host, False);
        RunLoop::setCurrent(&loop);
        frame = X11::X11Frame::create(&callback, CPoint(kWidth, kHeight), parent);
        settle();
    }
    ~Window() {
        frame.reset();
        RunLoop::setCurrent(nullptr);
        if (host) {
            XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }
    // Lets the frame handle what is waiting and the server finish what it was sent.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            loop.advance(1);
            loop.pollFds(5);
        }
        XSync(frame->display(), False);
    }
    bool ready(benchmark::State& state) {
        if (frame)
            return true;
        state.SkipWithError("no X server: run under skinthunder-xvfb-run");
        return false;
    }
    // Invalidates from outside a dispatch (as a timer tick does) and paints.
    void paint(const CRect& rect) {
        frame->invalidRect(rect);
        loop.advance(1);  // the frame's one-shot dispatch
        XSync(frame->display(), False);
    }
};

void BM_X11WholeWindowPaint(benchmark::State& state) {
    Window window;
    if (!window.ready(state))
        return;
    for (auto _ : state)
        window.paint(CRect(0, 0, kWidth, kHeight));
    state.counters["paints"] = window.frame->paintCount();
}
BENCHMARK(BM_X11WholeWindowPaint)->Unit(benchmark::kMicrosecond);

void BM_X11SmallDirtyRegionPaint(benchmark::State& state) {
    Window window;
    if (!window.ready(state))
        return;
    for (auto _ : state)
        window.paint(CRect(400, 250, 440, 290));  // a 40 x 40 knob
}
BENCHMARK(BM_X11SmallDirtyRegionPaint)->Unit(benchmark::kMicrosecond);

// A poll that finds nothing to read: the binding is not even called.
void BM_X11IdleRunLoopTurn(benchmark::State& state) {
    Window window;
    if (!window.ready(state))
        return;
    const int paints = window.frame->paintCount();
    for (auto _ : state) {
        window.loop.advance(1);
        benchmark::DoNotOptimize(window.loop.pollFds(0));
    }
    if (window.frame->paintCount() != paints)
        state.SkipWithError("an idle window painted");
}
BENCHMARK(BM_X11IdleRunLoopTurn)->Unit(benchmark::kNanosecond);

}  // namespace
