/*
 * Crossfades from two frozen channel values to the new signal: start() arms the falling ramps,
 * blend() and advance() step through the shared square-root weights, and blendBlock() applies both
 * in place until the fade ends.
 */
#include "engine/effects/FadeTable.h"

#include <cmath>

namespace skinthunder {

FadeTable::FadeTable() {
    weights();  // built on the first construction, never on the audio thread
}

const std::array<double, FadeTable::kPoints>& FadeTable::weights() {
    static const std::array<double, kPoints> table = [] {
        std::array<double, kPoints> w{};
        for (int i = 0; i < kPoints; ++i)
            w[i] = std::sqrt(static_cast<double>(i) / kPoints);
        return w;
    }();
    return table;
}

void FadeTable::start(float left, float right) {
    const float from[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        ramp[c] = from[c];
        decrement[c] = from[c] / static_cast<float>(kPoints);
    }
    position = 0;
}

void FadeTable::blendBlock(float* left, float* right, int count) {
    // Stops mid-block once the fade ends, leaving the rest of the block untouched.
    for (int k = 0; k < count && running(); ++k) {
        left[k] = static_cast<float>(blend(0, left[k]));
        right[k] = static_cast<float>(blend(1, right[k]));
        advance();
    }
}

}  // namespace skinthunder
