#include "platform/vstgui/x11/X11Frame.h"
#include "platform/vstgui/x11/X11PlatformFrames.h"

#include "platform/vstgui/RepaintPlan.h"
#include "platform/vstgui/x11/X11Errors.h"
#include "platform/vstgui/x11/XdndTarget.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>

#include <cmath>
#include <cstdint>

namespace VSTGUI {
namespace X11 {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                            VisibilityChangeMask;

constexpr char kPaintsProperty[] = "_SKINTHUNDER_PAINTS";

unsigned cursorShape(CCursorType cursor) {
    switch (cursor) {
        case kCursorWait:
            return XC_watch;
        case kCursorHSize:
            return XC_sb_h_double_arrow;
        case kCursorVSize:
            return XC_sb_v_double_arrow;
        case kCursorSizeAll:
            return XC_fleur;
        case kCursorNESWSize:
            return XC_bottom_left_corner;
        case kCursorNWSESize:
            return XC_bottom_right_corner;
        case kCursorCopy:
            return XC_plus;
        case kCursorNotAllowed:
            return XC_X_cursor;
        case kCursorHand:
            return XC_hand2;
        case kCursorIBeam:
            return XC_xterm;
        case kCursorDefault:
        default:
            return XC_left_ptr;
    }
}

int clampSize(double value) {
    if (!(value >= 1.0))
        return 1;
    return value > 32767.0 ? 32767 : static_cast<int>(std::lround(value));
}

}  // namespace

std::unique_ptr<X11Frame> X11Frame::create(IPlatformFrameCallback* callback, const CPoint& windowPixels,
                                           unsigned long parent, const char* displayName) {
    if (!callback || !parent)
        return nullptr;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    std::unique_ptr<X11Frame> frame(new X11Frame(callback, display));
    if (!frame->open(windowPixels, parent))
        return nullptr;
    return frame;
}

X11Frame::X11Frame(IPlatformFrameCallback* callback, Display* display) : callback_(callback), display_(display) {
    adoptDisplay(display_, &X11Frame::onConnectionLost, this);
    dirty_ = cairo_region_create();
}

bool X11Frame::open(const CPoint& windowPixels, unsigned long parent) {
    width_ = clampSize(windowPixels.x);
    height_ = clampSize(windowPixels.y);
    parent_ = parent;

    ErrorTrap trap(display_);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // we paint everything; no flash of a background first
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask,
                            &attributes);
    XWindowAttributes created{};
    if (trap.failed() || !window_ || !XGetWindowAttributes(display_, window_, &created)) {
        window_ = 0;  // the parent does not exist (or is not a window we may use)
        return false;
    }
    surface_ = cairo_xlib_surface_create(display_, window_, created.visual, width_, height_);

    XkbSetDetectableAutoRepeat(display_, True, nullptr);  // held keys repeat as presses only
    xdnd_ = std::make_unique<XdndTarget>(display_, window_, callback_);
    xdnd_->announce();
    paintsAtom_ = XInternAtom(display_, kPaintsProperty, False);
    publishPaintStats();
    XMapWindow(display_, window_);
    watchAncestors();
    viewable_ = queryViewable();
    XFlush(display_);
    RunLoop::addFdHandler(this, ConnectionNumber(display_));
    scheduleIfEventsQueued();
    return true;
}

X11Frame::~X11Frame() {
    RunLoop::removeFdHandler(this);
    RunLoop::removeTimer(this);
    if (surface_)
        cairo_surface_destroy(surface_);
    cairo_region_destroy(dirty_);
    if (!lost_) {
        for (unsigned long cursor : cursors_) {
            if (cursor)
                XFreeCursor(display_, cursor);
        }
        if (window_ && !windowGone_)
            XDestroyWindow(display_, window_);
    }
    // Closing a broken connection only frees Xlib's side of it.
    XCloseDisplay(display_);
    releaseDisplay(display_);
}

void X11Frame::onConnectionLost(void* self) {
    auto* frame = static_cast<X11Frame*>(self);
    frame->lost_ = true;
    RunLoop::removeFdHandler(frame);
    RunLoop::removeTimer(frame);
}

