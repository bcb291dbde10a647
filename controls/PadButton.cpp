/*
 * Draws a strip's trigger pad and filters value updates to it. setValue drops values while the
 * button is being edited and repaints only on a real change. draw paints a grey base, then a tile
 * in the pad colour: faint (alpha 64) for values below 0.5, solid otherwise.
 */
#include "controls/PadButton.h"

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

PadButton::PadButton(const CRect& size, IControlListener* listener, int32_t tag)
    : MomentaryButton(size, listener, tag) {}

void PadButton::setPadColor(const CColor& colour) {
    padColour_ = colour;
    setDirty();
}

void PadButton::setValue(float value) {
    if (isEditing())
        return;
    const float before = getValue();
    CControl::setValue(value);
    if (getValue() != before)
        invalid();
}

void PadButton::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    const CRect& r = getViewSize();
    fillRoundRect(context, CRect(r.left + 4, r.top + 4, r.right - 4, r.bottom - 4), 4, kBaseColour);
    const CColor tile = getValue() < 0.5f ? padColour_.withAlpha(64) : padColour_;
    // The tile is inset 6 on the right and bottom but 4 on the left and top. This leaves a 2-pixel
    // strip of the base showing along the tile's right and bottom edges.
    fillRoundRect(context, CRect(r.left + 4, r.top + 4, r.right - 6, r.bottom - 6), 2, tile);
    setDirty(false);
}

}  // namespace skinthunder
