/*
 * Keeps the thumb and the value in step both ways. setValue derives the thumb's top from the
 * value. Presses, drags and wheel turns go through scrollThumbTo, which derives the value from the
 * new top and reports it. thumb_ is kept relative to the view and is offset only for hit tests and
 * drawing.
 */
#include "controls/VScrollBar.h"

#include <algorithm>
#include <cmath>

#include "controls/WaveformGeometry.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGraphicsPath.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

VScrollBar::VScrollBar(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

void VScrollBar::setThumbRect(const CRect& rect) {
    thumb_ = rect;
    invalid();
}

void VScrollBar::setThumbWidth(int32_t width) {
    thumbWidth_ = width;
    invalid();
}

void VScrollBar::setFrameColor(const CColor& colour) {
    frameColour_ = colour;
    invalid();
}

void VScrollBar::setThumbColor(const CColor& colour) {
    thumbColour_ = colour;
    invalid();
}

// Unlike scrollThumbTo, this never calls valueChanged, so a position set from code is not reported
// back. Example: track 100, default thumb height 48, value 0.5 gives top trunc(52 x 0.5) = 26 and
// bottom 74.
void VScrollBar::setValue(float value) {
    CControl::setValue(value);
    const double height = thumbHeight();
    thumb_.top = std::trunc((trackHeight() - height) * getValue());
    thumb_.bottom = thumb_.top + height;
    invalid();
}

// Callers check canScroll first, because a thumb as tall as the track would make the divisor zero.
void VScrollBar::scrollThumbTo(double top) {
    const double height = thumbHeight();
    thumb_.top = top;
    thumb_.bottom = top + height;
    // The value is set without moving the thumb again: the quotient need not give back
    // exactly the same pixel.
    CControl::setValue(static_cast<float>(top / (trackHeight() - height)));
    valueChanged();
    invalid();
}

void VScrollBar::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(frameColour_);
    context->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1), kDrawStroked);

    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    const CRect thumb = CRect(thumb_).offset(r.left, r.top).inset(2, 2);
    // A thumb narrower than 2 pixels gets square corners rather than a negative radius.
    const CCoord radius = std::max(0, std::min(2, thumbWidth_ - 2));
    CGraphicsPath* path = context->createRoundRectGraphicsPath(thumb, radius);
    context->setFillColor(thumbColour_);
    context->setFrameColor(thumbColour_);
    context->drawGraphicsPath(path, CDrawContext::kPathFilled);
    context->drawGraphicsPath(path, CDrawContext::kPathStroked);
    path->forget();
}

CMouseEventResult VScrollBar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    if (CRect(thumb_).offset(r.left, r.top).pointInside(where)) {
        dragging_ = true;
    } else {
        if (!canScroll())
            return kMouseEventNotHandled;
        // The thumb's top jumps to the pressed row, capped so the thumb ends at the track's
        // bottom. With track 100 and thumb 48, a press at 80 gives min(80, 52) = 52.
        scrollThumbTo(std::min(std::trunc(where.y - r.top), trackHeight() - thumbHeight()));
        dragging_ = true;
    }
    lastX_ = truncToInt32(where.x);
    lastY_ = truncToInt32(where.y);
    return kMouseEventHandled;
}

CMouseEventResult VScrollBar::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    // grab is how far below the thumb's top the pointer was at the last event, so the thumb keeps
    // its place under the pointer. Example: top 26 and last y 30 give grab 4, and a move to 50
    // gives top 46, which is then kept within 0..52.
    const double grab = std::trunc(lastY_ - (r.top + thumb_.top));
    double top = std::trunc(where.y - r.top) - grab;
    top = std::min(top, std::trunc(trackHeight() - thumbHeight()));
    top = std::max(top, 0.0);
    lastY_ = truncToInt32(where.y);
    if (!canScroll())
        return kMouseEventNotHandled;
    scrollThumbTo(top);
    return kMouseEventHandled;
}

CMouseEventResult VScrollBar::onMouseUp(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    dragging_ = false;
    return kMouseEventHandled;
}

bool VScrollBar::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    if (!canScroll()) {
        invalid();
        return false;
    }
    double top = thumb_.top;
    // A negative distance moves the thumb down and a positive one moves it up. A zero distance
    // keeps the top but still reports the value.
    if (distance < 0)
        top = std::min(std::trunc(top) + kWheelStep, trackHeight() - thumbHeight());
    else if (distance > 0)
        top = std::max(std::trunc(top) - kWheelStep, 0.0);
    scrollThumbTo(top);
    return true;
}

}  // namespace skinthunder
