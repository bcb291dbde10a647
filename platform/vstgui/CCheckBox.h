#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

#include <string>

namespace VSTGUI {

class CFontDesc;

// A box that a click turns on (value 1) or off (0), with an optional title to its right.
// kDrawCrossBox draws a cross instead of a tick. The press opens an edit bracket and the
// release inside the box's rectangle toggles and reports; a release outside changes nothing.
class CCheckBox : public CControl {
public:
    enum Style : int32_t { kDrawCrossBox = 1 << 1 };

    CCheckBox(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, const std::string& title = "",
              CBitmap* bitmap = nullptr, int32_t style = 0);
    CCheckBox(const CCheckBox& other);

    void setTitle(const std::string& title);
    const std::string& getTitle() const { return title_; }
    void setFont(CFontDesc* font);
    void setFontColor(const CColor& color);
    void setBoxFillColor(const CColor& color);
    void setBoxFrameColor(const CColor& color);
    void setCheckMarkColor(const CColor& color);
    const CColor& getCheckMarkColor() const { return checkMarkColor_; }
    void setStyle(int32_t style);
    int32_t getStyle() const { return style_; }
    bool isChecked() const { return getValue() >= 0.5f; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    CView* newCopy() const override { return new CCheckBox(*this); }

    // The box's square within the view (base coordinates, like the view's rectangle).
    CRect getBoxRect() const;

protected:
    ~CCheckBox() override;

private:
    std::string title_;
    CFontDesc* font_;
    CColor fontColor_{255, 255, 255, 255};
    CColor boxFillColor_{255, 255, 255, 255};
    CColor boxFrameColor_{0, 0, 0, 255};
    CColor checkMarkColor_{255, 0, 0, 255};
    int32_t style_;
    bool pressed_ = false;
    bool hilite_ = false;
    void toggle();
};

}  // namespace VSTGUI
