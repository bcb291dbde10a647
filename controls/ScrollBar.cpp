/*
 * Keeps a thumb on a horizontal bar in step with a waveform display, and scrolls the display from
 * the mouse. updateThumb derives the thumb from the display's zoom and start frame. A press or
 * drag computes a left edge in bar pixels, moves the thumb with moveThumbTo and passes that edge
 * to the display's scrollTo. The thumb is stored relative to the bar's left edge, and thumbOnBar
 * turns it into parent coordinates.
 */
#include "controls/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "controls/WaveformDisplay.h"
#include "controls/WaveformGeometry.h"
#include "platform/vstgui/CDrawContext.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

// The display is held by pointer, so it must outlive the bar.
ScrollBar::ScrollBar(const CRect& size, WaveformDisplay& display) : CView(size), display_(&display) {
    display.setScrollBar(this);
    updateThumb();
}

void ScrollBar::updateThumb() {
    const double ratio = waveform::viewRatio(display_->getFullViewZoom(), display_->getZoom());
    // The width is in whole pixels and at least 1: a display 400 pixels wide at a ratio of 4 gives
    // a thumb 100 wide.
    const double width = std::max(1.0, std::trunc(display_->getWidth() / ratio));
    const double full = display_->getFullViewZoom();
    // Start frame 1000 at a full-view zoom of 10 puts the left edge at 100. A zero zoom, or a
    // quotient that is not finite, puts it at 0.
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

CRect ScrollBar::thumbOnBar() const {
    const CRect& r = getViewSize();
    return CRect(r.left + thumb_.left, r.top, r.left + thumb_.right, r.bottom);
}

void ScrollBar::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const CRect thumb = thumbOnBar();
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(thumbColour_);
    // The frame beside the thumb only: one coat of the colour everywhere, so every row of the
    // thumb shows alike.
    const CRect clip = context->getClipRect();
    for (CRect side : {CRect(r.left, r.top, thumb.left, r.bottom), CRect(thumb.right, r.top, r.right, r.bottom)}) {
        side.bound(clip);
        if (side.isEmpty())
            continue;
        // The state is saved and restored so the narrowed clip does not reach the thumb fill
        // below.
        context->saveGlobalState();
        context->setClipRect(side);
        context->drawRect(CRect(r.left, r.top, r.right - 1, r.bottom - 1), kDrawStroked);
        context->restoreGlobalState();
    }
    context->setFillColor(thumbColour_);
    context->drawRect(thumb, kDrawFilled);
}

CMouseEventResult ScrollBar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    if (!thumbOnBar().pointInside(where)) {
        const double pointer = std::trunc(where.x - r.left);
        const double width = thumb_.getWidth();
        // Left of the thumb, the thumb's left edge goes to the pointer; otherwise its right edge
        // does. With a bar 200 wide and a thumb 50 wide, a click at 180 gives 130. The max comes
        // last, so a thumb wider than the bar sits at 0.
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
    // This is the pointer's offset into the thumb at the last event, kept while dragging. A thumb
    // at 40 on a bar at x 10, with the last x at 65, gives 15, so a move to x 80 puts the left
    // edge at 55.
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
