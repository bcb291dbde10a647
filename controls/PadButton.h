#pragma once

// A strip's trigger pad: a grey rounded square with a tile in the strip's colour, faint while
// off and solid while on (held, or lit by the processor's pad flash). A left press opens an
// edit and reports value 1; its release reports 0 and closes the edit. While the pad is held,
// values from outside (`setValue`) are ignored.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class PadButton : public VSTGUI::CControl {
public:
    PadButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    PadButton(const PadButton& other) = default;

    void setPadColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getPadColor() const { return padColour_; }
    bool isPressed() const { return pressed_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new PadButton(*this); }

    static constexpr VSTGUI::CColor kBaseColour{82, 82, 82, 255};

protected:
    ~PadButton() override = default;

private:
    bool pressed_ = false;
    VSTGUI::CColor padColour_{28, 172, 245, 255};
};

}  // namespace skinthunder
