/*
 * Draws a stored string left-aligned in the view, in the stored colour and font. Each setter marks
 * the view dirty so that the next draw shows the change.
 */
#include "controls/SimpleDisplay.h"

#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

SimpleDisplay::SimpleDisplay(const CRect& size) : CView(size) {
    setTransparency(true);
}

void SimpleDisplay::setText(const std::string& text) {
    text_ = text;
    setDirty();
}

void SimpleDisplay::setTextColor(const CColor& colour) {
    textColour_ = colour;
    setDirty();
}

void SimpleDisplay::setFont(CFontDesc* font) {
    // The pointer is remembered, so the caller keeps its own reference.
    font_ = SharedPointer<CFontDesc>(font);
    setDirty();
}

void SimpleDisplay::draw(CDrawContext* context) {
    context->setFontColor(textColour_);
    context->setFont(font_ ? font_.get() : kNormalFont);
    context->drawString(text_, getViewSize(), kLeftText, true);
    setDirty(false);
}

}  // namespace skinthunder
