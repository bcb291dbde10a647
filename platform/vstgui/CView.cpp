/*
 * Implements the base view: geometry and hit testing, coordinate mapping through the chain of
 * parent containers, redraw requests forwarded to the frame, and the attach/remove handshake that
 * sets and clears parent_ and frame_. Every event handler here declines (not handled, false or
 * -1), so a view takes input only by overriding them. The background bitmap is reference-counted:
 * the copy constructor and setBackground remember it, setBackground and the destructor forget it.
 * No redraw request reaches anything until attached() has set frame_.
 */
#include "platform/vstgui/CView.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CViewContainer.h"

#include <algorithm>

namespace VSTGUI {

CView::CView(const CRect& size) : size_(size), mouseableArea_(size) {}

// parent_, frame_, dirty_ and attached_ are not copied, so a copy starts detached.
CView::CView(const CView& other)
    : CBaseObject(other),
      size_(other.size_),
      mouseableArea_(other.mouseableArea_),
      background_(other.background_),
      dropTarget_(other.dropTarget_),
      tooltip_(other.tooltip_),
      alpha_(other.alpha_),
      visible_(other.visible_),
      transparent_(other.transparent_),
      mouseEnabled_(other.mouseEnabled_),
      wantsFocus_(other.wantsFocus_) {
    // The copy points at the same bitmap, so it takes its own reference.
    if (background_)
        background_->remember();
}

CView::~CView() {
    if (background_)
        background_->forget();
}

void CView::draw(CDrawContext* context) {
    if (background_)
        context->drawBitmap(background_, size_);
}

void CView::drawRect(CDrawContext* context, const CRect&) {
    // The update rectangle is ignored and the whole view drawn.
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}
bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) {
    return false;
}
int32_t CView::onKeyDown(VstKeyCode&) {
    return -1;
}
int32_t CView::onKeyUp(VstKeyCode&) {
    return -1;
}

bool CView::hitTest(const CPoint& where, const CButtonState&) {
    return mouseableArea_.pointInside(where);
}

void CView::setViewSize(const CRect& rect, bool invalidate) {
    if (rect == size_)
        return;
    // The old rectangle is invalidated before the change and the new one after, so both areas
    // repaint.
    if (invalidate)
        invalid();
    // The mouseable area follows the view's move, keeping its offset and size.
    mouseableArea_.offset(rect.left - size_.left, rect.top - size_.top);
    // Compared against the old size_: a mouseable area equal to the view grows with it, a custom
    // one only moves. Example: view and area (0,0,100,50) set to (10,10,130,60); the area is
    // offset to (10,10,110,60), its 100x50 equals the old size, so it becomes (10,10,130,60).
    if (mouseableArea_.getSize() == size_.getSize())
        mouseableArea_ = rect;
    size_ = rect;
    if (invalidate)
        invalid();
}

CPoint& CView::localToFrame(CPoint& point) const {
    // Adds each container's top-left plus its container offset, stopping at the frame without
    // adding its origin. Example: a container at (20,30) with offset (0,-10) directly in the frame
    // maps (5,5) to (25,25).
    for (const CViewContainer* p = parent_; p; p = p->getParentView()) {
        if (p == static_cast<const CView*>(frame_))
            break;
        const CPoint origin = p->getViewSize().getTopLeft() + p->getContainerOffset();
        point = point + origin;
    }
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
    // The inverse of localToFrame: the same origins, subtracted.
    for (const CViewContainer* p = parent_; p; p = p->getParentView()) {
        if (p == static_cast<const CView*>(frame_))
            break;
        const CPoint origin = p->getViewSize().getTopLeft() + p->getContainerOffset();
        point = point - origin;
    }
    return point;
}

CRect& CView::localToFrame(CRect& rect) const {
    // Only the top-left is mapped and the size kept, since the mapping is a pure translation.
    CPoint tl = rect.getTopLeft();
    localToFrame(tl);
    rect.moveTo(tl.x, tl.y);
    return rect;
}

