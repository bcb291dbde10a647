/*
 * Draws a folder shape in the off or on colour, chosen by whether the value is below 0.5.
 */
#include "controls/FolderButton.h"

#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

FolderButton::FolderButton(const CRect& size, IControlListener* listener, int32_t tag)
    : MomentaryButton(size, listener, tag) {}

void FolderButton::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setFillColor(getValue() < 0.5f ? offColour_ : onColour_);
    context->drawRect(CRect(r.left, r.top + 3, r.right, r.bottom), kDrawFilled);
    // This left-half rectangle covers the body's top three pixels and forms the folder's tab.
    context->drawRect(CRect(r.left, r.top, r.left + r.getWidth() / 2, r.bottom), kDrawFilled);
    setDirty(false);
}

}  // namespace skinthunder
