/*
 * Roots a view tree in a platform window and turns platform callbacks into view events. Positions
 * arrive in window pixels and are divided by the scale factor into frame coordinates. Mouse and
 * key events then pass through the registered observers or hooks, the modal view stack and the
 * focus view before the ordinary container dispatch. Each entry point runs inside an EventScope,
 * which holds a reference and counts nesting. Because of it, close() and endModalViewSession()
 * called from a handler postpone destruction until the outermost event returns. Hover, tooltip,
 * focus, capture and drag targets are frame state, which onViewRemoved and onViewHidden clear when
 * their views leave the tree or are hidden.
 */
#include "platform/vstgui/CFrame.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/IDropTarget.h"
#include "platform/vstgui/IKeyboardHook.h"
#include "platform/vstgui/IMouseObserver.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// Keeps the frame alive and counts nesting while an event is handled; deferred work (ending
// modal sessions, closing) runs when the outermost event's handling returns.
class CFrame::EventScope {
public:
    // The reference is taken first, so the frame outlives a handler that calls close(), which
    // releases a reference.
    explicit EventScope(CFrame* frame) : frame_(frame) {
        frame_->remember();
        ++frame_->eventDepth_;
    }
    // Only the outermost scope runs the deferred work. forget comes last because it may drop the
    // final reference, and finishDeferred still uses the frame.
    ~EventScope() {
        if (--frame_->eventDepth_ == 0)
            frame_->finishDeferred();
        frame_->forget();
    }

private:
    CFrame* frame_;
};

// A one-shot timer: onRunLoopTimer removes itself before showing the tooltip, so each
// scheduleTooltip shows at most once. The destructor unregisters it, so no callback reaches a
// frame that has dropped the timer.
class CFrame::TooltipTimer : public IRunLoopTimerHandler {
public:
    explicit TooltipTimer(CFrame* frame) : frame_(frame) {}
    ~TooltipTimer() { stop(); }
    void start(uint32_t ms) { RunLoop::addTimer(this, ms); }
    void stop() { RunLoop::removeTimer(this); }
    void onRunLoopTimer() override {
        stop();
        frame_->showTooltip();
    }

private:
    CFrame* frame_;
};

// State of a drag the frame carries itself, used when the platform frame will not start one. image
// holds a reference, which the destructor releases.
struct CFrame::DragSession {
    DataPackage data;
    CPoint offset;
    CBitmap* image = nullptr;  // remembered
    CPoint where;              // frame coordinates
    bool internal = false;     // carried by us, not by the platform frame
    ~DragSession() {
        if (image)
            image->forget();
    }
};

// The view rectangle always starts at the origin; a size of (10, 20, 310, 220) gives (0, 0, 300,
// 200).
CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, size.getWidth(), size.getHeight())), editor_(editor) {
    // The frame is the root of its tree: attached to itself.
    CView::attached(nullptr);
    frame_ = this;
}

// The timer goes first, so no tooltip callback fires while the children are removed.
CFrame::~CFrame() {
    tooltipTimer_.reset();
    removeAll(true);
}

// Fails if already open or if no platform frame could be made. The platform size is in device
// pixels: a 300 x 200 view at scale factor 2 asks for 600 x 400. The offscreen kind is built here;
// any other kind needs the registered factory, which may be empty.
bool CFrame::open(void* parent, PlatformType type) {
    if (platform_)
        return false;
    const CPoint windowSize(getViewSize().getWidth() * getScaleFactor(), getViewSize().getHeight() * getScaleFactor());
    if (type == PlatformType::kOffscreen) {
        platform_ = std::make_unique<OffscreenPlatformFrame>(this, windowSize);
    } else if (const PlatformFrameFactory& factory = getPlatformFrameFactory()) {
        platform_ = factory(this, windowSize, parent, type);
    }
    if (!platform_)
        return false;
    invalid();
    return true;
}

// Repeated calls do nothing, and every platformOn* entry returns early once closePending_ is set.
// All per-frame state is cleared before the children go, so no pointer into the tree is left.
// forget releases a reference; inside an event, the EventScope reference keeps the frame alive
// until the event returns.
void CFrame::close() {
    if (closePending_)
        return;
    closePending_ = true;
    hideTooltip();
    tooltipTimer_.reset();
    drag_.reset();
    mouseObservers_.clear();
    keyboardHooks_.clear();
    setFocusView(nullptr);
    clearMouseDownChain();
    removeAll(true);
    modalSessions_.clear();
    hovered_.clear();
    // The platform frame may be the one calling us right now: it goes when the event returns.
    if (eventDepth_ > 0)
        retiredPlatform_ = std::move(platform_);
    else
        platform_.reset();
    forget();
}