void* X11Frame::getNativeHandle() const {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

CPoint X11Frame::getSize() const {
    return CPoint(width_, height_);
}

bool X11Frame::setSize(const CPoint& windowPixels) {
    if (!usable())
        return false;
    const int width = clampSize(windowPixels.x);
    const int height = clampSize(windowPixels.y);
    if (width == width_ && height == height_)
        return true;
    width_ = width;
    height_ = height;
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    cairo_xlib_surface_set_size(surface_, width, height);
    // What was dirty outside the new size is gone; the server exposes what the window gained.
    const cairo_rectangle_int_t all{0, 0, width, height};
    cairo_region_intersect_rectangle(dirty_, &all);
    XFlush(display_);
    scheduleIfEventsQueued();
    return !lost_;
}

void X11Frame::addDirty(int x, int y, int width, int height) {
    const cairo_rectangle_int_t rect{x, y, width, height};
    cairo_region_union_rectangle(dirty_, &rect);
    const cairo_rectangle_int_t all{0, 0, width_, height_};
    cairo_region_intersect_rectangle(dirty_, &all);
}

void X11Frame::invalidRect(const CRect& windowRect) {
    // A hidden window is repainted whole when it is shown again.
    if (!usable() || !isShown() || windowRect.isEmpty())
        return;
    const double left = std::floor(std::max(windowRect.left, 0.0));
    const double top = std::floor(std::max(windowRect.top, 0.0));
    const double right = std::ceil(std::min(windowRect.right, static_cast<double>(width_)));
    const double bottom = std::ceil(std::min(windowRect.bottom, static_cast<double>(height_)));
    if (right <= left || bottom <= top)
        return;
    addDirty(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
             static_cast<int>(bottom - top));
    if (dispatchDepth_ == 0)
        scheduleDispatch();
}

// Paints and events are handled in our own dispatch, which the run loop starts when our
// connection has something to read. When there is work without anything to read (rectangles
// invalidated from outside, or events that an Xlib call outside the dispatch read ahead into
// Xlib's queue, as most calls may), a one-shot timer on the run loop starts it instead.
void X11Frame::scheduleDispatch() {
    if (dispatchScheduled_ || !usable())
        return;
    dispatchScheduled_ = true;
    RunLoop::addTimer(this, 1);
}

void X11Frame::onRunLoopTimer() {
    RunLoop::removeTimer(this);
    dispatchScheduled_ = false;
    dispatch();
}

void X11Frame::scheduleIfEventsQueued() {
    if (dispatchDepth_ == 0 && usable() && XEventsQueued(display_, QueuedAlready) > 0)
        scheduleDispatch();
}

void X11Frame::paint() {
    if (!usable() || !isShown() || cairo_region_is_empty(dirty_))
        return;
    cairo_region_t* region = dirty_;
    dirty_ = cairo_region_create();  // what the drawing invalidates is painted next time
    const auto paintRect = [this](const cairo_rectangle_int_t& r) {
        cairo_t* context = cairo_create(surface_);
        cairo_rectangle(context, r.x, r.y, r.width, r.height);
        cairo_clip(context);
        cairo_push_group(context);
        callback_->platformDrawRect(context, CRect(r.x, r.y, r.x + r.width, r.y + r.height));
        cairo_pop_group_to_source(context);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_paint(context);
        cairo_destroy(context);
    };
    for (const cairo_rectangle_int_t& r : planRepaint(region)) {
        if (!usable())
            break;
        paintRect(r);
        paintedPixels_ += static_cast<long long>(r.width) * r.height;
    }
    cairo_region_destroy(region);
    cairo_surface_flush(surface_);
    ++paints_;
    publishPaintStats();
    XFlush(display_);
}

void X11Frame::publishPaintStats() {
    if (!usable() || !paintsAtom_)
        return;
    const auto pixels = static_cast<unsigned long long>(paintedPixels_);
    // Format 32 items travel as longs in Xlib.
    const long values[3] = {static_cast<long>(static_cast<unsigned>(paints_)), static_cast<long>(pixels & 0xffffffffu),
                            static_cast<long>(pixels >> 32)};
    XChangeProperty(display_, window_, paintsAtom_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 3);
}

// The ancestors' structure events tell when one of them is unmapped (the window then cannot be
// seen, and gets no event of its own) or moves to another parent.
void X11Frame::watchAncestors() {
    ancestors_.clear();
    ErrorTrap trap(display_);
    unsigned long current = window_;
    for (int depth = 0; depth < 64; ++depth) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == None || parent == root)
            break;
        XSelectInput(display_, parent, StructureNotifyMask);
        ancestors_.push_back(parent);
        current = parent;
    }
    trap.failed();  // an ancestor that went away meanwhile is no concern of ours
}

bool X11Frame::isAncestor(unsigned long window) const {
    for (unsigned long ancestor : ancestors_)
        if (ancestor == window)
            return true;
    return false;
}

