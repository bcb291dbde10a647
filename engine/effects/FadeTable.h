#pragma once

#include <array>

namespace skinthunder {

// A 10 ms crossfade (441 points at 44100 Hz, square-root weights) from a frozen last
// value down to zero, blended against the new signal. The strip de-click crossfade and
// the delay's read and output crossfades use it. The table is built for 44100 Hz once
// and kept for every sample rate, so at other rates the fade is simply longer or shorter.
class FadeTable {
public:
    static constexpr int kPoints = 441;

    FadeTable();

    // Starts a fade from the two frozen values: ramp[i] falls from v towards 0 by
    // repeated subtraction of v / kPoints in single precision.
    void start(float left, float right);

    // True while the fade still has points to blend (the last point is never used).
    bool running() const { return position < kPoints - 1; }

    // The blend of the new value y with the ramp of one channel at the current point:
    // ramp x (1 - w) + w x y. Does not advance.
    double blend(int channel, double y) const {
        const double w = weights()[position];
        return ramp[channel][position] * (1.0 - w) + w * y;
    }

    void advance() { ++position; }

    // Blends a whole block of the new signal in place while the fade runs.
    void blendBlock(float* left, float* right, int count);

private:
    // The square-root weights w[i] = sqrt(i / 441), one table for every fade.
    static const std::array<double, kPoints>& weights();

    std::array<std::array<float, kPoints>, 2> ramp{};
    int position = kPoints;  // kPoints means idle
};

}  // namespace skinthunder
