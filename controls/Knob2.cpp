/*
 * Draws a rotary knob and turns mouse drags and wheel notches into value changes through the
 * shared KnobDrag. A left press opens an edit and anchors the drag, and left-button moves report
 * through KnobDrag::move. Each wheel notch steps the drag position by one, reports a complete
 * edit, and restarts a stopped timer. That timer's tick, handled in notify, triggers one redraw
 * and stops the timer again. Values from outside go through setValue, which keeps the drag
 * position in line.
 */
#include "controls/Knob2.h"

#include <cstring>

#include "controls/PercentText.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kDisc(127, 127, 127, 62);
// The timer is made stopped with this period; onWheel sets kWheelRedrawMs before every start.
constexpr uint32_t kTimerMs = 100;
constexpr uint32_t kWheelRedrawMs = 300;

}  // namespace

Knob2::Knob2(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag), timer_(new CVSTGUITimer(this, kTimerMs, false)) {}

// The copy gets a timer of its own, listening to the copy.
Knob2::Knob2(const Knob2& other)
    : CControl(other),
      drag_(other.drag_),
      arcWidth_(other.arcWidth_),
      arcColour_(other.arcColour_),
      textColour_(other.textColour_),
      showValue_(other.showValue_),
      valueText_(other.valueText_),
      timer_(new CVSTGUITimer(this, kTimerMs, false)) {}

Knob2::~Knob2() {
    // The timer is stopped and unhooked before it is released, so a timer still alive after this
    // call cannot notify a destroyed knob.
    timer_->stop();
    timer_->setListener(nullptr);
    timer_->forget();
}

CFontDesc* Knob2::valueFont() {
    static const SharedPointer<CFontDesc> font(new CFontDesc("Arial", 16, kBoldFace), true);
    return font.get();
}

void Knob2::setArcColor(const CColor& colour) {
    arcColour_ = colour;
    setDirty();
}

void Knob2::setTextColor(const CColor& colour) {
    textColour_ = colour;
    setDirty();
}

void Knob2::hideValueText() {
    showValue_ = false;
    setDirty();
}

void Knob2::setValue(float value) {
    // The negated range test also rejects NaN. Values from outside are ignored during a gesture so
    // they do not override the dragged value.
    if (!(value >= 0.f && value <= 1.f) || value == getValue() || isEditing())
        return;
    CControl::setValue(value);
    drag_.setValue(value);
    setDirty();
}

void Knob2::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    const float value = getValue();
    CRect disc = getViewSize();
    disc.inset(arcWidth_, arcWidth_);
    context->setFillColor(kDisc);
    context->drawEllipse(disc, kDrawFilled);

    context->setFrameColor(arcColour_);
    context->setLineWidth(arcWidth_);
    // Value 0 gives an empty arc at 125 degrees, value 0.5 runs to 270, and value 1 runs to 415.
    context->drawArc(disc, 125.f, 125.f + 290.f * value, kDrawStroked);

    CRect pointer = disc;
    pointer.inset(2, 2);
    const float at = 125.f + 290.f * value;
    context->setLineWidth(arcWidth_ + 4);
    context->drawArc(pointer, at - 5.f, at + 5.f, kDrawStroked);

    if (showValue_) {
        valueText_ = formatPercent(value);
        const CRect& r = getViewSize();
        // A quarter of the width, truncated, trims the text box at top and bottom: a 60-pixel knob
        // insets it by 15.
        const double q = static_cast<int32_t>(r.getWidth() * 0.25);
        context->setFont(valueFont());
        context->setFontColor(textColour_);
        context->drawString(valueText_, CRect(r.left + 2, r.top + q, r.right - 2, r.bottom - q), kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult Knob2::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (buttons.isLeftButton())
        drag_.press(*this, where, buttons);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Knob2::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    drag_.move(*this, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult Knob2::onMouseUp(CPoint&, const CButtonState&) {
    invalid();
    endEdit();
    return kMouseEventHandled;
}

bool Knob2::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    timer_->stop();
    // Only the sign of the distance counts: one step per event, none for zero. At either end the
    // value stays the same and nothing is reported.
    const float value = drag_.stepBy(distance > 0 ? 1 : distance < 0 ? -1 : 0);
    if (value != getValue()) {
        CControl::setValue(value);
        beginEdit();
        valueChanged();
        endEdit();
        drag_.lastReported = value;
        invalid();
    }
    timer_->setFireTime(kWheelRedrawMs);
    timer_->start();
    return true;
}

CMessageResult Knob2::notify(CBaseObject* sender, const char* message) {
    if (sender == timer_ && std::strcmp(message, CVSTGUITimer::kMsgTimer) == 0) {
        timer_->stop();
        invalid();
        return kMessageNotified;
    }
    return CControl::notify(sender, message);
}

}  // namespace skinthunder
