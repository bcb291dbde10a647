/*
 * Keeps the pressed look separate from the control value. setValue changes only stateValue_ and
 * showPressed_. Mouse presses set both the look and value_, report to the listener only for tags
 * in the parameter-id range, and run the click action. draw uses frame 1 while held or while
 * stateValue_ is at least 0.5. It falls back to a framed rectangle when no usable image exists.
 */
#include "controls/PushButton.h"

#include "controls/ControlsToEditor.h"
#include "controls/RoundRect.h"
#include "engine/EngineLimits.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

PushButton::PushButton(const CRect& size, ControlsToEditor* editor, int32_t tag)
    : Button(size, editor ? editor->controlListener() : nullptr, tag) {}

bool PushButton::reportsToListener() const {
    // Casting to unsigned makes -1 and any other negative tag larger than kParameterIdCount. One
    // comparison thus rejects both negative and too-large tags.
    return static_cast<uint32_t>(getTag()) < static_cast<uint32_t>(kParameterIdCount);
}

int32_t PushButton::stateIndex() const {
    return pressed_ || stateValue_ >= 0.5f ? 1 : 0;
}

void PushButton::setValue(float value) {
    if (value == stateValue_)
        return;
    showPressed_ = value >= threshold_;
    invalid();
    stateValue_ = value;
}

void PushButton::draw(CDrawContext* context) {
    const int32_t index = stateIndex();
    drawFilmstrip(context, index);

    const bool bitmapMissing = normalBitmap_ && !(normalBitmap_->getWidth() > 0);
    // The fallback look is drawn when the filmstrip is missing, when the normal bitmap has no
    // width, or when neither image is set.
    if (filmstripMissing() || bitmapMissing || (!filmstrip_ && !normalBitmap_)) {
        context->setDrawMode(kAntiAliasing);
        context->setFillColor(frameColour_.withAlpha(index == 0 ? 64 : 96));
        context->drawRect(getViewSize(), kDrawFilled);
        CRect inner = getViewSize();
        inner.inset(1, 1);
        strokeRoundRect(context, inner, 2, index == 0 ? frameColour_.withAlpha(112) : kWhiteCColor, 2);
        if (!text_.empty())
            drawText(context, textColour_);
    }
    if (CBitmap* bitmap = currentBitmap()) {
        context->drawBitmap(bitmap, getViewSize(), CPoint(0, 0), 1.f);
        if (!text_.empty())
            drawText(context, textColour_);
    }
    setDirty(false);
}

CMouseEventResult PushButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    showPressed_ = true;
    pressed_ = true;
    stateValue_ = 1.f;
    value_ = 1.f;
    if (reportsToListener())
        valueChanged();
    invalid();
    if (clickAction_ && !buttons.has(kShift | kControl | kAlt))
        clickAction_();
    return kMouseEventHandled;
}

CMouseEventResult PushButton::onMouseUp(CPoint&, const CButtonState& buttons) {
    // The release is processed when the left button is reported or a press is still recorded. A
    // release that arrives without the left button flag thus still ends a press this control
    // began.
    if (buttons.isLeftButton() || pressed_) {
        showPressed_ = false;
        stateValue_ = 0.f;
        value_ = 0.f;
        if (reportsToListener())
            valueChanged();
        invalid();
    }
    pressed_ = false;
    return kMouseEventHandled;
}

}  // namespace skinthunder
