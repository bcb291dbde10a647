#pragma once

// A button that is on only while it is held: a left press opens an edit and reports value 1;
// its release reports 0 and closes the edit. The folder buttons and the trigger pads are such
// buttons; they differ only in how they look.

#include "platform/vstgui/CControl.h"

namespace skinthunder {

class MomentaryButton : public VSTGUI::CControl {
public:
    MomentaryButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag)
        : CControl(size, listener, tag) {}
    MomentaryButton(const MomentaryButton& other) = default;

    bool isPressed() const { return pressed_; }

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

protected:
    ~MomentaryButton() override = default;

private:
    bool pressed_ = false;
};

}  // namespace skinthunder
