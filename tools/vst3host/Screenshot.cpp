/*
 * Reads a window's pixels back from the X server into 0xAARRGGBB words, using the visual's channel
 * masks to extract each colour, and writes such an image to PNG through cairo. `capture` fills the
 * struct, and `at` and `writePng` read from it.
 */
#include "tools/vst3host/Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

namespace skinthunder::vst3host {

namespace {

// How many bits a channel mask has to be shifted right to land in the low byte.
int shiftOf(unsigned long mask) {
    int shift = 0;
    // A zero mask gives 0; 0xff0000 gives 16.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) {
        return 0;
    }
    // Scales a channel of any width to 0..255: with the 5-bit mask 0xf800, a raw 16 becomes
    // 16*255/31 = 131 and a full 31 becomes 255.
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long maximum = mask >> shiftOf(mask);
    return static_cast<std::uint32_t>(maximum == 255 ? value : value * 255 / maximum);
}

}  // namespace

std::uint32_t Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

bool Screenshot::writePng(const std::string& path, std::string& error) const {
    if (width <= 0 || height <= 0) {
        error = "the screenshot is empty";
        return false;
    }
    // cairo's RGB24 keeps each pixel in a native 32-bit word with the top byte ignored, so pixels
    // copy in unchanged; cairo's stride may exceed width*4 for alignment.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    std::vector<unsigned char> data(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < width; ++x) {
            row[x] = at(x, y);
        }
    }
    // The surface borrows `data` and is destroyed before `data` goes out of scope.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, width, height, stride);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool Screenshot::capture(Display* display, unsigned long window, Screenshot& image, std::string& error) {
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display, window, &attributes)) {
        error = "no such window";
        return false;
    }
    // XGetImage reads only viewable windows, so an unmapped window is refused here with its own
    // message.
    if (attributes.map_state != IsViewable) {
        error = "the window is not on the screen";
        return false;
    }
    XImage* pixels = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!pixels) {
        error = "the X server refused to read the window back";
        return false;
    }
    const Visual* visual = attributes.visual;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // XGetPixel reads the image's own bit layout; the visual's masks then split the value
            // into channels.
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
                0xff000000u | channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8 |
                channel(pixel, visual->blue_mask);
        }
    }
    // Frees the XImage together with its pixel data.
    XDestroyImage(pixels);
    return true;
}

}  // namespace skinthunder::vst3host
