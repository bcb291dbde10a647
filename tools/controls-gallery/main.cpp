// Renders every custom control in its states to PNG files, for people to look at:
//   skinthunder_controls_gallery [output folder]   (default: ./controls-gallery)
#include <sys/stat.h>

#include <cstdio>

#include "tools/controls-gallery/GalleryPages.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "controls-gallery";
    ::mkdir(folder.c_str(), 0755);
    for (const auto& [name, page] : skinthunder::gallery::pages()) {
        std::printf("%s\n", name.c_str());
        page(folder);
    }
    return 0;
}
