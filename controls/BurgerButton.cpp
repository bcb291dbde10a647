/*
 * Draws three rounded bars. A left press repaints and runs the click action, but only when an
 * editor is also set; release, enter and exit just ask for a repaint.
 */
#include "controls/BurgerButton.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

BurgerButton::BurgerButton(const CRect& size, ControlsToEditor* editor) : CView(size), editor_(editor) {}

void BurgerButton::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    CView::draw(context);  // the background bitmap, when set
    const CRect& r = getViewSize();
    // The height splits into seven bands and the bars take the 2nd, 4th and 6th: a 21 px view
    // gives 3 px bars at top + 3, + 9 and + 15, inset 2 px at each side.
    const double h = r.getHeight() / 7;
    for (int bar = 0; bar < 3; ++bar) {
        const double top = r.top + (1 + 2 * bar) * h;
        fillRoundRect(context, CRect(r.left + 2, top, r.right - 2, top + h), 3, kBarColour);
    }
    setDirty(false);
}

CMouseEventResult BurgerButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    invalid();
    if (clickAction_ && editor_)
        clickAction_();
    return kMouseEventHandled;
}

CMouseEventResult BurgerButton::onMouseUp(CPoint&, const CButtonState&) {
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult BurgerButton::onMouseEntered(CPoint&, const CButtonState&) {
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult BurgerButton::onMouseExited(CPoint&, const CButtonState&) {
    invalid();
    return kMouseEventHandled;
}

}  // namespace skinthunder
