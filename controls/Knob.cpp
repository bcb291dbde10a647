/*
 * Draws the knob from its current value and routes the left mouse button to KnobDrag, which holds
 * the drag state and turns presses and moves into values; a left release ends the edit.
 */
#include "controls/Knob.h"

#include <cmath>

#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr double kRadiansPerDegree = M_PI / 180.0;
constexpr CColor kDisc(38, 41, 46, 255);
constexpr CColor kRing(80, 80, 80, 255);
constexpr CColor kGloss(38, 41, 46, 40);

}  // namespace

Knob::Knob(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

void Knob::setBipolar(bool bipolar) {
    bipolar_ = bipolar;
    setDirty();
}

void Knob::setArcColor(const CColor& colour) {
    arcColour_ = colour;
    setDirty();
}

void Knob::setPointerColor(const CColor& colour) {
    pointerColour_ = colour;
    setDirty();
}

void Knob::setValue(float value) {
    // The negated range test also rejects NaN. Each accepted value is copied into the drag state,
    // so the next drag starts from it.
    if (!(value >= 0.f && value <= 1.f) || value == getValue() || isEditing())
        return;
    CControl::setValue(value);
    drag_.setValue(value);
    invalid();
}

void Knob::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    const float value = getValue();
    CRect outer = getViewSize();
    outer.inset(2, 2);
    const CPoint centre = outer.getCenter();
    const double radius = outer.getWidth() / 2;

    context->setFillColor(kDisc);
    context->drawEllipse(outer, kDrawFilled);
    CRect ring = outer;
    ring.inset(3, 3);
    context->setFrameColor(kRing);
    context->setLineWidth(2);
    context->drawEllipse(ring, kDrawStroked);

    // Line widths scale with the view: a 50-pixel knob draws a 2-pixel arc and a 1-pixel pointer.
    const double arcWidth = getViewSize().getWidth() / 25;
    context->setFrameColor(arcColour_);
    context->setLineWidth(arcWidth);
    if (!bipolar_) {
        context->drawArc(outer, 145.f, 145.f + 250.f * value, kDrawStroked);
    } else if (value < 0.5f) {
        context->drawArc(outer, 145.f + 250.f * value, 270.f, kDrawStroked);
    } else if (value > 0.5f) {
        // Example: value 0.75 draws from 270 to 270 + 130 x 0.5 = 335 degrees, and 1.0 reaches
        // 400.
        context->drawArc(outer, 270.f, 270.f + 130.f * (2.f * value - 1.f), kDrawStroked);
    }

    // The pointer uses the unipolar angle in both modes, 145 degrees at value 0 and 395 at value
    // 1. It runs from three quarters of the radius to one pixel past the rim.
    const double angle = (145.0 + 250.0 * value) * kRadiansPerDegree;
    const CPoint direction(std::cos(angle), std::sin(angle));
    context->setFrameColor(pointerColour_);
    context->setLineWidth(arcWidth / 2);
    context->drawLine(centre + direction * (0.75 * radius + 1), centre + direction * (radius + 1));

    CRect gloss = getViewSize();
    gloss.inset(4, 4);
    context->setFillColor(kGloss);
    context->drawEllipse(gloss, kDrawFilled);
    setDirty(false);
}

CMouseEventResult Knob::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    drag_.press(*this, where, buttons);
    if (KnobDrag::isResetClick(buttons))
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    drag_.move(*this, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult Knob::onMouseUp(CPoint&, const CButtonState& buttons) {
    // Only a left release closes the edit, matching the left press that opened it.
    if (buttons.isLeftButton())
        endEdit();
    return kMouseEventHandled;
}

}  // namespace skinthunder
