#pragma once

#include <string>

namespace VSTGUI {

// The one mapping from the face names the program asks for to the faces we ship through
// Debian packages (fonts-liberation2, fonts-dejavu-core, fonts-dejavu-extra). Fixed here so
// renders are identical on every machine: a name we do not know maps to the default face
// instead of whatever the machine happens to have.
struct MappedFace {
    std::string family;
    bool bold;       // the mapped face stands in for a heavy display face
    bool condensed;  // ... or a narrow one
};

MappedFace mapFontFace(const std::string& requested);

}  // namespace VSTGUI
