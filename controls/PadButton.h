#pragma once

// A strip's trigger pad: a grey rounded square with a tile in the strip's colour, faint while
// off and solid while on (held, or lit by the processor's pad flash). While the pad is held,
// values from outside (`setValue`) are ignored.

#include "platform/vstgui/CColor.h"
#include "controls/MomentaryButton.h"

namespace skinthunder {

class PadButton : public MomentaryButton {
public:
    PadButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    PadButton(const PadButton& other) = default;

    void setPadColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getPadColor() const { return padColour_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new PadButton(*this); }

    static constexpr VSTGUI::CColor kBaseColour{82, 82, 82, 255};

protected:
    ~PadButton() override = default;

private:
    VSTGUI::CColor padColour_{28, 172, 245, 255};
};

}  // namespace skinthunder
