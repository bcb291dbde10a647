#pragma once

// Test signals and checks on them: deterministic noise sources, a single-frequency
// measurement and the finite / subnormal checks the effect and engine tests share.

#include <gtest/gtest.h>

#include "tools/support/NoiseSources.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace skinthunder::test {

using noise::Noise;
using noise::UniformNoise;

// Fills two channels of equal length with alternate draws of `source`: left[0], right[0],
// left[1], right[1], ...
template <typename Source>
void fillStereo(Source& source, std::vector<float>& left, std::vector<float>& right) {
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = source.next();
        right[i] = source.next();
    }
}

// `length` samples of UniformNoise(seed, amplitude).
std::vector<float> uniformNoise(std::size_t length, float amplitude, unsigned seed);

// Amplitude and phase (radians) of the component at normalised frequency omega (radians
// per sample) in signal[from..to), by projection onto sine and cosine: a single-bin DFT.
// Exact for a sinusoid that fills the window with a whole number of periods.
struct Tone {
    double amplitude;
    double phase;
};

Tone measureTone(const std::vector<float>& signal, double omega, int from, int to);

inline bool isSubnormal(float v) {
    return std::fpclassify(v) == FP_SUBNORMAL;
}

// Finite and not subnormal (zero included): what an effect may hand on.
inline bool isFiniteAndNotSubnormal(float v) {
    return std::isfinite(v) && !isSubnormal(v);
}

// Succeed when every sample of the channel(s) is finite, or no sample is subnormal; a
// failure names the first offending sample.
::testing::AssertionResult allFinite(const std::vector<float>& samples);
::testing::AssertionResult allFinite(const std::vector<float>& left, const std::vector<float>& right);
::testing::AssertionResult noSubnormals(const std::vector<float>& samples);
::testing::AssertionResult noSubnormals(const std::vector<float>& left, const std::vector<float>& right);

}  // namespace skinthunder::test
