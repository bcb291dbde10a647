#pragma once

// One line of text, left-aligned on a transparent ground (the sample name under the
// waveform). Without a font it draws in the kit's normal font ("Arial" 12).

#include <string>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class SimpleDisplay : public VSTGUI::CView {
public:
    explicit SimpleDisplay(const VSTGUI::CRect& size);
    SimpleDisplay(const SimpleDisplay& other) = default;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setTextColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getTextColor() const { return textColour_; }
    void setFont(VSTGUI::CFontDesc* font);
    VSTGUI::CFontDesc* getFont() const { return font_.get(); }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new SimpleDisplay(*this); }

protected:
    ~SimpleDisplay() override = default;

private:
    std::string text_;
    VSTGUI::CColor textColour_{255, 255, 255, 255};
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
};

}  // namespace skinthunder
