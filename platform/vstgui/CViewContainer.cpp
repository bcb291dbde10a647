/*
 * Implements the container: an ordered list of children, drawn first to last so later ones lie on
 * top, and the routing of drawing, hit testing and mouse and wheel events to them in child
 * coordinates (its top-left plus the container offset). Events go to the topmost child first by
 * walking the list from the back. A child that handles a mouse down becomes mouseDownView_ and
 * gets the moves and the release until onMouseUp clears it. Children added to a detached container
 * get only parent_; attached() later gives them the frame, and removed() takes it away while
 * keeping them as children.
 */
#include "platform/vstgui/CViewContainer.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor_(other.backgroundColor_), containerOffset_(other.containerOffset_) {
    // Each child is copied with newCopy and added; the copy is detached, so the new children get
    // only parent_.
    for (CView* child : other.children_)
        addView(child->newCopy());
}

CViewContainer::~CViewContainer() {
    // addView takes over the caller's reference, so the container forgets every child when it
    // goes.
    removeAll(true);
}

bool CViewContainer::addView(CView* view) {
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, CView* before) {
    // Refused: null, the container itself, or a view that already has a parent or is attached,
    // which also rules out adding the same view twice.
    if (!view || view == this || view->getParentView() || view->isAttached())
        return false;
    // When before is not a child (null included), the view goes at the end, on top.
    auto at = std::find(children_.begin(), children_.end(), before);
    children_.insert(at, view);
    // In an attached container the child gets its frame at once and asks for a repaint; in a
    // detached one only parent_ is set, and attached() attaches it later.
    if (isAttached()) {
        view->attached(this);
        view->invalid();
    } else {
        view->parent_ = this;
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    auto it = std::find(children_.begin(), children_.end(), view);
    if (it == children_.end())
        return false;
    // Invalidated before leaving the list, while it still has its frame, so its old area repaints.
    view->invalid();
    children_.erase(it);
    // A removed child must not keep receiving the captured pointer.
    if (mouseDownView_ == view)
        mouseDownView_ = nullptr;
    if (view->isAttached())
        view->removed(this);
    // Set here as well because removed() clears parent_ only for an attached view.
    view->parent_ = nullptr;
    // With withForget the container's reference is dropped; otherwise the caller takes it over.
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget) {
    // One at a time from the end, so a view's removal code sees a consistent container.
    while (!children_.empty())
        removeView(children_.back(), withForget);
    return true;
}

// With deep, nested containers are searched depth first and the first match answers.
bool CViewContainer::isChild(const CView* view, bool deep) const {
    for (CView* child : children_) {
        if (child == view)
            return true;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (container->isChild(view, true))
                    return true;
    }
    return false;
}

bool CViewContainer::changeViewZOrder(CView* view, uint32_t newIndex) {
    auto it = std::find(children_.begin(), children_.end(), view);
    if (it == children_.end())
        return false;
    children_.erase(it);
    // An index past the end puts the view last, on top; 0 puts it first, beneath all others.
    // Example: with 3 children, moving one to index 5 leaves 2 after the erase, so the index
    // becomes 2 and the view is appended.
    newIndex = std::min<uint32_t>(newIndex, static_cast<uint32_t>(children_.size()));
    children_.insert(children_.begin() + newIndex, view);
    // Only the moved view's rectangle is asked to repaint.
    view->invalid();
    return true;
}

void CViewContainer::setBackgroundColor(const CColor& color) {
    if (backgroundColor_ == color)
        return;
    backgroundColor_ = color;
    invalid();
}

void CViewContainer::setContainerOffset(const CPoint& offset) {
    if (offset == containerOffset_)
        return;
    containerOffset_ = offset;
    invalid();
}

CPoint CViewContainer::toChildCoordinates(const CPoint& where) const {
    // Example: a container at (100,50) with offset (0,-20) maps (110,40) to (10,10).
    return where - getViewSize().getTopLeft() - containerOffset_;
}

void CViewContainer::draw(CDrawContext* context) {
    drawRect(context, getViewSize());
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
    if (getTransparency())
        return;
    CRect r = getViewSize();
    // The fill is limited to the part of the view inside updateRect, while the bitmap is given the
    // whole view rectangle.
    r.bound(updateRect);
    context->setFillColor(backgroundColor_);
    context->drawRect(r, kDrawFilled);
    if (CBitmap* bitmap = getBackground())
        context->drawBitmap(bitmap, getViewSize());
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    drawBackgroundRect(context, updateRect);
    // Children draw in our coordinates, each inside its own rectangle and our visible part.
    CRect visible = getViewSize();
    visible.bound(updateRect);
    if (visible.isEmpty())
        return;
    // origin is where child coordinates start; childUpdate is the visible part in those
    // coordinates, the same space as each child's getViewSize.
    const CPoint origin = getViewSize().getTopLeft() + containerOffset_;
    CRect childUpdate = visible;
    childUpdate.offset(-origin.x, -origin.y);
    context->saveGlobalState();
    // With the origin moved, each child draws at its own rectangle.
    context->offsetOrigin(origin);
    for (CView* child : children_) {
        // Skipped: a hidden child, one with alpha 0, or one whose checkUpdate rejects the update
        // area.
        if (!child->isVisible() || child->getAlphaValue() <= 0 || !child->checkUpdate(childUpdate))
            continue;
        CRect clip = child->getViewSize();
        clip.bound(childUpdate);
        if (clip.isEmpty())
            continue;
        context->saveGlobalState();
        context->enterView(clip, child->getAlphaValue());
        // An outer clip can leave nothing of the child; its saved state is restored before
        // skipping so every save stays paired with a restore.
        if (context->getClipRect().isEmpty()) {
            context->restoreGlobalState();
            continue;
        }
        // The child gets only its clipped part as update rectangle, and its dirty flag is cleared
        // now that it is painted.
        child->drawRect(context, clip);
        child->setDirty(false);
        context->restoreGlobalState();
    }
    context->restoreGlobalState();
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    // The topmost hit child wins; with deep, a hit container answers with its innermost hit child,
    // or with itself when none of its children is hit.
    const CPoint local = toChildCoordinates(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local))
            continue;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (CView* inner = container->getViewAt(local, true))
                    return inner;
        return child;
    }
    return nullptr;
}