// Null when the platform frame is not an offscreen one or the frame is not open.
OffscreenPlatformFrame* CFrame::getOffscreen() const {
    return dynamic_cast<OffscreenPlatformFrame*>(platform_.get());
}

// The scan restarts at 0 after each removal, because removeView reaches onViewRemoved, which
// erases sessions and shifts the indices. The retired platform frame is destroyed last, once no
// platform call is on the stack.
void CFrame::finishDeferred() {
    // Modal sessions ended from inside their own handlers.
    for (size_t i = 0; i < modalSessions_.size();) {
        if (!modalSessions_[i].ending) {
            ++i;
            continue;
        }
        CView* view = modalSessions_[i].view;
        modalSessions_.erase(modalSessions_.begin() + static_cast<long>(i));
        removeView(view, true);
        i = 0;
    }
    retiredPlatform_.reset();
}

// Written as !(x > 0), so NaN is rejected as well as zero and negative sizes. The left and top
// edges stay where they are.
bool CFrame::setSize(CCoord width, CCoord height) {
    if (!(width > 0) || !(height > 0))
        return false;
    CRect r = getViewSize();
    r.right = r.left + width;
    r.bottom = r.top + height;
    setViewSize(r);
    return true;
}

// Any rectangle is moved to the origin and made at least 1 x 1; for example (5, 5, 5, 300) becomes
// (0, 0, 1, 295). The platform frame gets the size in device pixels.
void CFrame::setViewSize(const CRect& rect, bool invalidate) {
    CRect r(0, 0, std::max<CCoord>(rect.getWidth(), 1), std::max<CCoord>(rect.getHeight(), 1));
    CView::setViewSize(r, false);
    if (platform_)
        platform_->setSize(CPoint(r.getWidth() * getScaleFactor(), r.getHeight() * getScaleFactor()));
    if (invalidate)
        invalid();
}

// Rejects non-positive, NaN and infinite zooms; an unchanged zoom succeeds at once. If the
// platform frame refuses the new window size, the old zoom is put back and false is returned, so
// the zoom and the window stay in step.
bool CFrame::setZoom(double zoom) {
    if (!(zoom > 0) || !std::isfinite(zoom))
        return false;
    if (zoom == zoom_)
        return true;
    const double old = zoom_;
    zoom_ = zoom;
    if (platform_) {
        const CRect& r = getViewSize();
        if (!platform_->setSize(CPoint(r.getWidth() * getScaleFactor(), r.getHeight() * getScaleFactor()))) {
            zoom_ = old;
            return false;
        }
    }
    hideTooltip();
    invalid();
    return true;
}

// Invalid or unchanged factors are ignored. Unlike setZoom, a refused resize is not undone here.
void CFrame::platformScaleFactorChanged(double scaleFactor) {
    if (!(scaleFactor > 0) || !std::isfinite(scaleFactor) || scaleFactor == platformScale_)
        return;
    platformScale_ = scaleFactor;
    if (platform_) {
        const CRect& r = getViewSize();
        platform_->setSize(CPoint(r.getWidth() * getScaleFactor(), r.getHeight() * getScaleFactor()));
    }
    invalid();
}

// For example, (300, 150) window pixels at a factor of 1.5 is (200, 100).
CPoint CFrame::toFrame(const CPoint& windowPixels) const {
    return windowPixels / getScaleFactor();
}

// Does nothing before open() or for an empty rectangle. Scaling and then rounding outward covers
// partial pixels: (10.2, 5, 20.7, 8) at factor 1 invalidates (10, 5, 21, 8).
void CFrame::invalidRect(const CRect& rect) {
    if (!platform_ || rect.isEmpty())
        return;
    CRect r = rect;
    r.scale(getScaleFactor());
    // Whole window pixels covering the rectangle.
    r = CRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    platform_->invalidRect(r);
}

// ---- Modal sessions --------------------------------------------------------------------

ModalViewSessionID CFrame::beginModalViewSession(CView* view) {
    // 0 means that no session was started. A view that is not already a direct child is added
    // first. The press capture, hover and tooltip are cleared, so views outside the modal view
    // stop getting pointer events. The focus survives only if it is the modal view or lies inside
    // it.
    if (!view || closePending_)
        return 0;
    if (view->getParentView() != this && !addView(view))
        return 0;
    const ModalViewSessionID id = nextSession_++;
    modalSessions_.push_back({id, view, false});
    clearMouseDownChain();
    clearHover(0);
    hideTooltip();
    if (focusView_ &&
        !(focusView_ == view || (view->isContainer() && static_cast<CViewContainer*>(view)->isChild(focusView_, true))))
        setFocusView(nullptr);
    // A modal text field starts editing at once.
    if (view->wantsFocus())
        setFocusView(view);
    return id;
}

