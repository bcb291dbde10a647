/*
 * Draws a value text centred in a rounded box: a grey box is filled, then a dark box one pixel
 * inside it, so the grey shows only as a rim.
 */
#include "controls/ControlValueDisplay.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

using namespace VSTGUI;

namespace skinthunder {

ControlValueDisplay::ControlValueDisplay(const CRect& size) : CView(size) {}

void ControlValueDisplay::setText(const std::string& text) {
    // An equal text is skipped, so writing the same value again causes no redraw.
    if (text == text_)
        return;
    text_ = text;
    setDirty();
}

void ControlValueDisplay::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    fillRoundRect(context, getViewSize(), 3, CColor(110, 110, 110, 255));
    CRect inner = getViewSize();
    inner.inset(1, 1);
    fillRoundRect(context, inner, 4, CColor(42, 42, 42, 255));
    context->setFont(kNormalFontSmall);  // "Arial" 11
    context->setFontColor(CColor(220, 220, 220, 255));
    context->drawString(text_, getViewSize(), kCenterText, true);
    setDirty(false);
}

}  // namespace skinthunder
