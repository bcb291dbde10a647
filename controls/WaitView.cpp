/*
 * Paints the shared overlay box over the whole view, then the wait text, centred and in white.
 */
#include "controls/WaitView.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

using namespace VSTGUI;

namespace skinthunder {

void drawOverlayBox(CDrawContext* context, const CRect& rect) {
    context->setDrawMode(kAntiAliasing);
    // Both fills are translucent, so they blend over whatever lies beneath the overlay.
    fillRoundRect(context, rect, 4, CColor(0, 0, 0, 128));
    fillRoundRect(context, rect, 4, CColor(80, 80, 92, 176));
    strokeRoundRect(context, rect, 4, kBlackCColor, 1);
}

WaitView::WaitView(const CRect& size) : CView(size) {}

void WaitView::draw(CDrawContext* context) {
    drawOverlayBox(context, getViewSize());
    context->setFont(kNormalFont);  // "Arial" 12
    context->setFontColor(kWhiteCColor);
    // The last argument asks for anti-aliased text.
    context->drawString(kText, getViewSize(), kCenterText, true);
    setDirty(false);
}

}  // namespace skinthunder
