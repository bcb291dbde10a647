#pragma once

#include <array>

namespace skinthunder {

// A 10 ms crossfade (441 points at 44100 Hz, square-root weights) from a frozen last
// value down to zero, blended against the new signal. The strip de-click crossfade and
// the delay's read and output crossfades use it. The table is built for 44100 Hz once
// and kept for every sample rate, so at other rates the fade is simply longer or shorter.
// The points are visited in order, so the falling ramp is not stored: each channel keeps
// its value at the current point and takes its decrement off at every advance (the same
// single-precision values a stored ramp would hold, in 20 bytes instead of 3.5 KB).
class FadeTable {
public:
    static constexpr int kPoints = 441;

    FadeTable();

    // Starts a fade from the two frozen values: the ramp falls from v towards 0 by
    // repeated subtraction of v / kPoints in single precision, one per point.
    void start(float left, float right);

    // True while the fade still has points to blend (the last point is never used).
    bool running() const { return position < kPoints - 1; }

    // The blend of the new value y with the ramp of one channel at the current point:
    // ramp x (1 - w) + w x y. Does not advance.
    double blend(int channel, double y) const {
        const double w = weights()[position];
        return ramp[channel] * (1.0 - w) + w * y;
    }

    void advance() {
        ++position;
        ramp[0] -= decrement[0];
        ramp[1] -= decrement[1];
    }

    // Blends a whole block of the new signal in place while the fade runs.
    void blendBlock(float* left, float* right, int count);

private:
    // The square-root weights w[i] = sqrt(i / 441), one table for every fade.
    static const std::array<double, kPoints>& weights();

    float ramp[2] = {0.0f, 0.0f};       // each channel's ramp at the current point
    float decrement[2] = {0.0f, 0.0f};  // v / kPoints
    int position = kPoints;             // kPoints means idle
};

}  // namespace skinthunder
