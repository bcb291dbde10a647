// skinthunder-artgen: draws the editor's images and writes them as PNG files.
//
//   skinthunder-artgen <output folder>
//
// The committed images in resources/ are this program's output; the build's artwork
// target regenerates them there, and a test checks that they still match.

#include "tools/artgen/Artwork.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skinthunder-artgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    int failures = 0;
    for (const auto& picture : skinthunder::artgen::pictures()) {
        for (const auto& variant : picture.variants) {
            cairo_surface_t* surface = skinthunder::artgen::render(picture, variant);
            const std::string path = folder + "/" + variant.fileName;
            if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
                std::fprintf(stderr, "skinthunder-artgen: cannot write %s\n", path.c_str());
                ++failures;
            }
            cairo_surface_destroy(surface);
        }
    }
    return failures == 0 ? 0 : 1;
}
