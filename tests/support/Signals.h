#pragma once

// Test signals and checks on them: deterministic noise sources, a single-frequency
// measurement and the finite / subnormal checks the effect and engine tests share.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace skinthunder::test {

// White noise in -1..1 from a 32-bit linear congruential generator: the same seed gives
// the same samples with every compiler and standard library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}

    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
    }

private:
    std::uint32_t state;
};

// Uniform white noise in -amplitude..amplitude drawn from std::mt19937.
class UniformNoise {
public:
    explicit UniformNoise(unsigned seed, float amplitude = 1.0f)
        : engine(seed), distribution(-amplitude, amplitude) {}

    float next() { return distribution(engine); }

private:
    std::mt19937 engine;
    std::uniform_real_distribution<float> distribution;
};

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
