/*
 * A check-box control: a square box of at most 14 px at the view's left edge, with a tick or a
 * cross when checked and an optional title beside it. A left press starts an edit and highlights
 * the box, moves update the highlight by whether the pointer is inside, and a release inside
 * toggles the value between the control's min and max. The space key toggles at once. While
 * highlighted, the box shows the state a release would give, with a translucent fill.
 */
#include "platform/vstgui/CCheckBox.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/UTF8.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CCheckBox::CCheckBox(const CRect& size, IControlListener* listener, int32_t tag, const std::string& title,
                     CBitmap* bitmap, int32_t style)
    : CControl(size, listener, tag, bitmap), title_(UTF8::sanitize(title)), font_(kNormalFont), style_(style) {
    // The check box holds its own reference to its font for its lifetime; the copy below does the
    // same and the destructor drops it.
    font_->remember();
}

CCheckBox::CCheckBox(const CCheckBox& other)
    : CControl(other),
      title_(other.title_),
      font_(other.font_),
      fontColor_(other.fontColor_),
      boxFillColor_(other.boxFillColor_),
      boxFrameColor_(other.boxFrameColor_),
      checkMarkColor_(other.checkMarkColor_),
      style_(other.style_) {
    font_->remember();
}

CCheckBox::~CCheckBox() {
    font_->forget();
}

void CCheckBox::setTitle(const std::string& title) {
    title_ = UTF8::sanitize(title);
    setDirty();
}

void CCheckBox::setFont(CFontDesc* font) {
    if (!font || font == font_)
        return;
    // The new font's reference is taken before the old one is dropped, so font_ always holds
    // exactly one; null and the current font change nothing.
    font->remember();
    font_->forget();
    font_ = font;
    setDirty();
}

void CCheckBox::setFontColor(const CColor& color) {
    fontColor_ = color;
    setDirty();
}
void CCheckBox::setBoxFillColor(const CColor& color) {
    boxFillColor_ = color;
    setDirty();
}
void CCheckBox::setBoxFrameColor(const CColor& color) {
    boxFrameColor_ = color;
    setDirty();
}
void CCheckBox::setCheckMarkColor(const CColor& color) {
    checkMarkColor_ = color;
    setDirty();
}
void CCheckBox::setStyle(int32_t style) {
    style_ = style;
    setDirty();
}

CRect CCheckBox::getBoxRect() const {
    const CRect& r = getViewSize();
    // A view 100 x 20 with top 10 gives side 14 and top floor(10 + 3) = 13; a view 9.5 high gives
    // side 9.
    const CCoord side = std::floor(std::min({r.getHeight(), r.getWidth(), 14.0}));
    const CCoord top = std::floor(r.top + (r.getHeight() - side) / 2);
    return CRect(r.left, top, r.left + side, top + side);
}

void CCheckBox::draw(CDrawContext* context) {
    const CRect box = getBoxRect();
    CView::draw(context);
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    // The fill keeps its colour but gets alpha 160 while highlighted.
    context->setFillColor(hilite_ ? CColor(boxFillColor_.red, boxFillColor_.green, boxFillColor_.blue, 160)
                                  : boxFillColor_);
    context->setFrameColor(boxFrameColor_);
    context->drawRect(box, kDrawFilledAndStroked);
    // While highlighted the mark shows the opposite state, the one a release would set.
    const bool shown = hilite_ ? !isChecked() : isChecked();
    if (shown) {
        context->setDrawMode(kAntiAliasing | kNonIntegralMode);
        context->setFrameColor(checkMarkColor_);
        // A 14 px box gives line width 2; the mark sits 22% in from each side.
        context->setLineWidth(std::max(1.5, box.getWidth() / 7));
        CRect mark = box;
        mark.inset(box.getWidth() * 0.22, box.getHeight() * 0.22);
        if (style_ & kDrawCrossBox) {
            context->drawLine(mark.getTopLeft(), mark.getBottomRight());
            context->drawLine(CPoint(mark.right, mark.top), CPoint(mark.left, mark.bottom));
        } else {
            // The tick runs from 55% down the left edge to 40% along the bottom and up to the top
            // right corner.
            context->drawPolygon({CPoint(mark.left, mark.top + mark.getHeight() * 0.55),
                                  CPoint(mark.left + mark.getWidth() * 0.4, mark.bottom), CPoint(mark.right, mark.top)},
                                 kDrawStroked);
        }
    }
    if (!title_.empty()) {
        const CRect& r = getViewSize();
        context->setFont(font_);
        context->setFontColor(fontColor_);
        // The title starts 5 px right of the box and fills the rest of the view.
        context->drawString(title_, CRect(box.right + 5, r.top, r.right, r.bottom), kLeftText);
    }
    // Clears the dirty flag now that the view is drawn.
    setDirty(false);
}

CMouseEventResult CCheckBox::onMouseDown(CPoint&, const CButtonState& buttons) {
    // Only the left button alone counts; modifier and double-click bits do not matter to
    // isLeftButton.
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    pressed_ = hilite_ = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState&) {
    if (!pressed_)
        return kMouseEventNotHandled;
    const bool inside = getViewSize().pointInside(where);
    // Redraws only when the pointer crosses the view's edge.
    if (inside != hilite_) {
        hilite_ = inside;
        setDirty();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState&) {
    if (!pressed_)
        return kMouseEventNotHandled;
    // The highlight is cleared before toggling, so the next draw shows the real state; a release
    // outside ends the edit with the value unchanged.
    pressed_ = hilite_ = false;
    if (getViewSize().pointInside(where))
        toggle();
    setDirty();
    endEdit();
    return kMouseEventHandled;
}

void CCheckBox::toggle() {
    // A checked box goes to the minimum, any other to the maximum.
    setValue(isChecked() ? getMin() : getMax());
    valueChanged();
    invalid();
}

int32_t CCheckBox::onKeyDown(VstKeyCode& key) {
    // Either the space virtual key or a space character counts; other keys answer -1, and a
    // handled space answers 1 after its own edit.
    if (key.virt != VKEY_SPACE && key.character != ' ')
        return -1;
    beginEdit();
    toggle();
    endEdit();
    return 1;
}

}  // namespace VSTGUI
