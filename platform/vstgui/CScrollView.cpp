/*
 * Implements a scroll bar control and a scroll view that joins a content container with up to two
 * such bars. The scroll view keeps one offset, and scrollTo is the only place that clamps it,
 * moves the content by the negated offset and pushes visible fraction and position into the bars.
 * A bar reports user moves through valueChanged to its listener, the scroll view, which turns the
 * 0..1 value back into an offset and calls scrollTo again. The view size, the scrollbar width and
 * which bars exist all change the visible area and so the largest offset, which is why layout runs
 * after each of them and ends in scrollTo.
 */
#include "platform/vstgui/CScrollView.h"

#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// ---- CScrollbar ------------------------------------------------------------------------

CScrollbar::CScrollbar(const CRect& size, IControlListener* listener, int32_t tag, Direction direction)
    : CControl(size, listener, tag), direction_(direction) {
    // Starts at the top or left end of the track.
    setValue(0);
}

void CScrollbar::setVisibleFraction(double fraction) {
    // A NaN or infinite fraction falls back to 1, which makes the bar immovable because
    // onMouseDown and onWheel both refuse at a fraction of 1 or more.
    visibleFraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
    setDirty();
}

void CScrollbar::setFrameColor(const CColor& color) {
    frameColor_ = color;
    setDirty();
}
void CScrollbar::setScrollerColor(const CColor& color) {
    scrollerColor_ = color;
    setDirty();
}
void CScrollbar::setBackgroundColor(const CColor& color) {
    backgroundColor_ = color;
    setDirty();
}

CRect CScrollbar::getScrollerRect() const {
    const CRect& r = getViewSize();
    const bool vertical = direction_ == kVertical;
    const CCoord length = vertical ? r.getHeight() : r.getWidth();
    // The scroller is the track length times the fraction, rounded, but never shorter than 8
    // units, or than the whole track when that is shorter. Example: track 200, fraction 0.25 gives
    // 50 and value 0.5 gives start round(150 x 0.5) = 75; fraction 0.01 gives round(2) = 2, raised
    // to 8.
    const CCoord scroller = std::max<CCoord>(std::min<CCoord>(8, length), std::round(length * visibleFraction_));
    const CCoord start = std::round((length - scroller) * getValue());
    return vertical ? CRect(r.left, r.top + start, r.right, r.top + start + scroller)
                    : CRect(r.left + start, r.top, r.left + start + scroller, r.bottom);
}

void CScrollbar::draw(CDrawContext* context) {
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFillColor(backgroundColor_);
    context->drawRect(getViewSize(), kDrawFilled);
    CRect scroller = getScrollerRect();
    scroller.inset(1, 1);
    context->setFillColor(scrollerColor_);
    context->setFrameColor(frameColor_);
    context->drawRect(scroller, kDrawFilledAndStroked);
    setDirty(false);
}

