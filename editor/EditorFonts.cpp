/*
 * Builds the editor's font set, one new shared font object per face and size. It also keeps one
 * small font that is made on first use and held by a function-local static.
 */
#include "editor/EditorFonts.h"

namespace skinthunder {

namespace {

VSTGUI::SharedPointer<VSTGUI::CFontDesc> font(const char* name, VSTGUI::CCoord size,
                                              int32_t style = VSTGUI::kNormalFace) {
    return VSTGUI::makeOwned<VSTGUI::CFontDesc>(name, size, style);
}

}  // namespace

EditorFonts EditorFonts::create() {
    EditorFonts fonts;
    fonts.title = font("Cubano", 24);
    fonts.masterLabel = font("Tahoma", 10);
    fonts.tab = font("Impact", 12);
    fonts.stripMenu = font("Arial", 9);
    fonts.mixer = font("Arial", 10);
    fonts.sampleRow = font("Arial", 11);
    return fonts;
}

VSTGUI::CFontDesc* smallTextFont() {
    // The static holds its reference, so the raw pointer returned stays valid across calls.
    static const VSTGUI::SharedPointer<VSTGUI::CFontDesc> shared = font("Tahoma", 10);
    return shared.get();
}

}  // namespace skinthunder
