#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CDrawContext.h"

#include <string>

namespace VSTGUI {

class CFontDesc;

// One line of text in a rectangle: background (unless transparent), a frame (unless
// transparent or kNoFrame), and the text aligned left, centre or right, inset by the text
// inset and centred vertically. Texts are UTF-8; ill-formed bytes show as U+FFFD.
class CTextLabel : public CControl {
public:
    enum Style : int32_t { kNoFrame = 1 << 0, kNoTextStyle = 1 << 1 };

    CTextLabel(const CRect& size, const std::string& text = "", CBitmap* background = nullptr, int32_t style = 0);
    CTextLabel(const CTextLabel& other);

    virtual void setText(const std::string& text);
    const std::string& getText() const { return text_; }

    void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font_; }
    void setFontColor(const CColor& color);
    const CColor& getFontColor() const { return fontColor_; }
    void setBackColor(const CColor& color);
    const CColor& getBackColor() const { return backColor_; }
    void setFrameColor(const CColor& color);
    const CColor& getFrameColor() const { return frameColor_; }
    void setFrameWidth(CCoord width);
    CCoord getFrameWidth() const { return frameWidth_; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return align_; }
    void setTextInset(const CPoint& inset);
    const CPoint& getTextInset() const { return textInset_; }
    void setStyle(int32_t style);
    int32_t getStyle() const { return style_; }
    void setAntialias(bool state) { antialias_ = state; }

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CTextLabel(*this); }

protected:
    ~CTextLabel() override;
    void drawBack(CDrawContext* context);
    void drawText(CDrawContext* context, const std::string& text, const CRect& rect);

    std::string text_;
    CFontDesc* font_;
    CColor fontColor_{255, 255, 255, 255};
    CColor backColor_{0, 0, 0, 255};
    CColor frameColor_{0, 0, 0, 255};
    CCoord frameWidth_ = 1;
    CHoriTxtAlign align_ = kCenterText;
    CPoint textInset_;
    int32_t style_;
    bool antialias_ = true;
};

}  // namespace VSTGUI
