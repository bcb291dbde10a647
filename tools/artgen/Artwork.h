#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// The editor's images, drawn with cairo in the editor's 1x coordinates. Every picture
// comes at 1x, 1.5x and 2x; the variants are the same drawing scaled, so they line up
// with the 1x layout exactly. Nothing random, no fonts: the same source gives the same
// pixels on every machine.
namespace skinthunder::artgen {

struct Variant {
    std::string fileName;
    double scale;
    int width;  // pixels
    int height;
};

struct Picture {
    std::string name;
    int width;  // at 1x, in the editor's coordinates
    int height;
    void (*draw)(cairo_t* cr);
    std::vector<Variant> variants;  // 1x first
};

// Every picture with its file names (the suffix style each one is looked up by).
std::vector<Picture> pictures();

// Renders one variant to an image surface; the caller destroys it.
cairo_surface_t* render(const Picture& picture, const Variant& variant);

}  // namespace skinthunder::artgen
