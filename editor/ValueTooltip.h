#pragma once

#include "platform/vstgui/CRect.h"

// Where the value tooltip goes while a control is edited: centred under the control, 15 units
// below its bottom edge, keeping its own size.
namespace skinthunder {

// `control` is the control's rectangle in frame coordinates at the base size; the frame draws
// it scaled by `frameZoom`, and `editorZoom` is the editor's zoom factor (the two agree once
// the host has taken the zoom). The tooltip's left edge is L / z + ((R - L) - w) / 2 and its
// top B / z + 15, with L, R, B the control's edges as the frame draws them and z the editor's
// zoom factor; its width w and height h are kept.
VSTGUI::CRect valueTooltipRect(const VSTGUI::CRect& control, double frameZoom, double editorZoom, VSTGUI::CCoord width,
                               VSTGUI::CCoord height);

}  // namespace skinthunder
