#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CPoint.h"

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace VSTGUI {

enum CTxtFace { kNormalFace = 0, kBoldFace = 1 << 1, kItalicFace = 1 << 2, kUnderlineFace = 1 << 3 };

// A font: face name, size (in base coordinates, like every length of the kit) and style bits.
// Face names are the ones the editor uses ("Arial", "Tahoma", ...): they are mapped, in this
// one place, to faces our install script brings (see FontFaces.cpp), so text looks and
// measures the same on every machine.
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const std::string& name = "Arial", CCoord size = 12, int32_t style = kNormalFace);
    CFontDesc(const CFontDesc& other);

    const std::string& getName() const { return name_; }
    CCoord getSize() const { return size_; }
    int32_t getStyle() const { return style_; }
    void setName(const std::string& name);
    void setSize(CCoord size);
    void setStyle(int32_t style);

    // The pango description of the mapped face (owned by the font; valid until it changes).
    const PangoFontDescription* getPangoDescription() const;

    // Width of a single line of UTF-8 text in this font (base coordinates).
    CCoord getStringWidth(const std::string& text) const;

protected:
    ~CFontDesc() override;

private:
    std::string name_;
    CCoord size_;
    int32_t style_;
    mutable PangoFontDescription* pango_ = nullptr;
    void dropCache();
};

// The kit's shared fonts: the default control font ("Arial" 12) and a few common ones.
// They live as long as the program.
extern CFontDesc* const kNormalFont;         // "Arial" 12
extern CFontDesc* const kNormalFontSmall;    // "Arial" 11
extern CFontDesc* const kNormalFontSmaller;  // "Arial" 10
extern CFontDesc* const kSymbolFont;         // "Symbol" 12

}  // namespace VSTGUI
