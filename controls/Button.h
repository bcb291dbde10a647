#pragma once

// The general button of the editor: momentary (pressed while held) or toggle (flips on each
// click), drawn from a filmstrip, bitmaps or, when its filmstrip names no image, in its own
// vector look (a tinted box), with an optional centred text.
//
// Gestures reach the listener with an edit bracket: a momentary button opens its edit on the
// left press (value 1) and closes it on the release (value 0); a toggle button opens and
// closes it within the release, around the flipped value. A release that ends no press (a
// right press followed by a left release) closes nothing: the control's edit counter ignores
// an end without a begin.

#include <string>

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

class Button : public VSTGUI::CControl {
public:
    Button(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    Button(const Button& other);

    // The normal bitmap, which also becomes the current one; the pressed (and "on") bitmap.
    void setBitmap(VSTGUI::CBitmap* bitmap);
    void setPressedBitmap(VSTGUI::CBitmap* bitmap);
    // Frames stacked vertically, each int(height / frameCount) high: 0 normal, 1 pressed or
    // on, 2 the on look of a toggle when there are 3 frames or more.
    void setFilmstrip(VSTGUI::CBitmap* filmstrip, int32_t frameCount);
    VSTGUI::CBitmap* getFilmstrip() const { return filmstrip_.get(); }

    void setToggle(bool toggle) { toggle_ = toggle; }
    bool isToggle() const { return toggle_; }
    bool isOn() const { return on_; }
    bool isPressed() const { return pressed_; }
    // Which bitmap shows now: the pressed one (while held or on) or the normal one.
    bool showsPressedBitmap() const { return showPressed_; }

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setTextColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getTextColor() const { return textColour_; }
    // The colour of the vector look; the kit's transparent colour leaves only the text.
    void setFrameColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getFrameColor() const { return frameColour_; }
    void setFont(VSTGUI::CFontDesc* font);
    VSTGUI::CFontDesc* getFont() const { return font_.get(); }

    // 0 off, 1 pressed or on, 2 on (toggle with a filmstrip of 3 frames or more).
    virtual int32_t stateIndex() const;

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new Button(*this); }

protected:
    ~Button() override = default;

    VSTGUI::CBitmap* currentBitmap() const { return showPressed_ ? pressedBitmap_.get() : normalBitmap_.get(); }
    // The filmstrip frame of `index` over the view, when a filmstrip is set.
    void drawFilmstrip(VSTGUI::CDrawContext* context, int32_t index) const;
    // Whether the filmstrip is set but names no image (the vector look is drawn then).
    bool filmstripMissing() const { return filmstrip_ && !(filmstrip_->getWidth() > 0); }
    void drawText(VSTGUI::CDrawContext* context, const VSTGUI::CColor& colour) const;

    VSTGUI::SharedPointer<VSTGUI::CBitmap> normalBitmap_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> pressedBitmap_;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> filmstrip_;
    int32_t frameCount_ = 2;
    bool showPressed_ = false;
    bool pressed_ = false;
    std::string text_;
    VSTGUI::CColor textColour_{0, 80, 0, 255};
    VSTGUI::CColor frameColour_{28, 172, 245, 255};
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
    double threshold_ = 0.5;

private:
    bool toggle_ = false;
    bool on_ = false;
};

}  // namespace skinthunder