CRect& CView::translateToGlobal(CRect& rect) const {
    localToFrame(rect);
    // Without a frame the rectangle stays in frame units, unscaled.
    if (frame_)
        rect.scale(frame_->getScaleFactor());
    return rect;
}

CPoint& CView::translateToGlobal(CPoint& point) const {
    localToFrame(point);
    if (frame_)
        point = point * frame_->getScaleFactor();
    return point;
}

void CView::setDirty(bool state) {
    if (state) {
        // Always ask: the frame's dirty region merges repeats, and a view inside a hidden
        // container is never drawn, so its flag alone cannot say whether a paint is coming.
        dirty_ = true;
        invalidRect(size_);
    } else {
        dirty_ = false;
    }
}

void CView::invalid() {
    // Unlike setDirty(true), this clears dirty_; both ask for the same rectangle.
    dirty_ = false;
    invalidRect(size_);
}

void CView::invalidRect(const CRect& rect) {
    // Nothing is asked before attachment (no frame) or for an empty rectangle.
    if (!frame_ || rect.isEmpty())
        return;
    // Nothing of a view inside a hidden container is drawn: its changes repaint nothing. The
    // container shown again repaints its whole rectangle.
    if (!isShown())
        return;
    CRect r = rect;
    // rect is in parent coordinates; it is mapped to the frame's before being handed on.
    localToFrame(r);
    frame_->invalidRect(r);
}

bool CView::isShown() const {
    // Walks parent_ links, so a detached view answers for its own flag alone.
    for (const CView* view = this; view; view = view->parent_)
        if (!view->visible_)
            return false;
    return true;
}

bool CView::isInside(const CView* ancestor) const {
    // The view itself counts, so a view is inside itself.
    for (const CView* view = this; view; view = view->parent_)
        if (view == ancestor)
            return true;
    return false;
}

void CView::setVisible(bool state) {
    if (visible_ == state)
        return;
    // The rectangle is invalidated while the view is still shown when hiding, and after it is
    // shown again when showing, because invalidRect asks nothing for a view that is not shown.
    if (visible_)
        invalid();
    visible_ = state;
    if (visible_)
        invalid();
    // Only hiding is reported to the frame, and only while attached.
    if (!visible_ && frame_)
        frame_->onViewHidden(this);
}

void CView::setTransparency(bool state) {
    if (transparent_ == state)
        return;
    transparent_ = state;
    invalid();
}

void CView::setAlphaValue(float alpha) {
    // Clamped to 0..1 before comparing, so 1.5 on a view already at 1 does nothing.
    alpha = std::clamp(alpha, 0.f, 1.f);
    if (alpha_ == alpha)
        return;
    alpha_ = alpha;
    invalid();
}

void CView::setBackground(CBitmap* bitmap) {
    if (bitmap == background_)
        return;
    // Null clears the background; the view repaints either way.
    if (bitmap)
        bitmap->remember();
    if (background_)
        background_->forget();
    background_ = bitmap;
    invalid();
}

bool CView::attached(CView* parent) {
    // A second attach without a removal in between is refused and changes nothing.
    if (attached_)
        return false;
    // parent_ is null when the parent is not a container, while frame_ is still taken from it.
    parent_ = dynamic_cast<CViewContainer*>(parent);
    frame_ = parent ? parent->getFrame() : nullptr;
    attached_ = true;
    // A view marked dirty before attachment asked for nothing, having no frame, so the flag starts
    // over.
    dirty_ = false;
    return true;
}

bool CView::removed(CView*) {
    if (!attached_)
        return false;
    // The frame is told while the view still has its frame_ and parent_.
    if (frame_)
        frame_->onViewRemoved(this);
    attached_ = false;
    parent_ = nullptr;
    frame_ = nullptr;
    return true;
}

}  // namespace VSTGUI