// Returns false for an unknown id or for a session that is already ending, so a second end call is
// harmless.
bool CFrame::endModalViewSession(ModalViewSessionID session) {
    auto it = std::find_if(modalSessions_.begin(), modalSessions_.end(),
                           [&](const ModalSession& s) { return s.id == session; });
    if (it == modalSessions_.end() || it->ending)
        return false;
    // Once marked ending, the session is skipped by getModalView straight away. finishDeferred
    // removes it when the outermost event returns.
    if (eventDepth_ > 0) {
        // Inside an event: the view may be on the call stack. It stops getting events now and
        // goes when the event returns.
        it->ending = true;
        if (focusView_ &&
            (focusView_ == it->view ||
             (it->view->isContainer() && static_cast<CViewContainer*>(it->view)->isChild(focusView_, true))))
            setFocusView(nullptr);
        clearMouseDownChain();
        it->view->invalid();
        return true;
    }
    CView* view = it->view;
    modalSessions_.erase(it);
    removeView(view, true);
    return true;
}

// The newest session not marked ending, so nested sessions stack and the previous one becomes
// modal again when the top one ends.
CView* CFrame::getModalView() const {
    for (auto it = modalSessions_.rbegin(); it != modalSessions_.rend(); ++it)
        if (!it->ending)
            return it->view;
    return nullptr;
}

CView* CFrame::modalRoot() const {
    return getModalView();
}

// ---- Cursor, focus, hooks ----------------------------------------------------------------

void CFrame::setCursor(CCursorType cursor) {
    cursor_ = cursor;
    if (platform_)
        platform_->setMouseCursor(cursor);
}

// Setting the current focus view again succeeds without calling either side. A view in another
// frame, or one not shown, is refused. focusView_ changes before looseFocus, and the old view is
// held meanwhile because its looseFocus may remove it. takeFocus runs only if that call did not
// move the focus elsewhere.
bool CFrame::setFocusView(CView* view) {
    if (view == focusView_)
        return true;
    if (view && (view->getFrame() != this || !view->isShown()))
        return false;
    CView* old = focusView_;
    focusView_ = view;
    if (old) {
        SharedPointer<CView> keep(old);
        old->looseFocus();
    }
    if (focusView_ == view && view) {
        view->takeFocus();
        if (platform_)
            platform_->takeFocus();
    }
    return true;
}

// Null and duplicate registrations are ignored, so each observer is called once per event.
void CFrame::registerMouseObserver(IMouseObserver* observer) {
    if (observer && std::find(mouseObservers_.begin(), mouseObservers_.end(), observer) == mouseObservers_.end())
        mouseObservers_.push_back(observer);
}

// Unregistering an observer that is not registered does nothing.
void CFrame::unregisterMouseObserver(IMouseObserver* observer) {
    mouseObservers_.erase(std::remove(mouseObservers_.begin(), mouseObservers_.end(), observer), mouseObservers_.end());
}

void CFrame::registerKeyboardHook(IKeyboardHook* hook) {
    if (hook && std::find(keyboardHooks_.begin(), keyboardHooks_.end(), hook) == keyboardHooks_.end())
        keyboardHooks_.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook) {
    keyboardHooks_.erase(std::remove(keyboardHooks_.begin(), keyboardHooks_.end(), hook), keyboardHooks_.end());
}

// Runs for any view leaving the tree, and clears every frame pointer that refers to it. The
// frame's own removal is ignored.
void CFrame::onViewRemoved(CView* view) {
    if (view == this)
        return;
    if (focusView_ == view)
        focusView_ = nullptr;
    hovered_.erase(std::remove(hovered_.begin(), hovered_.end(), view), hovered_.end());
    if (tooltipView_ == view)
        hideTooltip();
    if (dragTargetView_ == view) {
        dragTargetView_ = nullptr;
        dragTarget_ = nullptr;
    }
    // A modal view removed by someone else: its session is over (the remover released it).
    modalSessions_.erase(std::remove_if(modalSessions_.begin(), modalSessions_.end(),
                                        [&](const ModalSession& s) { return s.view == view; }),
                         modalSessions_.end());
}

// A hidden view, and every view inside a hidden container, takes no keys and no drop and
// shows no tooltip.
void CFrame::onViewHidden(CView* view) {
    // isInside covers the hidden view itself and anything nested in it.
    if (focusView_ && focusView_->isInside(view))
        setFocusView(nullptr);
    if (tooltipView_ && tooltipView_->isInside(view))
        hideTooltip();
    if (dragTargetView_ && dragTargetView_->isInside(view)) {
        dragTargetView_ = nullptr;
        dragTarget_ = nullptr;
    }
}

// ---- Hover and tooltips ----------------------------------------------------------------

