#include "controls/UnitContainer.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

UnitContainer::UnitContainer(const CRect& size) : CViewContainer(size) {
    // The kit's own background (colour and bitmap) is never drawn: ours replaces it.
    setTransparency(true);
}

void UnitContainer::setBackColor(const CColor& colour) {
    fillColour_ = colour;
}

void UnitContainer::drawBackgroundRect(CDrawContext* context, const CRect&) {
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(kGroundColour);
    context->drawRect(getViewSize(), kDrawFilled);
    CRect box = getViewSize();
    box.inset(1.5, 1.5);
    fillRoundRect(context, box, 4, fillColour_);
}

}  // namespace skinthunder
