/*
 * Places the value tooltip: the control's edges are scaled by the frame zoom and divided by the
 * editor zoom, then the tooltip is centred under them.
 */
#include "editor/ValueTooltip.h"

#include <cmath>

namespace skinthunder {

VSTGUI::CRect valueTooltipRect(const VSTGUI::CRect& control, double frameZoom, double editorZoom, VSTGUI::CCoord width,
                               VSTGUI::CCoord height) {
    // A zero, negative, infinite or NaN editor zoom counts as 1, so the division never gives
    // infinity or NaN.
    const double z = editorZoom > 0.0 && std::isfinite(editorZoom) ? editorZoom : 1.0;
    const double left = control.left * frameZoom;
    const double right = control.right * frameZoom;
    const double bottom = control.bottom * frameZoom;
    const double x = left / z + ((right - left) - width) / 2.0;
    const double y = bottom / z + 15.0;
    return VSTGUI::CRect(x, y, x + width, y + height);
}

}  // namespace skinthunder