void CFrame::updateHover(const CPoint& where, const CButtonState& buttons) {
    // Builds the chain of views under the pointer, from outermost to deepest. While a modal view
    // is up, the chain starts at it only if the pointer is over it; otherwise the chain stays
    // empty and every hovered view gets an exit.
    std::vector<CView*> chain;
    const CViewContainer* root = this;
    CPoint local = where;
    if (CView* modal = modalRoot()) {
        if (modal->isVisible() && modal->getMouseEnabled() && modal->hitTest(where)) {
            chain.push_back(modal);
            if (modal->isContainer()) {
                root = static_cast<CViewContainer*>(modal);
                local = where;
            } else {
                root = nullptr;
            }
        } else {
            root = nullptr;
        }
    }
    // Each level is searched in its own coordinates, so the point is converted into the hit
    // container's space before descending.
    for (const CViewContainer* c = root; c;) {
        CView* hit = c->getViewAt(local, false);
        if (!hit)
            break;
        chain.push_back(hit);
        if (!hit->isContainer())
            break;
        local = static_cast<const CViewContainer*>(c)->toChildCoordinates(local);
        c = static_cast<CViewContainer*>(hit);
    }
    // Exits, deepest first, for views no longer under the pointer.
    for (auto it = hovered_.rbegin(); it != hovered_.rend(); ++it) {
        CView* view = *it;
        if (std::find(chain.begin(), chain.end(), view) != chain.end())
            continue;
        // The view is held during the call because onMouseExited or an observer may remove it.
        // Observers are iterated on a copy, so registering or unregistering during a callback is
        // harmless.
        SharedPointer<CView> keep(view);
        CPoint p = where;
        view->frameToLocal(p);
        view->onMouseExited(p, buttons);
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers_))
            o->onMouseExited(view, this);
    }
    // hovered_ takes the new chain before the enter calls, which go outermost first and skip views
    // that were already hovered.
    std::vector<CView*> previous = hovered_;
    hovered_ = chain;
    for (CView* view : chain) {
        if (std::find(previous.begin(), previous.end(), view) != previous.end())
            continue;
        SharedPointer<CView> keep(view);
        CPoint p = where;
        view->frameToLocal(p);
        view->onMouseEntered(p, buttons);
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers_))
            o->onMouseEntered(view, this);
    }
    // Tooltip of the deepest view that has one.
    CView* tipView = nullptr;
    // The deepest hovered view with tooltip text wins. The tooltip is rescheduled only when that
    // view changes, so moving within one view does not restart the delay.
    for (auto it = hovered_.rbegin(); it != hovered_.rend(); ++it)
        if (!(*it)->getTooltipText().empty()) {
            tipView = *it;
            break;
        }
    if (tipView != tooltipView_)
        scheduleTooltip(tipView);
}

// hovered_ is emptied before the callbacks, and the views exit deepest first at the last known
// pointer position.
void CFrame::clearHover(const CButtonState& buttons) {
    std::vector<CView*> previous;
    previous.swap(hovered_);
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        SharedPointer<CView> keep(*it);
        CPoint p = lastMouse_;
        (*it)->frameToLocal(p);
        (*it)->onMouseExited(p, buttons);
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers_))
            o->onMouseExited(*it, this);
    }
    scheduleTooltip(nullptr);
}

// Walks the mouseDownView_ chain down from the frame, clearing each link, then releases the
// platform capture.
void CFrame::clearMouseDownChain() {
    for (CViewContainer* c = this; c;) {
        CView* next = c->mouseDownView_;
        c->mouseDownView_ = nullptr;
        c = next && next->isContainer() ? static_cast<CViewContainer*>(next) : nullptr;
    }
    if (platform_)
        platform_->setMouseCapture(false);
}

// The delay applies to the next scheduled tooltip. Disabling also hides one that is pending or
// shown.
void CFrame::enableTooltips(bool state, uint32_t delayMs) {
    tooltipsEnabled_ = state;
    tooltipDelay_ = delayMs;
    if (!state)
        hideTooltip();
}

// tooltipView_ is recorded even when tooltips are off or the view is null. updateHover compares
// against it, so it does not reschedule the same view. The timer is created on first use.
void CFrame::scheduleTooltip(CView* view) {
    hideTooltip();
    tooltipView_ = view;
    if (!view || !tooltipsEnabled_)
        return;
    if (!tooltipTimer_)
        tooltipTimer_ = std::make_unique<TooltipTimer>(this);
    tooltipTimer_->start(tooltipDelay_);
}

