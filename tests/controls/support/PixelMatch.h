#pragma once

// Colour arithmetic for pixel checks: a colour drawn at some alpha over another, closeness
// within a rounding tolerance, a readable form for failure messages, and the pixel of an
// offscreen reference drawing.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"

namespace skinthunder::test {

// `top` drawn with its own alpha times `alpha` over the opaque colour `under`.
inline VSTGUI::CColor over(const VSTGUI::CColor& top, const VSTGUI::CColor& under, double alpha = 1.0) {
    const double a = top.normAlpha() * alpha;
    const auto mix = [a](uint8_t t, uint8_t u) { return static_cast<uint8_t>(std::lround(t * a + u * (1.0 - a))); };
    return VSTGUI::CColor(mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue), 255);
}

inline bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

inline std::string show(const VSTGUI::CColor& c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

// The pixel (x, y) of an offscreen bitmap drawn at scale 1, un-premultiplied.
inline VSTGUI::CColor bitmapPixel(VSTGUI::CBitmap* bitmap, int x, int y) {
    cairo_surface_t* surface = bitmap ? bitmap->getSurface() : nullptr;
    if (!surface || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return VSTGUI::CColor(0, 0, 0, 0);
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t argb = 0;
    std::copy_n(row + x * 4, 4, reinterpret_cast<unsigned char*>(&argb));
    const uint32_t a = argb >> 24;
    if (a == 0)
        return VSTGUI::CColor(0, 0, 0, 0);
    const auto straight = [a](uint32_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
    return VSTGUI::CColor(straight((argb >> 16) & 0xff), straight((argb >> 8) & 0xff), straight(argb & 0xff),
                          static_cast<uint8_t>(a));
}

}  // namespace skinthunder::test
