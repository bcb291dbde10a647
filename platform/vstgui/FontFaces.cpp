/*
 * Maps a requested font face name, compared without regard to case, to a fixed family plus bold
 * and condensed flags; any name it does not list falls back to the default sans family.
 */
#include "platform/vstgui/FontFaces.h"

#include <cctype>

namespace VSTGUI {

MappedFace mapFontFace(const std::string& requested) {
    std::string key;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; "Courier New"
    // becomes "courier new" and takes the mono branch.
    for (char c : requested)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Metric-compatible or closest free faces.
    if (key == "arial" || key == "helvetica" || key == "liberation sans")
        return {"Liberation Sans", false, false};
    if (key == "tahoma" || key == "verdana" || key == "dejavu sans")
        return {"DejaVu Sans", false, false};
    if (key == "symbol")
        return {"DejaVu Sans", false, false};
    if (key == "impact")
        return {"DejaVu Sans", true, true};  // heavy, narrow display face
    if (key == "cubano")
        return {"DejaVu Sans", true, false};  // heavy, rounded display face
    if (key == "courier" || key == "courier new" || key == "monospace")
        return {"Liberation Mono", false, false};
    return {"Liberation Sans", false, false};
}

}  // namespace VSTGUI