// The box is the text width plus 8 by 16, placed 8 right of and 18 below the pointer. Pointer
// (100, 50) with text 40 wide gives (108, 68, 156, 84). If it would run off the bottom, it moves
// above the pointer, with its bottom 4 above it. Then it is pushed back inside the left and top
// edges. drawOverlays paints it at the next paint.
void CFrame::showTooltip() {
    if (!tooltipView_ || !platform_)
        return;
    tooltipText_ = tooltipView_->getTooltipText();
    if (tooltipText_.empty())
        return;
    const CCoord width = kNormalFontSmaller->getStringWidth(tooltipText_) + 8;
    const CCoord height = 16;
    CRect r(lastMouse_.x + 8, lastMouse_.y + 18, lastMouse_.x + 8 + width, lastMouse_.y + 18 + height);
    // Kept inside the window.
    const CRect& frameRect = getViewSize();
    if (r.right > frameRect.right)
        r.offset(frameRect.right - r.right, 0);
    if (r.bottom > frameRect.bottom)
        r.offset(0, lastMouse_.y - 4 - r.bottom);
    if (r.left < 0)
        r.offset(-r.left, 0);
    if (r.top < 0)
        r.offset(0, -r.top);
    tooltipRect_ = r;
    invalidRect(tooltipRect_);
}

