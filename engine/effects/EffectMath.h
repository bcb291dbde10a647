#pragma once

#include <cfloat>
#include <cmath>

// Small numeric helpers the effects share.
namespace skinthunder::effectmath {

// Values below the smallest normal float become 0: decaying states and tails then end
// in exact zeros instead of crawling through the slow subnormal range.
inline float flushDenormal(float v) {
    return std::fabs(v) < FLT_MIN ? 0.0f : v;
}

// The same for a double state that is later used as a float.
inline double flushTiny(double v) {
    return std::fabs(v) < FLT_MIN ? 0.0 : v;
}

// Normalised parameter values outside 0..1 (or NaN) are pinned to the range.
inline double clamp01(double v) {
    return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0;
}

// True for a non-zero value in the subnormal range (tests and state checks).
inline bool isSubnormal(double v) {
    return v != 0.0 && std::fabs(v) < FLT_MIN;
}

}  // namespace skinthunder::effectmath
