#pragma once

// Deterministic noise sources shared by the tests, the benchmarks and the tools.

#include <cstdint>
#include <random>

namespace skinthunder::noise {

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

}  // namespace skinthunder::noise
