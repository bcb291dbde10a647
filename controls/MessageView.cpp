/*
 * Draws an overlay message box: the shared overlay box, the stored message centred in white, and
 * an "OK" label in a 20-pixel square set 6 pixels in from the bottom-right corner. setMessage
 * marks the view dirty so the next draw shows the new text.
 */
#include "controls/MessageView.h"

#include "controls/WaitView.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

using namespace VSTGUI;

namespace skinthunder {

MessageView::MessageView(const CRect& size) : CView(size) {}

void MessageView::setMessage(const std::string& message) {
    message_ = message;
    setDirty();
}

void MessageView::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    drawOverlayBox(context, r);
    context->setFont(kNormalFont);  // the control font, "Arial" 12
    context->setFontColor(kWhiteCColor);
    context->drawString(message_, r, kCenterText, true);
    context->drawString("OK", CRect(r.right - 26, r.bottom - 26, r.right - 6, r.bottom - 6), kCenterText, true);
    setDirty(false);
}

}  // namespace skinthunder
