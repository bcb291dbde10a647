#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// The small numeric helpers the effects share: flushing decayed values to exact zeros,
// pinning parameter values to their range, and the state checks the tests use.
namespace skinthunder::effectmath {

// v, or 0 when |v| is below `threshold` (a NaN stays a NaN). Decaying states and tails
// then end in exact zeros instead of crawling through the slow subnormal range.
template <typename T>
inline T flushBelow(T v, T threshold) {
    return std::fabs(v) < threshold ? T(0) : v;
}

// Values below the smallest normal float become 0; a double state that is later used as
// a float is flushed at the same level.
inline float flushDenormal(float v) {
    return flushBelow(v, FLT_MIN);
}
inline double flushDenormal(double v) {
    return flushBelow(v, static_cast<double>(FLT_MIN));
}

// Normalised parameter values outside 0..1 (or NaN) are pinned to the range.
inline double clamp01(double v) {
    return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0;
}

// True when every one of count samples is zero (either sign).
inline bool allZero(const float* samples, int count) {
    for (int i = 0; i < count; ++i)
        if (samples[i] != 0.0f)
            return false;
    return true;
}

// True when any of count samples is a NaN or an infinity (all exponent bits set). Integer
// arithmetic only, with no chain from one sample to the next, so the scan stays cheap.
inline bool anyNonFinite(const float* samples, int count) {
    std::uint32_t found = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        found |= (~bits & 0x7f800000u) == 0 ? 1u : 0u;
    }
    return found != 0;
}

// True for a non-zero value below the smallest normal float.
inline bool isSubnormal(double v) {
    return v != 0.0 && std::fabs(v) < FLT_MIN;
}

// True for a state value an effect may keep: finite and not subnormal (at its own
// precision).
inline bool isHealthy(double v) {
    return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL;
}
inline bool isHealthy(float v) {
    return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL;
}

}  // namespace skinthunder::effectmath
