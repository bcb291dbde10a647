#pragma once

namespace rspl {

// Linear-phase half-band low-pass of 41 taps used to build the mip-map levels.
// Equiripple design: pass band 0 .. 0.19 fs, stop band 0.31 fs .. 0.5 fs, ripple and
// stop-band level both about -81 dB. Every even offset from the centre tap is zero
// (so are the two end taps) and the centre tap is 0.5, as for any half-band filter.
extern const double kHalfBandCoefs41[41];

}  // namespace rspl
