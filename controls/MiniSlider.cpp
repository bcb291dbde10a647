/*
 * Maps the handle's horizontal position to the control value and back. setValue places the handle
 * from a value, truncated to whole pixels. A press or drag moves the handle first, derives the
 * value from its position through valueOfHandle, then reports it. Each left press opens an edit
 * that onMouseUp closes.
 */
#include "controls/MiniSlider.h"

#include <algorithm>

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

MiniSlider::MiniSlider(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag), handle_(size.left, size.top + 1, size.left + kHandleWidth, size.bottom - 1) {}

void MiniSlider::setHandleColor(const CColor& colour) {
    handleColour_ = colour;
    setDirty();
}

void MiniSlider::placeHandle(double left) {
    handle_.left = left;
    handle_.right = left + kHandleWidth;
}

float MiniSlider::valueOfHandle() const {
    const double left = static_cast<int32_t>(getViewSize().left);
    // With left 10 and width 106, a handle at 60 gives 50 / 100 = 0.5.
    return static_cast<float>((handle_.left - left) / (getWidth() - kHandleWidth));
}

void MiniSlider::setValue(float value) {
    // An unchanged value neither moves the handle nor redraws.
    if (value == getValue())
        return;
    CControl::setValue(value);
    const CRect& r = getViewSize();
    // Reads back what CControl stored and truncates: width 106, left 10 and value 0.5 give 100 ×
    // 0.5 + 10 = 60.
    placeHandle(static_cast<int32_t>(static_cast<int32_t>(r.getWidth() - kHandleWidth) * getValue() +
                                     static_cast<int32_t>(r.left)));
    setDirty();
}

void MiniSlider::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    fillRoundRect(context, getViewSize(), 2, baseColour_.withAlpha(64));
    CRect track = getViewSize();
    track.inset(2, 2);
    fillRoundRect(context, track, 2, trackColour_);
    fillRoundRect(context, track, 2, baseColour_.withAlpha(51));
    context->setFillColor(handleColour_);
    // A black handle gets a darker grey frame than other colours.
    context->setFrameColor(handleColour_ == kBlackCColor ? CColor(82, 82, 82, 255) : CColor(127, 127, 127, 255));
    context->setLineWidth(1);
    context->drawRect(handle_, kDrawFilledAndStroked);
    setDirty(false);
}

CMouseEventResult MiniSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // Other buttons are consumed without opening an edit.
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    beginEdit();
    // Only Ctrl with no other modifier resets to the default.
    if (buttons.getModifierState() == kControl) {
        setValue(getDefaultValue());
        valueChanged();
        return kMouseEventHandled;
    }
    // Grabbing the handle changes nothing until the drag.
    if (handle_.pointInside(where)) {
        lastColumn_ = where.x;
        return kMouseEventHandled;
    }
    const CRect& r = getViewSize();
    const double leftmost = static_cast<int32_t>(r.left);
    const double rightmost = static_cast<int32_t>(r.right) - kHandleWidth;
    // Centres the handle on the pointer within the track: with left 10 and right 116, a click at x
    // 13 clamps to 10, giving value 0.
    placeHandle(std::clamp<double>(static_cast<int32_t>(where.x - kHandleWidth / 2.0), leftmost, rightmost));
    CControl::setValue(valueOfHandle());
    valueChanged();
    lastColumn_ = where.x;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult MiniSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    const double leftmost = static_cast<int32_t>(r.left);
    const double rightmost = static_cast<int32_t>(static_cast<int32_t>(r.right) - kHandleWidth);
    // Moves by the pointer's travel since the last event, kept within the track.
    placeHandle(std::clamp(handle_.left + (where.x - lastColumn_), leftmost, rightmost));
    CControl::setValue(valueOfHandle());
    valueChanged();
    invalid();
    // Stored clamped, so after the pointer overshoots an end, the handle stays there until the
    // pointer comes back within the range.
    lastColumn_ = std::clamp(where.x, leftmost, rightmost);
    return kMouseEventHandled;
}

CMouseEventResult MiniSlider::onMouseUp(CPoint&, const CButtonState&) {
    endEdit();
    return kMouseEventHandled;
}

}  // namespace skinthunder