void CViewContainer::getViewsAt(const CPoint& where, std::vector<CView*>& views) const {
    const CPoint local = toChildCoordinates(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local))
            continue;
        // Always recursive: for each hit child its own hits come before it, and upper siblings
        // before lower ones, so the list runs from innermost and topmost outward.
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->getViewsAt(local, views);
        views.push_back(child);
    }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const CPoint local = toChildCoordinates(where);
    // Children may remove themselves (or others) while handling: walk a held copy.
    std::vector<SharedPointer<CView>> candidates;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        candidates.emplace_back(*it);
    for (const SharedPointer<CView>& child : candidates) {
        // A child removed by an earlier handler in this walk no longer has this parent and is
        // skipped; the held SharedPointer keeps it alive meanwhile.
        if (child->getParentView() != this || !child->isVisible() || !child->getMouseEnabled())
            continue;
        // Each child gets its own copy of the point, so a handler that changes it cannot shift the
        // next child's test.
        CPoint p = local;
        if (!child->hitTest(p, buttons))
            continue;
        const CMouseEventResult result = child->onMouseDown(p, buttons);
        if (result == kMouseEventNotHandled)
            continue;
        // Only kMouseEventHandled captures, and only if the child is still ours after handling;
        // other results are passed up without capture.
        if (result == kMouseEventHandled && child->getParentView() == this)
            mouseDownView_ = child.get();
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (!mouseDownView_)
        return kMouseEventNotHandled;
    // Held and cleared before the call, so a child that removes itself in onMouseUp leaves no
    // stale pointer behind.
    SharedPointer<CView> child(mouseDownView_);
    mouseDownView_ = nullptr;
    CPoint p = toChildCoordinates(where);
    child->onMouseUp(p, buttons);
    // The release is reported handled whatever the child answers.
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const CPoint local = toChildCoordinates(where);
    if (mouseDownView_) {
        SharedPointer<CView> child(mouseDownView_);
        CPoint p = local;
        const CMouseEventResult result = child->onMouseMoved(p, buttons);
        // While captured, the move is reported handled to the caller even when the child declines.
        return result == kMouseEventNotHandled ? kMouseEventHandled : result;
    }
    // Hover: the topmost child under the pointer.
    std::vector<SharedPointer<CView>> candidates;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        candidates.emplace_back(*it);
    for (const SharedPointer<CView>& child : candidates) {
        if (child->getParentView() != this || !child->isVisible() || !child->getMouseEnabled())
            continue;
        CPoint p = local;
        if (!child->hitTest(p, buttons))
            continue;
        // The first hit child's answer is returned as it is, even not handled: the hover goes no
        // lower.
        return child->onMouseMoved(p, buttons);
    }
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons) {
    const CPoint local = toChildCoordinates(where);
    std::vector<SharedPointer<CView>> candidates;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        candidates.emplace_back(*it);
    for (const SharedPointer<CView>& child : candidates) {
        if (child->getParentView() != this || !child->isVisible() || !child->getMouseEnabled())
            continue;
        if (!child->hitTest(local, buttons))
            continue;
        // Not taken: on to the view beneath.
        if (child->onWheel(local, axis, distance, buttons))
            return true;
    }
    return false;
}

void CViewContainer::setViewSize(const CRect& rect, bool invalidate) {
    // Children are neither moved nor resized; their rectangles are relative to this one and move
    // along with it.
    CView::setViewSize(rect, invalidate);
}

bool CViewContainer::attached(CView* parent) {
    if (!CView::attached(parent))
        return false;
    for (CView* child : children_) {
        // CView::attached above has already set this container's frame_, so each child takes it
        // from here.
        child->parent_ = nullptr;
        child->attached(this);
    }
    return true;
}

bool CViewContainer::removed(CView* parent) {
    if (!isAttached())
        return false;
    // Any capture is dropped along with the frame.
    mouseDownView_ = nullptr;
    for (CView* child : children_) {
        // Children are detached while this container still has its frame, then get parent_ back so
        // they stay its children, as addView leaves them in a detached container.
        child->removed(this);
        child->parent_ = this;
    }
    // The container detaches last.
    return CView::removed(parent);
}

}  // namespace VSTGUI
