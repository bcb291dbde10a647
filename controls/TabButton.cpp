/*
 * Holds a tab's name and colours, draws the header from its value and reports presses to its
 * listener. The on flag, not the value, decides whether a press reports.
 */
#include "controls/TabButton.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

TabButton::TabButton(const CRect& size, IControlListener* listener, int32_t index, const std::string& name)
    : CControl(size, listener, index), name_(name) {}

void TabButton::setFont(CFontDesc* font) {
    font_ = SharedPointer<CFontDesc>(font);
    setDirty();
}

void TabButton::setFrameColor(const CColor& colour) {
    frameColour_ = colour;
    setDirty();
}

void TabButton::setTextColor(const CColor& colour) {
    textColour_ = colour;
    setDirty();
}

void TabButton::setValue(float value) {
    // Values outside 0..1, NaN and repeats are ignored. Otherwise on_ follows the value, so
    // deselecting a header through selectTab clears its flag.
    if (!(value >= 0.f && value <= 1.f) || value == getValue())
        return;
    CControl::setValue(value);
    on_ = value >= 0.5f;
    setDirty();
}

void TabButton::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    const bool selected = getValue() >= 0.5f;
    CRect box = getViewSize();
    box.inset(1, 1);
    // The same colour is used at full alpha or at 32.
    fillRoundRect(context, box, 3, frameColour_.withAlpha(selected ? 255 : 32));
    const CRect& r = getViewSize();
    context->setFont(font_.get());
    context->setFontColor(selected ? selectedTextColour_ : textColour_);
    context->drawString(name_, CRect(r.left, r.top, r.right, r.bottom - 1), kCenterText, true);
    setDirty(false);
}

CMouseEventResult TabButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (buttons.isLeftButton() && !on_) {
        // The base setValue skips the override, so on_ is left as is, and the listener's later
        // setValue(1) sees no change. The release then sets on_.
        CControl::setValue(1.f);
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult TabButton::onMouseUp(CPoint&, const CButtonState& buttons) {
    if (buttons.isLeftButton())
        on_ = !on_;
    return kMouseEventHandled;
}

}  // namespace skinthunder
