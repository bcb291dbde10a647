#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace skinthunder::vst3host {

// The pixels of a window as the X server shows them: opaque 0xRRGGBB values (the alpha byte is
// always 0xff), row by row from the top left.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    /** The pixel at (x, y); 0 outside the image. */
    std::uint32_t at(int x, int y) const;

    /** Writes the image as a PNG file. */
    bool writePng(const std::string& path, std::string& error) const;

    /** Reads back the pixels of a window: everything the server shows inside it, its child
     *  windows included. The window must lie on the screen. */
    static bool capture(Display* display, unsigned long window, Screenshot& image, std::string& error);
};

}  // namespace skinthunder::vst3host
