/*
 * Implements the label. The constructors take a reference on the font, each setter stores its
 * value and marks the view dirty so the frame repaints it, and draw paints the background, the
 * frame and the text in that order before clearing the dirty flag. Text passes through
 * UTF8::sanitize both at construction and in setText, so text_ only ever holds what sanitize
 * returned. drawBack and drawText are protected and take the string and rectangle as arguments, so
 * a subclass can paint a string other than text_ over the same background.
 */
#include "platform/vstgui/CTextLabel.h"

#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/UTF8.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const std::string& text, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), text_(UTF8::sanitize(text)), font_(kNormalFont), style_(style) {
    // The font starts as kNormalFont and is remembered here; the destructor and setFont each
    // forget one reference, so each label holds one on its current font.
    font_->remember();
}

CTextLabel::CTextLabel(const CTextLabel& other)
    : CControl(other),
      text_(other.text_),
      font_(other.font_),
      fontColor_(other.fontColor_),
      backColor_(other.backColor_),
      frameColor_(other.frameColor_),
      frameWidth_(other.frameWidth_),
      align_(other.align_),
      textInset_(other.textInset_),
      style_(other.style_),
      antialias_(other.antialias_) {
    // The copy points at the same font object, so it takes its own reference; without it,
    // destroying the first of the two labels would drop the other's.
    font_->remember();
}

CTextLabel::~CTextLabel() {
    font_->forget();
}

void CTextLabel::setText(const std::string& text) {
    // The comparison is made on the sanitized form, so an input that sanitizes to the current text
    // leaves the label untouched and asks for no redraw.
    std::string clean = UTF8::sanitize(text);
    if (clean == text_)
        return;
    text_ = std::move(clean);
    setDirty();
}

void CTextLabel::setFont(CFontDesc* font) {
    // A null font is ignored and the current one kept; passing the current font again does
    // nothing.
    if (!font || font == font_)
        return;
    font->remember();
    font_->forget();
    font_ = font;
    setDirty();
}

void CTextLabel::setFontColor(const CColor& color) {
    fontColor_ = color;
    setDirty();
}

void CTextLabel::setBackColor(const CColor& color) {
    backColor_ = color;
    setDirty();
}

void CTextLabel::setFrameColor(const CColor& color) {
    frameColor_ = color;
    setDirty();
}

void CTextLabel::setFrameWidth(CCoord width) {
    // Negative widths are clamped to 0, and drawBack strokes no frame at width 0.
    frameWidth_ = width < 0 ? 0 : width;
    setDirty();
}

void CTextLabel::setHoriAlign(CHoriTxtAlign align) {
    align_ = align;
    setDirty();
}

void CTextLabel::setTextInset(const CPoint& inset) {
    textInset_ = inset;
    setDirty();
}

void CTextLabel::setStyle(int32_t style) {
    style_ = style;
    setDirty();
}

void CTextLabel::drawBack(CDrawContext* context) {
    const CRect& r = getViewSize();
    // A transparent label gets no fill and no frame; only the background bitmap drawn by
    // CView::draw still appears.
    if (!getTransparency()) {
        context->setFillColor(backColor_);
        context->drawRect(r, kDrawFilled);
    }
    CView::draw(context);  // background bitmap
    // The frame is stroked over the fill and the bitmap only when the style lacks kNoFrame, the
    // width is positive and the frame colour is not fully transparent.
    if (!getTransparency() && !(style_ & kNoFrame) && frameWidth_ > 0 && frameColor_.alpha > 0) {
        context->setDrawMode(kAliasing);
        context->setLineWidth(frameWidth_);
        context->setFrameColor(frameColor_);
        context->drawRect(r, kDrawStroked);
    }
}

void CTextLabel::drawText(CDrawContext* context, const std::string& text, const CRect& rect) {
    // Nothing is drawn for empty text or with kNoTextStyle, and the context's font and colour are
    // then left as they were.
    if (text.empty() || (style_ & kNoTextStyle))
        return;
    CRect r = rect;
    r.inset(textInset_.x, textInset_.y);
    context->setFont(font_);
    context->setFontColor(fontColor_);
    context->drawString(text, r, align_, antialias_);
}

void CTextLabel::draw(CDrawContext* context) {
    drawBack(context);
    drawText(context, text_, getViewSize());
    // The flag is cleared only after the full paint; setDirty(false) asks for no redraw.
    setDirty(false);
}

}  // namespace VSTGUI
