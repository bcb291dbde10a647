/*
 * Paints the button in layers: the filmstrip frame picked by stateIndex, then the tinted vector
 * box when the filmstrip has no image and a frame colour is set, then the current bitmap, then the
 * text. The mouse handlers move pressed_, on_, showPressed_ and value_ together and tell the
 * listener through valueChanged inside a begin/end edit, while setValue from outside changes only
 * the look and tells no one.
 */
#include "controls/Button.h"

#include <algorithm>

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kAccent(28, 172, 245, 255);

}  // namespace

Button::Button(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag), font_(kNormalFont) {}

Button::Button(const Button& other)
    : CControl(other),
      normalBitmap_(other.normalBitmap_),
      pressedBitmap_(other.pressedBitmap_),
      filmstrip_(other.filmstrip_),
      frameCount_(other.frameCount_),
      showPressed_(other.showPressed_),
      pressed_(other.pressed_),
      text_(other.text_),
      textColour_(other.textColour_),
      frameColour_(other.frameColour_),
      font_(other.font_),
      threshold_(other.threshold_),
      toggle_(other.toggle_),
      on_(other.on_) {}

void Button::setBitmap(CBitmap* bitmap) {
    normalBitmap_ = SharedPointer<CBitmap>(bitmap);
    // A new normal bitmap shows at once, even while the button is pressed or on.
    showPressed_ = false;
    setDirty();
}

void Button::setPressedBitmap(CBitmap* bitmap) {
    pressedBitmap_ = SharedPointer<CBitmap>(bitmap);
    setDirty();
}

void Button::setFilmstrip(CBitmap* filmstrip, int32_t frameCount) {
    filmstrip_ = SharedPointer<CBitmap>(filmstrip);
    frameCount_ = frameCount;
    setDirty();
}

void Button::setText(const std::string& text) {
    text_ = text;
    setDirty();
}

void Button::setTextColor(const CColor& colour) {
    textColour_ = colour;
    setDirty();
}

void Button::setFrameColor(const CColor& colour) {
    frameColour_ = colour;
    setDirty();
}

void Button::setFont(CFontDesc* font) {
    font_ = SharedPointer<CFontDesc>(font);
    setDirty();
}

int32_t Button::stateIndex() const {
    // A held press wins over the value; otherwise a toggle with value 1 shows frame 2 when
    // frameCount is 3 but frame 1 when it is 2.
    if (pressed_)
        return 1;
    if (getValue() >= 0.5f)
        return toggle_ && frameCount_ >= 3 ? 2 : 1;
    return 0;
}

void Button::setValue(float value) {
    value_ = value;  // kept as given: the look follows the threshold
    // For a momentary button the pressed look follows the threshold, e.g. 0.7 against 0.5 shows
    // pressed; a toggle also takes its on state from it.
    if (!toggle_) {
        showPressed_ = value >= threshold_;
        setDirty();
        return;
    }
    on_ = value >= threshold_;
    showPressed_ = on_;
    setDirty();
    invalid();
}

void Button::drawFilmstrip(CDrawContext* context, int32_t index) const {
    if (!filmstrip_)
        return;
    // A frame count below 1 would divide by zero; such a strip is one frame.
    const int32_t frames = std::max<int32_t>(frameCount_, 1);
    // E.g. a 60 px strip of 3 frames gives 20 px frames, and index 2 draws from y 40.
    const int32_t frameHeight = static_cast<int32_t>(filmstrip_->getHeight() / frames);
    context->drawBitmap(filmstrip_.get(), getViewSize(), CPoint(0, index * frameHeight), 1.f);
}

void Button::drawText(CDrawContext* context, const CColor& colour) const {
    context->setDrawMode(kAntiAliasing);
    context->setFont(font_.get());
    context->setFontColor(colour);
    context->drawString(text_, getViewSize(), kCenterText, true);
}

void Button::draw(CDrawContext* context) {
    const int32_t index = stateIndex();
    drawFilmstrip(context, index);

    if (filmstripMissing() && frameColour_ != kTransparentCColor) {
        const CColor& c = frameColour_;
        CColor fill = c.withAlpha(112);
        CColor stroke;
        // Index 0 is faint (fill alpha 32 for a toggle, 64 otherwise), index 1 is brighter with a
        // white edge on a momentary button, and index 2 keeps the full colour as its edge.
        if (index == 0) {
            fill.alpha = toggle_ ? 32 : 64;
            stroke = c.withAlpha(toggle_ ? 64 : 112);
        } else if (index == 1) {
            if (toggle_)
                fill.alpha = 148;
            stroke = toggle_ ? c.withAlpha(112) : kWhiteCColor;
        } else {
            stroke = c;
        }
        context->setDrawMode(kAntiAliasing);
        context->setFillColor(fill);
        context->drawRect(getViewSize(), kDrawFilled);
        CRect inner = getViewSize();
        inner.inset(1, 1);
        strokeRoundRect(context, inner, 1, stroke, 2);
    }

    // Drawn over the filmstrip and the box, so an opaque bitmap hides what lies beneath it.
    if (CBitmap* bitmap = currentBitmap())
        context->drawBitmap(bitmap, getViewSize(), CPoint(0, 0), 1.f);

    if (!text_.empty()) {
        // Without a frame colour, the accent text is the only cue left for on or pressed.
        const bool accentText = getValue() >= 0.5f && frameColour_ == kTransparentCColor;
        drawText(context, accentText ? kAccent : textColour_);
    }
    setDirty(false);
}

CMouseEventResult Button::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (buttons.isLeftButton()) {
        showPressed_ = true;
        pressed_ = true;
        // A toggle reports nothing on the press; it acts on the release.
        if (!toggle_) {
            beginEdit();
            value_ = 1.f;
            valueChanged();
        }
    }
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult Button::onMouseUp(CPoint&, const CButtonState& buttons) {
    // The left button released, alone or while the right one is held.
    if (buttons.has(kLButton)) {
        if (toggle_) {
            beginEdit();
            on_ = !on_;
            showPressed_ = on_;
            value_ = on_ ? 1.f : 0.f;
        } else {
            showPressed_ = false;
            value_ = 0.f;
        }
        valueChanged();
        endEdit();
        // pressed_ clears only after valueChanged, so the listener still sees isPressed() true
        // while it handles the release.
        pressed_ = false;
    }
    invalid();
    return kMouseEventHandled;
}

}  // namespace skinthunder
