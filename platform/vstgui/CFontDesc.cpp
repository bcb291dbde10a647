/*
 * Keeps a font's face name, size and style bits, and builds the matching pango description only
 * when it is first asked for, caching it until a setter changes the font. Widths are measured
 * through TextLayout with this font. The kit's shared fonts are created during static
 * initialisation and held by a module-level owner, whose destructor releases them.
 */
#include "platform/vstgui/CFontDesc.h"

#include "platform/vstgui/FontFaces.h"
#include "platform/vstgui/TextLayout.h"

#include <pango/pango.h>

#include <algorithm>
#include <vector>

namespace VSTGUI {

CFontDesc::CFontDesc(const std::string& name, CCoord size, int32_t style) : name_(name), size_(size), style_(style) {}

CFontDesc::CFontDesc(const CFontDesc& other)
    : CBaseObject(other), name_(other.name_), size_(other.size_), style_(other.style_) {}

CFontDesc::~CFontDesc() {
    dropCache();
}

// Frees the cached description so that the next getPangoDescription call rebuilds it. Each setter
// calls this, so a pointer obtained earlier stops being valid after any change.
void CFontDesc::dropCache() {
    if (pango_)
        pango_font_description_free(pango_);
    pango_ = nullptr;
}

void CFontDesc::setName(const std::string& name) {
    name_ = name;
    dropCache();
}

void CFontDesc::setSize(CCoord size) {
    size_ = size;
    dropCache();
}

void CFontDesc::setStyle(int32_t style) {
    style_ = style;
    dropCache();
}

// The description is built on the first call after construction or after a change. mapFontFace
// supplies the family and whether the face is bold or condensed. Sizes below 1 are raised to 1, so
// a size of 0.5 gives an absolute size of 1 * PANGO_SCALE.
const PangoFontDescription* CFontDesc::getPangoDescription() const {
    if (!pango_) {
        const MappedFace face = mapFontFace(name_);
        pango_ = pango_font_description_new();
        pango_font_description_set_family(pango_, face.family.c_str());
        // Sizes are lengths in base coordinates (pixels at zoom 1), not points.
        pango_font_description_set_absolute_size(pango_, std::max(1.0, size_) * PANGO_SCALE);
        // Bold if the mapped face is bold or the style has kBoldFace, so a face that maps to a
        // bold family stays bold without the style bit.
        pango_font_description_set_weight(
            pango_, (face.bold || (style_ & kBoldFace)) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(pango_, (style_ & kItalicFace) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        if (face.condensed)
            pango_font_description_set_stretch(pango_, PANGO_STRETCH_CONDENSED);
    }
    return pango_;
}

CCoord CFontDesc::getStringWidth(const std::string& text) const {
    double width = 0;
    TextLayout::measure(text, this, &width, nullptr);
    return width;
}

namespace {

// The shared fonts live as long as the module that holds the kit: a host that unloads a
// plug-in (dlclose) runs this owner's destructor, which drops the one reference each holds.
class SharedFonts {
public:
    // The list keeps the one reference that the constructor gives the new font; callers get a
    // plain pointer and must not forget it.
    CFontDesc* make(const char* name, CCoord size) {
        fonts_.push_back(new CFontDesc(name, size));
        return fonts_.back();
    }
    // Releases each shared font once, when the module's static objects are destroyed.
    ~SharedFonts() {
        for (CFontDesc* font : fonts_)
            font->forget();
    }

private:
    std::vector<CFontDesc*> fonts_;
};

SharedFonts sharedFonts;

CFontDesc* makeShared(const char* name, CCoord size) { return sharedFonts.make(name, size); }

}  // namespace

// These run during static initialisation. sharedFonts is defined earlier in this same file, so it
// is constructed before these calls use it.
CFontDesc* const kNormalFont = makeShared("Arial", 12);
CFontDesc* const kNormalFontSmall = makeShared("Arial", 11);
CFontDesc* const kNormalFontSmaller = makeShared("Arial", 10);
CFontDesc* const kSymbolFont = makeShared("Symbol", 12);

}  // namespace VSTGUI
