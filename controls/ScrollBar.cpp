#include "controls/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "controls/WaveformDisplay.h"
#include "controls/WaveformGeometry.h"
#include "platform/vstgui/CDrawContext.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

ScrollBar::ScrollBar(const CRect& size, WaveformDisplay& display) : CView(size), display_(&display) {
    display.setScrollBar(this);
    updateThumb();
}

void ScrollBar::updateThumb() {
    const double ratio = waveform::viewRatio(display_->getFullViewZoom(), display_->getZoom());
    const double width = std::max(1.0, std::trunc(display_->getWidth() / ratio));
    const double full = display_->getFullViewZoom();
    const double left = full == 0 ? 0 : std::trunc(display_->getStartFrame() / full);
    thumb_.left = std::isfinite(left) ? left : 0;
    thumb_.right = thumb_.left + width;
    invalid();
}

void ScrollBar::setThumbRect(const CRect& rect) {
    thumb_ = rect;
    invalid();
}

void ScrollBar::setThumbColor(const CColor& colour) {
    thumbColour_ = colour;
    invalid();
}

void ScrollBar::moveThumbTo(double left) {
    const double width = thumb_.getWidth();
    thumb_.left = left;
    thumb_.right = left + width;
}

void ScrollBar::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(thumbColour_);
    context->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1), kDrawStroked);
    context->setFillColor(thumbColour_);
    context->drawRect(CRect(thumb_).offset(r.left, r.top - 1), kDrawFilled);
}

CMouseEventResult ScrollBar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    if (!CRect(thumb_).offset(r.left, r.top).pointInside(where)) {
        const double pointer = std::trunc(where.x - r.left);
        const double width = thumb_.getWidth();
        double left = where.x < r.left + thumb_.left ? pointer : std::trunc(pointer - width);
        left = std::min(left, std::trunc(r.getWidth() - width));
        left = std::max(left, 0.0);
        moveThumbTo(left);
        display_->scrollTo(left);
        invalid();
    }
    dragging_ = true;
    lastX_ = truncToInt32(where.x);
    return kMouseEventHandled;
}

CMouseEventResult ScrollBar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    const double width = thumb_.getWidth();
    const double grab = std::clamp(lastX_ - (r.left + thumb_.left), 0.0, width);
    double left = std::trunc(where.x - r.left) - grab;
    left = std::min(left, std::trunc(r.getWidth() - width));
    left = std::max(left, 0.0);
    lastX_ = truncToInt32(where.x);
    moveThumbTo(left);
    display_->scrollTo(left);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult ScrollBar::onMouseUp(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    dragging_ = false;
    return kMouseEventHandled;
}

}  // namespace skinthunder
