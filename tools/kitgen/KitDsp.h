#pragma once

// Small, deterministic building blocks for the kit generator: a seeded noise source,
// filters, band-limited square oscillators and buffer finishing steps. Everything runs
// in double precision with plain arithmetic and the C library's sin/exp/tanh, so the
// same source gives the same numbers on every run.

#include <cmath>
#include <cstdint>
#include <vector>

namespace skinthunder::kitgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

// xorshift64* seeded through splitmix64, so that small or similar seeds give unrelated
// streams and a zero seed is still a valid state.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
    {
        std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        state = z ^ (z >> 31);
        if (state == 0)
            state = 0x2545F4914F6CDD1DULL;
    }

    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }

    // Uniform in [0, 1), 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return 2.0 * unit() - 1.0; }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state;
};

// Second-order filter section (transposed direct form II) with the usual
// bilinear-transform designs for low-pass, high-pass and band-pass (0 dB at the centre).
class Biquad {
public:
    static Biquad lowPass(double rate, double hz, double q)
    {
        const Coeffs c = prepare(rate, hz, q);
        return Biquad((1.0 - c.cosw) * 0.5, 1.0 - c.cosw, (1.0 - c.cosw) * 0.5, c);
    }

    static Biquad highPass(double rate, double hz, double q)
    {
        const Coeffs c = prepare(rate, hz, q);
        return Biquad((1.0 + c.cosw) * 0.5, -(1.0 + c.cosw), (1.0 + c.cosw) * 0.5, c);
    }

    static Biquad bandPass(double rate, double hz, double q)
    {
        const Coeffs c = prepare(rate, hz, q);
        return Biquad(c.alpha, 0.0, -c.alpha, c);
    }

    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

private:
    struct Coeffs {
        double cosw;
        double alpha;
    };

    static Coeffs prepare(double rate, double hz, double q)
    {
        // Keep the corner safely below Nyquist so every design stays stable.
        const double limited = std::fmin(hz, rate * 0.45);
        const double w = kTwoPi * limited / rate;
        return { std::cos(w), std::sin(w) / (2.0 * q) };
    }

    Biquad(double n0, double n1, double n2, const Coeffs& c)
    {
        const double a0 = 1.0 + c.alpha;
        b0 = n0 / a0;
        b1 = n1 / a0;
        b2 = n2 / a0;
        a1 = -2.0 * c.cosw / a0;
        a2 = (1.0 - c.alpha) / a0;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};

// Square wave with polyBLEP edges, so its upper partials fold back far less than a
// naive square's would at the low rates some sounds are designed for.
class SquareOsc {
public:
    SquareOsc(double rate, double hz, double startPhase = 0.0)
        : phase(startPhase - std::floor(startPhase)), increment(hz / rate)
    {
    }

    double next()
    {
        double value = phase < 0.5 ? 1.0 : -1.0;
        value += blep(phase);
        double falling = phase + 0.5;
        if (falling >= 1.0)
            falling -= 1.0;
        value -= blep(falling);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }

private:
    double blep(double t) const
    {
        const double dt = increment;
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double phase;
    double increment;
};

// Exponential decay with time constant tauMs, t in seconds.
inline double decay(double t, double tauMs)
{
    return std::exp(-t * 1000.0 / tauMs);
}

// Linear rise over attackMs, then 1.
inline double rise(double t, double attackMs)
{
    const double a = t * 1000.0 / attackMs;
    return a < 1.0 ? a : 1.0;
}

// tanh saturation scaled so that full scale in gives full scale out.
inline double saturate(double x, double drive)
{
    return std::tanh(drive * x) / std::tanh(drive);
}

// Removes DC and sub-audio drift with a one-pole high-pass at `hz`.
inline void removeDc(Buffer& x, double rate, double hz)
{
    const double r = std::exp(-kTwoPi * hz / rate);
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (double& v : x) {
        const double out = v - previousIn + r * previousOut;
        previousIn = v;
        previousOut = out;
        v = out;
    }
}

// Raised-cosine fade over the last `frames` values; the very last value becomes exactly 0.
inline void fadeTail(Buffer& x, int frames)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return;
    if (frames > n)
        frames = n;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i + 1) / static_cast<double>(frames);
        x[static_cast<size_t>(n - frames + i)] *= 0.5 * (1.0 + std::cos(kPi * t));
    }
    x.back() = 0.0;
}

// Short linear fade-in from exactly 0, so a sound never starts with a jump.
inline void fadeHead(Buffer& x, int frames)
{
    const int n = static_cast<int>(x.size());
    for (int i = 1; i < frames && i < n; ++i)
        x[static_cast<size_t>(i)] *= static_cast<double>(i) / static_cast<double>(frames);
    if (n > 0 && frames > 0)
        x[0] = 0.0;
}

inline double peakOf(const Buffer& x)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::fmax(peak, std::fabs(v));
    return peak;
}

// Scales the buffer so that its largest magnitude is `peak`.
inline void normalisePeak(Buffer& x, double peak)
{
    const double current = peakOf(x);
    if (current <= 0.0)
        return;
    const double scale = peak / current;
    for (double& v : x)
        v *= scale;
}

// Adds `source` into `target` from frame `at` on; whatever runs past the end is dropped.
inline void mixInto(Buffer& target, const Buffer& source, long at, double gain)
{
    const long n = static_cast<long>(target.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const long j = at + static_cast<long>(i);
        if (j < 0)
            continue;
        if (j >= n)
            break;
        target[static_cast<size_t>(j)] += gain * source[i];
    }
}

}  // namespace skinthunder::kitgen
