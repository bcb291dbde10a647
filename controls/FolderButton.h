#pragma once

// The folder-shaped button that opens the load-sample and random-folder selectors: grey, green
// while held. A left press opens an edit and reports value 1; its release reports 0 and
// closes the edit.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class FolderButton : public VSTGUI::CControl {
public:
    FolderButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    FolderButton(const FolderButton& other) = default;

    void setOffColor(const VSTGUI::CColor& colour) { offColour_ = colour; }
    void setOnColor(const VSTGUI::CColor& colour) { onColour_ = colour; }
    bool isPressed() const { return pressed_; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new FolderButton(*this); }

protected:
    ~FolderButton() override = default;

private:
    bool pressed_ = false;
    VSTGUI::CColor offColour_{127, 127, 127, 255};
    VSTGUI::CColor onColour_{0, 255, 0, 255};
};

}  // namespace skinthunder