// The shown box is invalidated only if text was shown, so hiding a pending tooltip causes no
// repaint.
void CFrame::hideTooltip() {
    if (tooltipTimer_)
        tooltipTimer_->stop();
    if (!tooltipText_.empty())
        invalidRect(tooltipRect_);
    tooltipText_.clear();
    tooltipView_ = nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------

void CFrame::platformDrawRect(cairo_t* cr, const CRect& dirty) {
    if (dirty.isEmpty())
        return;
    // Painting counts as an event, so a close or a session end triggered while drawing waits until
    // painting is done. The dirty rectangle is in device pixels, and the clip is in frame
    // coordinates: (0, 0, 600, 400) at factor 2 becomes (0, 0, 300, 200).
    EventScope scope(this);
    CDrawContext* context = new CDrawContext(cr, dirty, getScaleFactor());
    const double s = getScaleFactor();
    CRect update(dirty.left / s, dirty.top / s, dirty.right / s, dirty.bottom / s);
    context->setClipRect(update);
    drawRect(context, update);
    drawOverlays(context);
    context->forget();
}

// Drawn after the tree, so an internal drag image (at 0.8 alpha) and the tooltip appear above
// every view.
void CFrame::drawOverlays(CDrawContext* context) {
    if (drag_ && drag_->internal && drag_->image) {
        const CPoint at = drag_->where + drag_->offset;
        context->drawBitmap(drag_->image, CRect(at, drag_->image->getSize()), CPoint(0, 0), 0.8f);
    }
    if (!tooltipText_.empty()) {
        // The tooltip's colours, font and mode are saved and restored around it, so they do not
        // carry over to later drawing.
        context->saveGlobalState();
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFillColor(CColor(255, 255, 225, 255));
        context->setFrameColor(CColor(60, 60, 60, 255));
        context->drawRect(tooltipRect_, kDrawFilledAndStroked);
        context->setFont(kNormalFontSmaller);
        context->setFontColor(kBlackCColor);
        context->drawString(tooltipText_, tooltipRect_, kCenterText);
        context->restoreGlobalState();
    }
}

// Paints the whole surface as one dirty area in device pixels, so the surface should be the view
// size times the scale factor. Fails for a null or errored surface. The flush completes the
// drawing before the caller reads pixels.
bool CFrame::renderTo(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_t* cr = cairo_create(surface);
    const CRect all(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    platformDrawRect(cr, all);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return true;
}

bool CFrame::writePNG(const std::string& path) {
    // An offscreen frame first paints its pending dirty areas and then writes its own surface.
    if (OffscreenPlatformFrame* offscreen = getOffscreen()) {
        offscreen->paintDirty();
        return offscreen->writePNG(path);
    }
    const CRect& r = getViewSize();
    // Otherwise a temporary surface of the view size times the scale factor, rounded and at least
    // 1 pixel each way, is rendered and written.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(1, static_cast<int>(std::lround(r.getWidth() * getScaleFactor()))),
        std::max(1, static_cast<int>(std::lround(r.getHeight() * getScaleFactor()))));
    const bool ok = renderTo(surface) && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// ---- Mouse -----------------------------------------------------------------------------

bool CFrame::getCurrentMouseLocation(CPoint& where) const {
    // The platform's live position is preferred; otherwise the last position seen, but only while
    // the pointer is known to be inside.
    CPoint p;
    if (platform_ && platform_->getCurrentMousePosition(p)) {
        where = toFrame(p);
        return true;
    }
    if (!mouseInside_)
        return false;
    where = lastMouse_;
    return true;
}

CButtonState CFrame::getCurrentMouseButtons() const {
    CButtonState buttons;
    if (platform_)
        platform_->getCurrentMouseButtons(buttons);
    return buttons;
}

// A press at a new position first updates the hover, unless a view holds the capture. Observers
// see the press before any view. One that handles it takes the whole gesture, and the flag makes
// the matching moves and release be swallowed too. Each observer is checked against the live list
// because an earlier one may have unregistered it.
CMouseEventResult CFrame::platformOnMouseDown(const CPoint& wherePx, const CButtonState& buttons) {
    if (closePending_)
        return kMouseEventNotHandled;
    EventScope scope(this);
    const CPoint where = toFrame(wherePx);
    // A press where the pointer was not seen before enters the views there first.
    if (!mouseInside_ || where != lastMouse_) {
        lastMouse_ = where;
        mouseInside_ = true;
        if (!mouseDownView_)
            updateHover(where, buttons);
    }
    hideTooltip();
    observerTookPress_ = false;
    modalOutsidePress_ = false;

    for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers_)) {
        if (std::find(mouseObservers_.begin(), mouseObservers_.end(), o) == mouseObservers_.end())
            continue;
        if (o->onMouseDown(this, where, buttons) == kMouseEventHandled) {
            observerTookPress_ = true;
            return kMouseEventHandled;
        }
        if (closePending_)
            return kMouseEventHandled;
    }

    // Only the modal view takes presses. One outside it just clears the focus, and its release is
    // swallowed. Capture starts only if the press was handled and the view is still the current
    // modal child, since its handler may have ended the session.
    if (CView* modal = modalRoot()) {
        SharedPointer<CView> keep(modal);
        if (!modal->isVisible() || !modal->getMouseEnabled() || !modal->hitTest(where, buttons)) {
            // Outside the modal view: the press only takes the focus away (committing an edit).
            modalOutsidePress_ = true;
            setFocusView(nullptr);
            return kMouseEventHandled;
        }
        CView* target = modal->isContainer() ? static_cast<CViewContainer*>(modal)->getViewAt(where, true) : modal;
        if (target && target->wantsFocus())
            setFocusView(target);
        CPoint p = where;
        const CMouseEventResult result = modal->onMouseDown(p, buttons);
        if (result == kMouseEventHandled && modal->getParentView() == this && modalRoot() == modal) {
            mouseDownView_ = modal;
            if (platform_)
                platform_->setMouseCapture(true);
        }
        return kMouseEventHandled;
    }

    // Focus follows the press: to a view that takes it, away from any other.
    CView* target = getViewAt(where, true);
    if (target && target->wantsFocus())
        setFocusView(target);
    else if (focusView_ && target != focusView_)
        setFocusView(nullptr);

    CPoint p = where;
    // After the container dispatch, a handled press captures the pointer so that moves and the
    // release still arrive if it leaves the window.
    const CMouseEventResult result = CViewContainer::onMouseDown(p, buttons);
    if (result == kMouseEventHandled && platform_)
        platform_->setMouseCapture(true);
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp(const CPoint& wherePx, const CButtonState& buttons) {
    if (closePending_)
        return kMouseEventNotHandled;
    EventScope scope(this);
    const CPoint where = toFrame(wherePx);
    lastMouse_ = where;
    if (drag_ && drag_->internal) {
        std::unique_ptr<DragSession> drag = std::move(drag_);
        invalidateDragImage();
        drag_ = nullptr;
        // The drop goes to whatever target is under the release point, and then the capture is
        // cleared and the hover rebuilt with no buttons.
        dragDrop(drag->data, where, buttons);
        clearMouseDownChain();
        updateHover(where, 0);
        return kMouseEventHandled;
    }
    // The release that ends a press taken by an observer or landing outside the modal view is
    // swallowed, and the flags are reset.
    if (observerTookPress_ || modalOutsidePress_) {
        observerTookPress_ = modalOutsidePress_ = false;
        return kMouseEventHandled;
    }
    CPoint p = where;
    // The capture is released after the views handle the release, and the hover is recomputed with
    // no buttons down.
    const CMouseEventResult result = CViewContainer::onMouseUp(p, buttons);
    if (platform_)
        platform_->setMouseCapture(false);
    updateHover(where, 0);
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(const CPoint& wherePx, const CButtonState& buttons) {
    if (closePending_)
        return kMouseEventNotHandled;
    EventScope scope(this);
    const CPoint where = toFrame(wherePx);
    const bool moved = !mouseInside_ || where != lastMouse_;
    lastMouse_ = where;
    mouseInside_ = true;
    // Moving hides a shown tooltip and forgets its view, so updateHover schedules it again after
    // the delay.
    if (moved && !tooltipText_.empty())
        hideTooltip(), tooltipView_ = nullptr;

    for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers_)) {
        if (std::find(mouseObservers_.begin(), mouseObservers_.end(), o) == mouseObservers_.end())
            continue;
        if (o->onMouseMoved(this, where, buttons) == kMouseEventHandled)
            return kMouseEventHandled;
    }
    // The image is invalidated at the old and the new position, so both spots repaint. The drag
    // then updates its target.
    if (drag_ && drag_->internal) {
        invalidateDragImage();
        drag_->where = where;
        invalidateDragImage();
        dragOver(drag_->data, where, buttons);
        return kMouseEventHandled;
    }
    if (observerTookPress_ || modalOutsidePress_)
        return kMouseEventHandled;

    // While a view holds the capture, the hover stays as it was.
    const bool captured = mouseDownView_ != nullptr;
    if (!captured)
        updateHover(where, buttons);
    CPoint p = where;
    // Without a capture, a modal view gets only moves over it; other moves go unhandled.
    if (CView* modal = modalRoot()) {
        if (!captured) {
            SharedPointer<CView> keep(modal);
            if (!modal->hitTest(where, buttons))
                return kMouseEventNotHandled;
            return modal->onMouseMoved(p, buttons);
        }
    }
    return CViewContainer::onMouseMoved(p, buttons);
}