bool X11Frame::queryViewable() {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window_, &attributes) && attributes.map_state == IsViewable;
}

void X11Frame::setShown(bool viewable, bool obscured) {
    const bool wasShown = isShown();
    viewable_ = viewable;
    obscured_ = obscured;
    if (wasShown == isShown())
        return;
    // Hidden: what was dirty is dropped, the whole window is painted when it shows again (its
    // pixels may be gone, and the views have moved on meanwhile).
    cairo_region_destroy(dirty_);
    dirty_ = cairo_region_create();
    if (isShown()) {
        addDirty(0, 0, width_, height_);
        if (dispatchDepth_ == 0)
            scheduleDispatch();
    }
}

void X11Frame::handleVisibility(XEvent& event) {
    switch (event.type) {
        case VisibilityNotify:
            // Sent only while the window is viewable (or becomes so).
            if (event.xvisibility.window == window_)
                setShown(true, event.xvisibility.state == VisibilityFullyObscured);
            break;
        case UnmapNotify:
            if (event.xunmap.window == window_ || isAncestor(event.xunmap.window))
                setShown(false, obscured_);
            break;
        case MapNotify:
            if (event.xmap.window == window_ || isAncestor(event.xmap.window))
                setShown(queryViewable(), obscured_);
            break;
        case ReparentNotify:
            if (event.xreparent.window == window_ || isAncestor(event.xreparent.window)) {
                watchAncestors();
                setShown(queryViewable(), obscured_);
            }
            break;
        default:
            break;
    }
}

void X11Frame::onRunLoopFdReadable(int) {
    dispatch();
}

void X11Frame::dispatch() {
    ++dispatchDepth_;
    // Painting may read more events into Xlib's queue, so look again after each paint.
    while (!lost_) {
        while (!lost_ && XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handleEvent(event);
        }
        if (lost_ || cairo_region_is_empty(dirty_) || !usable() || !isShown())
            break;
        paint();
    }
    --dispatchDepth_;
}

void X11Frame::handleEvent(XEvent& event) {
    if (xdnd_ && xdnd_->handleEvent(event))
        return;
    switch (event.type) {
        case Expose:
            if (isShown())
                addDirty(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            break;
        case ButtonPress:
        case ButtonRelease:
            handleButton(event);
            break;
        case MotionNotify:
            handleMotion(event);
            break;
        case EnterNotify:
        case LeaveNotify:
            handleCrossing(event);
            break;
        case KeyPress:
        case KeyRelease:
            handleKey(event);
            break;
        case FocusIn:
        case FocusOut:
            if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior &&
                event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab)
                callback_->platformOnFocusChanged(event.type == FocusIn);
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == window_ &&
                (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                cairo_xlib_surface_set_size(surface_, width_, height_);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                windowGone_ = true;  // the host destroyed its window, and ours with it
                if (xdnd_)
                    xdnd_->cancel();
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case VisibilityNotify:
        case UnmapNotify:
        case MapNotify:
        case ReparentNotify:
            handleVisibility(event);
            break;
        default:
            break;
    }
}

void X11Frame::endLostPresses(const CPoint& where, unsigned xState) {
    const int32_t lost = held_.takeLostReleases(xState);
    for (const int32_t bit : {kLButton, kMButton, kRButton}) {
        if (lost & bit)
            callback_->platformOnMouseUp(where, CButtonState(bit | modifierBits(xState)));
    }
}

void X11Frame::handleButton(XEvent& event) {
    const XButtonEvent& button = event.xbutton;
    const CPoint where(button.x, button.y);
    const int32_t modifiers = modifierBits(button.state);
    endLostPresses(where, button.state);
    if (event.type == ButtonPress) {
        CMouseWheelAxis axis;
        float distance = 0.0f;
        if (wheelNotch(button.button, axis, distance)) {
            callback_->platformOnMouseWheel(where, axis, distance, CButtonState(held_.bits() | modifiers));
            return;
        }
        const int32_t bit = buttonBit(button.button);
        if (!bit)
            return;
        const bool isDouble =
            doubleClicks_.press(button.button, static_cast<uint32_t>(button.time), button.x, button.y);
        // The buttons already held, then this one.
        const int32_t word = held_.bits() | bit | modifiers | (isDouble ? kDoubleClick : 0);
        held_.press(bit);
        pointerInside_ = true;
        callback_->platformOnMouseDown(where, CButtonState(word));
        return;
    }
    // A release answers only a press of ours (a press that another client kept, such as a
    // window manager's move of the window, was never reported).
    const int32_t bit = buttonBit(button.button);
    if (!held_.release(bit))
        return;
    callback_->platformOnMouseUp(where, CButtonState(bit | modifiers));
    // Released outside the window with nothing else held: the pointer has left us now.
    const bool othersHeld = held_.bits() != 0;
    const bool outside = button.x < 0 || button.y < 0 || button.x >= width_ || button.y >= height_;
    if (outside && !othersHeld && pointerInside_ && usable()) {
        pointerInside_ = false;
        callback_->platformOnMouseExited(where, CButtonState(modifiers));
    }
}

void X11Frame::handleMotion(XEvent& event) {
    // Only the latest of a run of moves matters; a move after another event stays behind it.
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != window_)
            break;
        XNextEvent(display_, &event);
    }
    const XMotionEvent& motion = event.xmotion;
    const CPoint where(motion.x, motion.y);
    endLostPresses(where, motion.state);
    if (motion.x >= 0 && motion.y >= 0 && motion.x < width_ && motion.y < height_)
        pointerInside_ = true;
    callback_->platformOnMouseMoved(where, CButtonState(held_.bits() | modifierBits(motion.state)));
}

