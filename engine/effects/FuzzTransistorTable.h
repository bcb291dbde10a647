#pragma once

#include <array>
#include <cstdint>

namespace skinthunder {

// The transfer curve of one fuzz transistor stage: collector voltage against base drive,
// tabulated every 0.005 from -5 to 5 (2001 entries) and falling strictly from 142.1541 to
// 30.3112. Twenty-one measured points, one every 0.5, fix the curve; the entries between
// them come from a monotone piecewise-cubic Hermite curve through those points (see
// buildFuzzTransistorTable), so the table is smooth, passes through every measured point
// exactly and never rises.
//
// The table is constant and shared: built once on first use (thread-safe) and read by
// every fuzz. 8 KB in all.
struct FuzzTransistorTable {
    static constexpr int kEntries = 2001;
    static constexpr int kAnchors = 21;
    static constexpr double kAnchorSpacing = 0.5;
    // Input at which each stage rests with no signal; the stage output is T there minus
    // kRestOutput, close to zero.
    static constexpr double kRestInput = -3.571981;
    static constexpr double kRestOutput = 117.70440740740739;

    // The measured points T(-5), T(-4.5), ..., T(5).
    static const std::array<double, kAnchors>& anchors();

    // The shared table, built on first call.
    static const FuzzTransistorTable& instance();

    // Looks up T(z): position q = (z - lowest) x scale; below 0 gives the first entry, an
    // integer part at or beyond the last index gives the last entry, otherwise linear
    // interpolation between neighbouring entries. The clamping is done on q itself before
    // any conversion to an index, so +-infinity and huge inputs clamp to the ends, and a
    // NaN (which compares false everywhere) reads as the rest input, where the stage is
    // quiet; no input can index outside the table.
    double lookup(double z) const {
        const double q = (z - lowest) * static_cast<double>(scale);
        if (q >= 0.0) {
            if (q >= static_cast<double>(count - 1))
                return values[kEntries - 1];
            const int i = static_cast<int>(q);
            const double frac = q - i;
            return values[i] + (static_cast<double>(values[i + 1]) - values[i]) * frac;
        }
        if (q < 0.0)
            return values[0];
        return restValue;  // NaN
    }

    // Header, as four 32-bit words: lowest and highest input, entries per unit, count.
    float lowest = -5.0f;
    float highest = 5.0f;
    float scale = 200.0f;
    std::int32_t count = kEntries;
    std::array<float, kEntries> values{};
    // T at kRestInput, returned for NaN input.
    double restValue = 0.0;
};

// Fills a table: the 21 anchors at every 100th entry exactly, and between them a
// monotone cubic Hermite interpolant (the Fritsch-Carlson scheme with the harmonic-mean
// slopes of Fritsch and Butland: an interior slope is the harmonic mean of the two
// neighbouring secants, the end slopes are the one-sided secants). Every slope then lies
// between zero and twice the smaller neighbouring secant, inside the region where a cubic
// Hermite piece is monotone, so with all secants negative each piece falls strictly and
// the curve is continuous in value and slope.
FuzzTransistorTable buildFuzzTransistorTable();

}  // namespace skinthunder
