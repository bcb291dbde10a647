#pragma once

// A strip's mute or solo switch: a small framed box with a letter, whose fill and letter
// colour show the parameter's state. A press (any button) reports the flipped value; the look
// changes only when the parameter's change comes back through `setValue`, so the box always
// shows what the plug-in holds.
//
// Like every view, it is released through its container (removeView with forget), never
// deleted directly.

#include <string>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

class MuteButton : public VSTGUI::CControl {
public:
    MuteButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    MuteButton(const MuteButton& other) = default;

    void setTexts(const std::string& offText, const std::string& onText);
    void setTextColors(const VSTGUI::CColor& offColour, const VSTGUI::CColor& onColour);
    void setFillColors(const VSTGUI::CColor& offColour, const VSTGUI::CColor& onColour);
    void setFrameColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getFrameColor() const { return frameColour_; }
    void setFont(VSTGUI::CFontDesc* font);

    // The look now shown (chosen by the last `setValue`).
    const std::string& getCurrentText() const { return currentText_; }
    const VSTGUI::CColor& getCurrentTextColor() const { return currentTextColour_; }
    const VSTGUI::CColor& getCurrentFill() const { return currentFill_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new MuteButton(*this); }

protected:
    ~MuteButton() override = default;

private:
    std::string offText_;
    std::string onText_;
    std::string currentText_;
    VSTGUI::CColor offTextColour_{255, 255, 255, 255};
    VSTGUI::CColor onTextColour_{255, 255, 255, 255};
    VSTGUI::CColor offFill_{0, 0, 0, 255};
    VSTGUI::CColor onFill_{0, 0, 0, 255};
    VSTGUI::CColor frameColour_{28, 172, 245, 192};
    VSTGUI::CColor currentTextColour_{255, 255, 255, 255};
    VSTGUI::CColor currentFill_{255, 255, 255, 255};
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
};

}  // namespace skinthunder