void X11Frame::handleCrossing(XEvent& event) {
    const XCrossingEvent& crossing = event.xcrossing;
    if (crossing.detail == NotifyInferior)
        return;
    const CPoint where(crossing.x, crossing.y);
    endLostPresses(where, crossing.state);
    const int32_t held = held_.bits();
    const int32_t modifiers = modifierBits(crossing.state);
    if (event.type == EnterNotify) {
        // The pointer did not move when a grab ends: the enter that ends a window manager's
        // grab of a press (it focuses the window, then passes the press on) comes just before
        // the press, its state already showing the button down. The press itself, or the next
        // move, tells the kit where the pointer is.
        if (crossing.mode != NotifyNormal)
            return;
        pointerInside_ = true;
        callback_->platformOnMouseMoved(where, CButtonState(held | modifiers));
        return;
    }
    // While a button is held the moves and the release keep coming (implicit grab); the exit
    // follows the release. The end of that grab reports a leave of its own, which the release
    // has already answered.
    if ((held && crossing.mode == NotifyNormal) || !pointerInside_)
        return;
    pointerInside_ = false;
    callback_->platformOnMouseExited(where, CButtonState(modifiers));
}

void X11Frame::handleKey(XEvent& event) {
    char buffer[16];
    KeySym keysym = NoSymbol;
    XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
    const VstKeyCode key = translateKey(static_cast<uint32_t>(keysym), event.xkey.state);
    bool handled = false;
    if (key.character != 0 || key.virt != 0) {
        handled = event.type == KeyPress ? callback_->platformOnKeyDown(key) : callback_->platformOnKeyUp(key);
    }
    if (!handled && usable() && parent_) {
        // Not ours: the host may want it (its shortcuts), so it goes on to the parent.
        XEvent forwarded = event;
        forwarded.xkey.window = parent_;
        forwarded.xkey.subwindow = window_;
        XSendEvent(display_, parent_, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &forwarded);
    }
}

void X11Frame::setMouseCursor(CCursorType cursor) {
    if (!usable())
        return;
    const size_t index = static_cast<size_t>(cursor) < cursors_.size() ? static_cast<size_t>(cursor) : 0;
    if (!cursors_[index])
        cursors_[index] = XCreateFontCursor(display_, cursorShape(static_cast<CCursorType>(index)));
    XDefineCursor(display_, window_, cursors_[index]);
    XFlush(display_);
    scheduleIfEventsQueued();
}

bool X11Frame::getCurrentMousePosition(CPoint& where) const {
    if (!usable())
        return false;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    const bool known = XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
    const_cast<X11Frame*>(this)->scheduleIfEventsQueued();
    if (!known)
        return false;
    where = CPoint(x, y);
    return true;
}

bool X11Frame::getCurrentMouseButtons(CButtonState& buttons) const {
    if (!usable())
        return false;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    const bool known = XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
    const_cast<X11Frame*>(this)->scheduleIfEventsQueued();
    if (!known)
        return false;
    buttons = CButtonState(held_.bitsDownIn(mask) | modifierBits(mask));
    return true;
}

void X11Frame::takeFocus() {
    if (!usable())
        return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XFlush(display_);
    }
    scheduleIfEventsQueued();
}

std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback* callback, const CPoint& windowPixels,
                                                  void* parent) {
    if (!parent)
        return nullptr;
    return X11Frame::create(callback, windowPixels, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)));
}

}  // namespace X11
}  // namespace VSTGUI