// The hover survives an exit during a capture because the release will still come and rebuild it.
CMouseEventResult CFrame::platformOnMouseExited(const CPoint&, const CButtonState& buttons) {
    if (closePending_)
        return kMouseEventNotHandled;
    EventScope scope(this);
    mouseInside_ = false;
    if (mouseDownView_)
        return kMouseEventHandled;  // captured: the release still comes
    clearHover(buttons);
    return kMouseEventHandled;
}

bool CFrame::platformOnMouseWheel(const CPoint& wherePx, CMouseWheelAxis axis, float distance,
                                  const CButtonState& buttons) {
    // A non-finite wheel distance is refused before it reaches any view.
    if (closePending_ || !std::isfinite(distance))
        return false;
    EventScope scope(this);
    const CPoint where = toFrame(wherePx);
    lastMouse_ = where;
    hideTooltip();
    // While modal, wheel turns outside the modal view are reported handled, so they go nowhere.
    if (CView* modal = modalRoot()) {
        SharedPointer<CView> keep(modal);
        if (!modal->hitTest(where, buttons))
            return true;  // swallowed while modal
        return modal->onWheel(where, axis, distance, buttons);
    }
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

// ---- Keys ------------------------------------------------------------------------------

bool CFrame::platformOnKeyDown(const VstKeyCode& key) {
    if (closePending_)
        return false;
    EventScope scope(this);
    hideTooltip();
    return dispatchKey(key, &IKeyboardHook::onKeyDown, &CView::onKeyDown);
}

bool CFrame::platformOnKeyUp(const VstKeyCode& key) {
    if (closePending_)
        return false;
    EventScope scope(this);
    return dispatchKey(key, &IKeyboardHook::onKeyUp, &CView::onKeyUp);
}

// The hooks first, in the order they registered (one that unregisters during the dispatch is
// passed by), then the focus view (or the modal view) and its parents up to the frame.
bool CFrame::dispatchKey(const VstKeyCode& key, int32_t (IKeyboardHook::*hookCall)(const VstKeyCode&, CFrame*),
                         int32_t (CView::*viewCall)(VstKeyCode&)) {
    for (IKeyboardHook* hook : std::vector<IKeyboardHook*>(keyboardHooks_)) {
        if (std::find(keyboardHooks_.begin(), keyboardHooks_.end(), hook) == keyboardHooks_.end())
            continue;
        if ((hook->*hookCall)(key, this) == 1)
            return true;
        if (closePending_)
            return true;
    }
    CView* target = focusView_ ? focusView_ : modalRoot();
    for (SharedPointer<CView> view(target); view;) {
        VstKeyCode copy = key;
        if ((view.get()->*viewCall)(copy) == 1)
            return true;
        CView* parent = view->getParentView();
        if (!parent || parent == this)
            break;
        view = SharedPointer<CView>(parent);
    }
    return false;
}

// Gaining focus changes nothing; the focus view is set again by the next press.
void CFrame::platformOnFocusChanged(bool hasFocus) {
    if (closePending_ || hasFocus)
        return;
    EventScope scope(this);
    // The window lost the keyboard: the focus view loses it too (an open edit commits).
    setFocusView(nullptr);
}

// ---- Drag and drop ---------------------------------------------------------------------

IDropTarget* CFrame::findDropTarget(const CPoint& where, CView** view, CPoint* local) {
    // The first view in the list with a drop target wins. The modal view is appended after its
    // children, so they are asked first. Under a modal view the frame's own target is never used.
    // Both out parameters are always set.
    std::vector<CView*> views;
    if (CView* modal = modalRoot()) {
        if (modal->hitTest(where)) {
            if (modal->isContainer())
                static_cast<CViewContainer*>(modal)->getViewsAt(where, views);
            views.push_back(modal);
        }
    } else {
        getViewsAt(where, views);
    }
    for (CView* v : views) {
        if (IDropTarget* target = v->getDropTarget()) {
            *view = v;
            *local = where;
            v->frameToLocal(*local);
            return target;
        }
    }
    *view = this;
    *local = where;
    return modalRoot() ? nullptr : getDropTarget();
}

// A change of target or view sends a leave to the old target, with the point in the old view's
// coordinates, and an enter to the new one. An unchanged target gets a move. No target means
// DragOperation::None.
DragOperation CFrame::dragOver(const DataPackage& data, const CPoint& where, const CButtonState& buttons) {
    CView* view = nullptr;
    CPoint local;
    IDropTarget* target = findDropTarget(where, &view, &local);
    DragEventData event{&data, local, buttons};
    if (target != dragTarget_ || view != dragTargetView_) {
        if (dragTarget_) {
            CPoint oldLocal = where;
            if (dragTargetView_)
                dragTargetView_->frameToLocal(oldLocal);
            dragTarget_->onDragLeave(DragEventData{&data, oldLocal, buttons});
        }
        dragTarget_ = target;
        dragTargetView_ = view;
        if (!target)
            return DragOperation::None;
        return target->onDragEnter(event);
    }
    return target ? target->onDragMove(event) : DragOperation::None;
}

void CFrame::dragLeave(const DataPackage& data, const CPoint& where, const CButtonState& buttons) {
    if (dragTarget_) {
        CPoint local = where;
        if (dragTargetView_)
            dragTargetView_->frameToLocal(local);
        dragTarget_->onDragLeave(DragEventData{&data, local, buttons});
    }
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
}

// A drop on a target the drag never entered gets an enter first. The tracking is cleared before
// onDrop, so the next drag starts fresh.
bool CFrame::dragDrop(const DataPackage& data, const CPoint& where, const CButtonState& buttons) {
    CView* view = nullptr;
    CPoint local;
    IDropTarget* target = findDropTarget(where, &view, &local);
    if (target != dragTarget_ || view != dragTargetView_) {
        // Dropped somewhere the drag never entered: enter first, as the target expects.
        dragLeave(data, where, buttons);
        if (target)
            target->onDragEnter(DragEventData{&data, local, buttons});
    }
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
    return target ? target->onDrop(DragEventData{&data, local, buttons}) : false;
}

DragOperation CFrame::platformOnDragEnter(const DragEventData& drag) {
    if (closePending_ || !drag.data)
        return DragOperation::None;
    EventScope scope(this);
    // Tracking is reset so that a target left over from an earlier drag gets no leave.
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
    return dragOver(*drag.data, toFrame(drag.pos), drag.modifiers);
}

DragOperation CFrame::platformOnDragMove(const DragEventData& drag) {
    if (closePending_ || !drag.data)
        return DragOperation::None;
    EventScope scope(this);
    return dragOver(*drag.data, toFrame(drag.pos), drag.modifiers);
}

void CFrame::platformOnDragLeave(const DragEventData& drag) {
    if (closePending_ || !drag.data)
        return;
    EventScope scope(this);
    dragLeave(*drag.data, toFrame(drag.pos), drag.modifiers);
}

bool CFrame::platformOnDrop(const DragEventData& drag) {
    if (closePending_ || !drag.data)
        return false;
    EventScope scope(this);
    return dragDrop(*drag.data, toFrame(drag.pos), drag.modifiers);
}

void CFrame::invalidateDragImage() {
    if (drag_ && drag_->image)
        invalidRect(CRect(drag_->where + drag_->offset, drag_->image->getSize()));
}

// Refused with no platform frame, with a drag already running, with empty data or while closing.
// The platform drag gets the image surface and offset at the scale factor. If the platform
// refuses, the frame carries the drag itself from the last pointer position: moves update it and
// the release drops it.
bool CFrame::doDrag(const DataPackage& data, const CPoint& offset, CBitmap* image) {
    if (!platform_ || drag_ || data.empty() || closePending_)
        return false;
    cairo_surface_t* surface = image ? image->getSurface(getScaleFactor()) : nullptr;
    if (platform_->startDrag(data, offset * getScaleFactor(), surface))
        return true;
    drag_ = std::make_unique<DragSession>();
    drag_->data = data;
    drag_->offset = offset;
    drag_->image = image;
    if (image)
        image->remember();
    drag_->where = lastMouse_;
    drag_->internal = true;
    hideTooltip();
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
    invalidateDragImage();
    dragOver(drag_->data, lastMouse_, getCurrentMouseButtons());
    return true;
}

}  // namespace VSTGUI
