#pragma once

#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/IPlatformRunLoop.h"
#include "platform/vstgui/x11/HeldButtons.h"
#include "platform/vstgui/x11/X11Input.h"

#include <cairo.h>

#include <array>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;
union _XEvent;

namespace VSTGUI {
namespace X11 {

class XdndTarget;

// The X11 binding of a frame: a child window inside the host's parent window, on a connection
// of its own to the X server, served through the kit's run loop (its descriptor is registered
// there; nothing polls or waits).
//
// Painting: exposed areas and invalidated rectangles collect in a dirty region, painted with
// cairo (each rectangle of the repaint plan through an intermediate group, so nothing flickers;
// RepaintPlan.h says which rectangles) at the end of the event dispatch that produced them;
// rectangles invalidated outside a dispatch (a timer tick) arm a one-shot timer on the run loop
// that paints them. Calls from outside the dispatch that let Xlib read events ahead into its
// queue (most calls may) arm it too, so that no event waits there for the next one to arrive.
// Nothing is painted while nothing is dirty, and no timer runs while nothing is waiting.
//
// Hidden windows: while the window cannot be seen, because it or one of its ancestors is
// unmapped (hosts hide a plug-in's window on close instead of removing the view) or because it
// is fully obscured, nothing is painted and invalidations arm nothing; the frame only remembers
// that the whole window is stale. Shown again, it paints the whole window once, as it is then.
// The frame learns this from its own window's visibility events and from the map state of its
// ancestors, whose structure events it selects on its own connection.
//
// What it painted is published on its window as the property `_SKINTHUNDER_PAINTS` (CARDINAL,
// format 32: the paints so far, then the painted pixels so far as low and high 32 bits), so a
// host or a test can watch the cost of the window without reaching into the plug-in.
//
// Input: buttons, wheel (buttons 4 to 7), double clicks, modifiers, keys, crossing and focus
// are translated as X11Input.h says; an unhandled key is sent on to the parent window, where
// the host may take it. XDND drops arrive through XdndTarget. Moves, presses and the wheel
// report as held only the buttons this window saw pressed and not yet released (HeldButtons.h),
// never what X's state shows down: a window manager's grab of a press passes it on wrapped in
// crossing events that already show the button down, and those must not turn into a drag. A
// release that never arrives (the window hidden in the middle of a drag) ends its press, as a
// release at that point, with the first event whose state shows the button up; a release of a
// press this window never saw is not reported.
//
// Destroying the frame tells its callback nothing (a drag in progress just ends there).
//
// When the connection breaks (the X server goes away, or our client is killed) the frame stops
// using it: from then on it paints nothing, reports nothing, and every call does nothing. When
// the host destroys the parent before the frame is closed, the frame notices the loss of its
// window and carries on without it.
class X11Frame final : public IPlatformFrame, private IRunLoopFdHandler, private IRunLoopTimerHandler {
public:
    // Opens a connection (`displayName`, null for $DISPLAY) and a child window of `parent` of
    // the given size. Null when the server or the parent cannot be used.
    static std::unique_ptr<X11Frame> create(IPlatformFrameCallback* callback, const CPoint& windowPixels,
                                            unsigned long parent, const char* displayName = nullptr);
    ~X11Frame() override;

    X11Frame(const X11Frame&) = delete;
    X11Frame& operator=(const X11Frame&) = delete;

    // IPlatformFrame
    PlatformType getPlatformType() const override { return PlatformType::kX11EmbedWindowID; }
    void* getNativeHandle() const override;
    CPoint getSize() const override;
    bool setSize(const CPoint& windowPixels) override;
    void invalidRect(const CRect& windowRect) override;
    void setMouseCursor(CCursorType cursor) override;
    void setMouseCapture(bool) override {}  // X11's implicit grab keeps the pointer
    bool getCurrentMousePosition(CPoint& where) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    void takeFocus() override;
    bool startDrag(const DataPackage&, const CPoint&, cairo_surface_t*) override { return false; }

    unsigned long window() const { return window_; }
    Display* display() const { return display_; }
    bool isConnected() const { return !lost_; }
    // Paints done so far (each may cover several dirty rectangles), and the pixels they painted.
    int paintCount() const { return paints_; }
    long long paintedPixels() const { return paintedPixels_; }
    // Whether the window can be seen now: it and its ancestors are mapped, and it is not fully
    // obscured.
    bool isShown() const { return viewable_ && !obscured_; }

private:
    X11Frame(IPlatformFrameCallback* callback, Display* display);
    bool open(const CPoint& windowPixels, unsigned long parent);

    void onRunLoopFdReadable(int fd) override;
    void dispatch();
    void handleEvent(::_XEvent& event);
    void handleButton(::_XEvent& event);
    void handleMotion(::_XEvent& event);
    void handleCrossing(::_XEvent& event);
    void endLostPresses(const CPoint& where, unsigned xState);
    void handleKey(::_XEvent& event);
    void paint();
    void onRunLoopTimer() override;
    void scheduleDispatch();
    void scheduleIfEventsQueued();
    void addDirty(int x, int y, int width, int height);
    void handleVisibility(::_XEvent& event);
    void watchAncestors();
    bool isAncestor(unsigned long window) const;
    bool queryViewable();
    void setShown(bool viewable, bool obscured);
    void publishPaintStats();
    bool usable() const { return !lost_ && window_ != 0 && !windowGone_; }
    static void onConnectionLost(void* self);

    IPlatformFrameCallback* callback_;
    Display* display_;
    unsigned long window_ = 0;
    unsigned long parent_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_region_t* dirty_ = nullptr;
    std::unique_ptr<XdndTarget> xdnd_;
    DoubleClickDetector doubleClicks_;
    std::array<unsigned long, 11> cursors_{};
    int width_ = 1;
    int height_ = 1;
    HeldButtons held_;  // the presses this window saw, not yet released
    int dispatchDepth_ = 0;
    int paints_ = 0;
    long long paintedPixels_ = 0;
    unsigned long paintsAtom_ = 0;
    std::vector<unsigned long> ancestors_;  // parent first, up to (not including) the root
    bool viewable_ = true;
    bool obscured_ = false;
    bool dispatchScheduled_ = false;
    bool pointerInside_ = false;  // the kit has not been told that the pointer left
    bool lost_ = false;
    bool windowGone_ = false;
};


}  // namespace X11
}  // namespace VSTGUI
