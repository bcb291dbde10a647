#pragma once

// Pixel and frame arithmetic shared by the waveform display and the views that follow it
// (scroll bar, status bar, loop handles).

#include <cmath>
#include <cstdint>
#include <limits>

namespace skinthunder::waveform {

// trunc(v) as an int32: cut toward zero and held within the int32 range, NaN as 0. Zoom,
// frame and pixel values come from the processor's block and may be anything, so every
// conversion to a frame or pixel number goes through here rather than a bare cast.
inline int32_t truncToInt32(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (v <= kLow)
        return std::numeric_limits<int32_t>::min();
    if (v >= kHigh)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The full-view zoom over the zoom: how much of the sample the view shows (1 = all of it).
// 1 as well when either is 0 or the quotient is not a finite positive number, so that no
// caller divides by zero.
inline double viewRatio(double fullViewZoom, double zoom) {
    if (zoom == 0 || fullViewZoom == 0)
        return 1;
    const double ratio = fullViewZoom / zoom;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

}  // namespace skinthunder::waveform
