#pragma once

#include <pango/pangocairo.h>

#include <string>

namespace VSTGUI {

class CFontDesc;

// Text through pango, set up the same way for drawing and for measuring: grey-scale
// anti-aliasing, no hinting of outlines or metrics (so widths scale exactly with the zoom and
// do not depend on the machine's font settings), one line, UTF-8 (ill-formed bytes shown as
// U+FFFD).
namespace TextLayout {

// Prepares `layout` for `text` in `font` (nullptr: the kit's normal font).
void setup(PangoLayout* layout, const std::string& text, const CFontDesc* font);
// Applies the kit's font options to a pango context made for a cairo context.
void applyFontOptions(PangoContext* context);
// Logical width and height of one line (base coordinates).
void measure(const std::string& text, const CFontDesc* font, double* width, double* height);

}  // namespace TextLayout
}  // namespace VSTGUI