void CScrollbar::moveScrollerTo(CCoord start) {
    const CRect& r = getViewSize();
    const CRect scroller = getScrollerRect();
    const bool vertical = direction_ == kVertical;
    // Free travel is the track minus the scroller; the new value is start / free, so with track
    // 200 and scroller 50 a start of 75 gives 0.5.
    const CCoord free = vertical ? r.getHeight() - scroller.getHeight() : r.getWidth() - scroller.getWidth();
    // When the scroller fills the track there is nothing to move, and this also avoids dividing by
    // zero.
    if (free <= 0)
        return;
    // Clamping keeps pages and drags past either end at 0 or 1.
    const float value = static_cast<float>(std::clamp(start / free, 0.0, 1.0));
    // An unchanged value sends no valueChanged, so pressing at an end reports nothing.
    if (value == getValue())
        return;
    setValue(value);
    setDirty();
    valueChanged();
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton() || visibleFraction_ >= 1)
        return kMouseEventNotHandled;
    const CRect scroller = getScrollerRect();
    const bool vertical = direction_ == kVertical;
    const CCoord pos = vertical ? where.y - getViewSize().top : where.x - getViewSize().left;
    const CCoord start = vertical ? scroller.top - getViewSize().top : scroller.left - getViewSize().left;
    const CCoord length = vertical ? scroller.getHeight() : scroller.getWidth();
    // A press on the track outside the scroller pages by one scroller length towards the press
    // instead of starting a drag.
    if (!scroller.pointInside(where)) {
        // Page towards the press.
        moveScrollerTo(pos < start ? start - length : start + length);
        return kMouseEventHandled;
    }
    // beginEdit here pairs with the endEdit in onMouseUp, which runs only while dragging_ is set.
    beginEdit();
    dragging_ = true;
    // grab_ keeps where the scroller was taken, so it does not jump under the mouse. Example:
    // scroller at 75..125 and a press at 90 give grab 15; moving to 120 then asks for start 105.
    grab_ = pos - start;
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const bool vertical = direction_ == kVertical;
    const CCoord pos = vertical ? where.y - getViewSize().top : where.x - getViewSize().left;
    moveScrollerTo(pos - grab_);
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&) {
    if (dragging_)
        endEdit();
    dragging_ = false;
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    if (visibleFraction_ >= 1 || distance == 0)
        return false;
    const CRect scroller = getScrollerRect();
    const bool vertical = direction_ == kVertical;
    const CCoord start = vertical ? scroller.top - getViewSize().top : scroller.left - getViewSize().left;
    // Each wheel unit moves the scroller start by 10; a positive distance moves towards the top or
    // left.
    moveScrollerTo(start - distance * 10);
    return true;
}

// ---- CScrollView -----------------------------------------------------------------------

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth,
                         CBitmap* background)
    : CViewContainer(size), containerSize_(containerSize), style_(style), scrollbarWidth_(scrollbarWidth) {
    if (background)
        setBackground(background);
    // The content starts with an empty rectangle; layout at the end of the constructor sizes it
    // and the bars.
    content_ = new CViewContainer(CRect(0, 0, 0, 0));
    content_->setTransparency(true);
    // The base class addView is called directly because this class's own addView forwards into the
    // content.
    CViewContainer::addView(content_, nullptr);
    if (style_ & kVerticalScrollbar) {
        vertical_ = new CScrollbar(CRect(0, 0, 0, 0), this, 0, CScrollbar::kVertical);
        CViewContainer::addView(vertical_, nullptr);
    }
    if (style_ & kHorizontalScrollbar) {
        horizontal_ = new CScrollbar(CRect(0, 0, 0, 0), this, 1, CScrollbar::kHorizontal);
        CViewContainer::addView(horizontal_, nullptr);
    }
    layout();
}

bool CScrollView::addView(CView* view) {
    return content_->addView(view);
}
bool CScrollView::addView(CView* view, CView* before) {
    return content_->addView(view, before);
}
bool CScrollView::removeView(CView* view, bool withForget) {
    // The content and the bars are the scroll view's own children; every other view lives in the
    // content.
    if (view == content_ || view == vertical_ || view == horizontal_)
        return CViewContainer::removeView(view, withForget);
    return content_ && content_->removeView(view, withForget);
}
bool CScrollView::removeAll(bool withForget) {
    // Empties the content; the scroll view's own parts go only with the scroll view.
    return content_->removeAll(withForget);
}

// The visible area is in the scroll view's own coordinates from 0,0; each present bar takes
// scrollbarWidth_ off one side, and the result is never negative.
CRect CScrollView::getVisibleArea() const {
    const CRect& r = getViewSize();
    CCoord w = r.getWidth();
    CCoord h = r.getHeight();
    if (vertical_)
        w -= scrollbarWidth_;
    if (horizontal_)
        h -= scrollbarWidth_;
    return CRect(0, 0, std::max<CCoord>(0, w), std::max<CCoord>(0, h));
}

