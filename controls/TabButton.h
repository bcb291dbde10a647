#pragma once

// One tab header of a `TabView`: a rounded box in the frame colour (solid when selected,
// faint otherwise) with the tab's name. Made only by `TabView::addTab`, with its index as tag
// and the tab view as listener.
//
// A left press on a header that is not "on" selects it (value 1, reported); each left release
// flips the on flag. So a click on the selected tab reports nothing, and a second click on it
// reports its value again.

#include <string>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

class TabButton : public VSTGUI::CControl {
public:
    TabButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t index, const std::string& name);
    TabButton(const TabButton& other) = default;

    const std::string& getName() const { return name_; }
    void setFont(VSTGUI::CFontDesc* font);
    VSTGUI::CFontDesc* getFont() const { return font_.get(); }
    void setFrameColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getFrameColor() const { return frameColour_; }
    void setTextColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getTextColor() const { return textColour_; }
    bool isOn() const { return on_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new TabButton(*this); }

protected:
    ~TabButton() override = default;

private:
    std::string name_;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
    VSTGUI::CColor frameColour_{0, 143, 214, 254};
    VSTGUI::CColor textColour_{255, 255, 255, 255};
    VSTGUI::CColor selectedTextColour_{255, 255, 255, 255};
    bool on_ = false;
};

}  // namespace skinthunder
