#pragma once

// The folder-shaped button that opens the load-sample and random-folder selectors: grey, green
// while held.

#include "platform/vstgui/CColor.h"
#include "controls/MomentaryButton.h"

namespace skinthunder {

class FolderButton : public MomentaryButton {
public:
    FolderButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    FolderButton(const FolderButton& other) = default;

    void setOffColor(const VSTGUI::CColor& colour) { offColour_ = colour; }
    void setOnColor(const VSTGUI::CColor& colour) { onColour_ = colour; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new FolderButton(*this); }

protected:
    ~FolderButton() override = default;

private:
    VSTGUI::CColor offColour_{127, 127, 127, 255};
    VSTGUI::CColor onColour_{0, 255, 0, 255};
};

}  // namespace skinthunder