void CScrollView::layout() {
    const CRect visible = getVisibleArea();
    content_->setViewSize(visible, false);
    if (vertical_)
        vertical_->setViewSize(CRect(visible.right, 0, visible.right + scrollbarWidth_, visible.bottom), false);
    if (horizontal_)
        horizontal_->setViewSize(CRect(0, visible.bottom, visible.right, visible.bottom + scrollbarWidth_), false);
    // Clamps the existing offset again, since a larger view or a smaller container may have
    // lowered the largest offset.
    scrollTo(offset_);
}

void CScrollView::setContainerSize(const CRect& size) {
    containerSize_ = size;
    layout();
    invalid();
}

void CScrollView::setScrollbarWidth(CCoord width) {
    scrollbarWidth_ = std::max<CCoord>(0, width);
    layout();
    invalid();
}

void CScrollView::setViewSize(const CRect& rect, bool invalidate) {
    CViewContainer::setViewSize(rect, invalidate);
    layout();
}

void CScrollView::scrollTo(const CPoint& offset) {
    const CRect visible = getVisibleArea();
    // Example: content height 1000 and visible height 200 give maxY 800; a requested y of 900
    // becomes 800, the vertical fraction 0.2 and its value 1.0.
    const CCoord maxX = std::max<CCoord>(0, containerSize_.getWidth() - visible.getWidth());
    const CCoord maxY = std::max<CCoord>(0, containerSize_.getHeight() - visible.getHeight());
    offset_ = CPoint(std::clamp(offset.x, 0.0, maxX), std::clamp(offset.y, 0.0, maxY));
    // The content moves by the negated offset, so scrolling down moves it up.
    content_->setContainerOffset(CPoint(-offset_.x, -offset_.y));
    if (vertical_) {
        // A content height of zero or less counts as fully visible.
        vertical_->setVisibleFraction(containerSize_.getHeight() > 0 ? visible.getHeight() / containerSize_.getHeight()
                                                                     : 1);
        vertical_->setValue(maxY > 0 ? static_cast<float>(offset_.y / maxY) : 0.f);
        vertical_->setDirty();
    }
    if (horizontal_) {
        horizontal_->setVisibleFraction(containerSize_.getWidth() > 0 ? visible.getWidth() / containerSize_.getWidth()
                                                                      : 1);
        horizontal_->setValue(maxX > 0 ? static_cast<float>(offset_.x / maxX) : 0.f);
        horizontal_->setDirty();
    }
}

CPoint CScrollView::getScrollOffset() const {
    return offset_;
}

void CScrollView::valueChanged(CControl* control) {
    // The inverse of the mapping in scrollTo: value 0.5 with a largest offset of 800 gives y 400.
    const CRect visible = getVisibleArea();
    if (control == vertical_)
        scrollTo(CPoint(offset_.x,
                        control->getValue() * std::max<CCoord>(0, containerSize_.getHeight() - visible.getHeight())));
    else if (control == horizontal_)
        scrollTo(CPoint(control->getValue() * std::max<CCoord>(0, containerSize_.getWidth() - visible.getWidth()),
                        offset_.y));
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons) {
    // Child views get the wheel first; the scroll view scrolls only when none took it.
    if (CViewContainer::onWheel(where, axis, distance, buttons))
        return true;
    const CPoint before = offset_;
    // Each wheel unit scrolls 20. The Y axis scrolls vertically when there is a vertical bar;
    // otherwise a horizontal bar takes the wheel, where positive X moves right and positive Y
    // moves left.
    if (axis == kMouseWheelAxisY && vertical_)
        scrollTo(CPoint(offset_.x, offset_.y - distance * 20));
    else if (horizontal_)
        scrollTo(CPoint(offset_.x + (axis == kMouseWheelAxisX ? distance : -distance) * 20, offset_.y));
    // Answers false when clamping left the offset where it was, as at either end.
    return offset_ != before;
}

}  // namespace VSTGUI
