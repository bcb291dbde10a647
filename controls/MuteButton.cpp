/*
 * Shows a two-state switch whose look is chosen only in setValue: the value picks the on or off
 * text, text colour and fill, and draw paints that choice. A press only flips the stored value and
 * reports it. New texts and colours take effect at the next setValue.
 */
#include "controls/MuteButton.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

MuteButton::MuteButton(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

void MuteButton::setTexts(const std::string& offText, const std::string& onText) {
    offText_ = offText;
    onText_ = onText;
}

void MuteButton::setTextColors(const CColor& offColour, const CColor& onColour) {
    offTextColour_ = offColour;
    onTextColour_ = onColour;
}

void MuteButton::setFillColors(const CColor& offColour, const CColor& onColour) {
    offFill_ = offColour;
    onFill_ = onColour;
}

void MuteButton::setFrameColor(const CColor& colour) {
    frameColour_ = colour;
    setDirty();
}

void MuteButton::setFont(CFontDesc* font) {
    // The shared pointer adds its own reference to the font.
    font_ = SharedPointer<CFontDesc>(font);
    setDirty();
}

void MuteButton::setValue(float value) {
    value_ = value;  // kept as given
    // Values of 0.5 and above count as on.
    const bool on = value >= 0.5f;
    currentText_ = on ? onText_ : offText_;
    currentTextColour_ = on ? onTextColour_ : offTextColour_;
    currentFill_ = on ? onFill_ : offFill_;
    invalid();
}

void MuteButton::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(currentFill_);
    context->drawRect(getViewSize(), kDrawFilled);
    CRect inner = getViewSize();
    inner.inset(1, 1);
    // The frame is stroked one pixel inside the filled box.
    strokeRoundRect(context, inner, 1, frameColour_, 1);
    context->setFont(font_.get());
    context->setFontColor(currentTextColour_);
    context->drawString(currentText_, getViewSize(), kCenterText, true);
    setDirty(false);
}

CMouseEventResult MuteButton::onMouseDown(CPoint&, const CButtonState&) {
    // No redraw here; the look follows when the value comes back through setValue.
    value_ = value_ < 0.5f ? 1.f : 0.f;
    valueChanged();
    return kMouseEventHandled;
}

}  // namespace skinthunder
