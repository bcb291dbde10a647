#pragma once

// What the X11 window tests share for their screenshots: where they are kept, a committed
// image read back for comparison, and two measures of what a screenshot shows. The test
// program defines SKINTHUNDER_SCREENSHOT_DIR (build/screenshots).

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tools/vst3host/Screenshot.h"

namespace skinthunder::test {

#ifdef SKINTHUNDER_SCREENSHOT_DIR
// build/screenshots/<name>; the folder is made when missing.
inline std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(SKINTHUNDER_SCREENSHOT_DIR);
    return std::string(SKINTHUNDER_SCREENSHOT_DIR) + "/" + name;
}
#endif

// A committed PNG image (the window's background, say) as the window draws it under its views.
class CommittedImage {
public:
    explicit CommittedImage(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~CommittedImage() { cairo_surface_destroy(surface); }
    CommittedImage(const CommittedImage&) = delete;
    CommittedImage& operator=(const CommittedImage&) = delete;

    bool loaded() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return loaded() ? cairo_image_surface_get_width(surface) : 0; }
    int height() const { return loaded() ? cairo_image_surface_get_height(surface) : 0; }
    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + 4 * x, 4);
        return pixel & 0xffffff;
    }

private:
    cairo_surface_t* surface;
};

// The largest difference of one colour channel between two 0xRRGGBB pixels.
inline int channelDistance(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest =
            std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return largest;
}

// How many pixels of the rectangle [left, right) x [top, bottom) differ between two screenshots
// by more than 40 in some colour channel (a change a person sees, not a rounding).
inline int pixelsChanged(const vst3host::Screenshot& a, const vst3host::Screenshot& b, int left, int top, int right,
                         int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            changed += channelDistance(a.at(x, y), b.at(x, y)) > 40;
    return changed;
}

// How many colours a screenshot holds: a drawn window has hundreds, a blank one one or two.
inline std::size_t distinctColours(const vst3host::Screenshot& image) {
    return std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size();
}

// How a screenshot differs from a committed image of the same size: the pixels where some
// channel differs by more than `tolerance`, and the largest channel difference. A size that
// differs counts every pixel.
struct ImageDifference {
    long differing = 0;
    int largest = 0;
};

template <class Image>
ImageDifference imageDifference(const vst3host::Screenshot& shot, const Image& reference, int tolerance) {
    ImageDifference result;
    if (shot.width != reference.width() || shot.height != reference.height()) {
        result.differing = static_cast<long>(shot.width) * shot.height;
        result.largest = 255;
        return result;
    }
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const int distance = channelDistance(shot.at(x, y) & 0xffffff, reference.at(x, y));
            result.largest = std::max(result.largest, distance);
            result.differing += distance > tolerance;
        }
    return result;
}

}  // namespace skinthunder::test
