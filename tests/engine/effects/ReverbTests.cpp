// REVERB: the modulated-line network, its building blocks and the slot effect with its
// parameter mapping. Reference values are computed here from the formulas, not taken
// from the implementation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/effects/ReverbEffect.h"
#include "engine/effects/ReverbNetwork.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

using test::fillStereo;
using test::isSubnormal;
using test::UniformNoise;

// Used only for the gain smoother's one-pole coefficient exp(-2π / (rate × 0.03)); at 44100 the
// exponent is -2π/1323, which gives about 0.99526.
constexpr double kTwoPi = 6.283185307179586;

// Trial division up to the square root; 0, 1 and negatives are not prime, so referenceNextPrime
// started from any of them climbs to 2.
bool isPrime(int m) {
    if (m < 2)
        return false;
    for (int d = 2; d * d <= m; ++d)
        if (m % d == 0)
            return false;
    return true;
}

// Counts upward from n, so a prime input comes back unchanged (1973 gives 1973) and 1952 climbs to
// 1973.
int referenceNextPrime(int n) {
    int m = n;
    while (!isPrime(m))
        ++m;
    return m;
}

// len_j of the line table, in single precision.
float referenceLengthMs(int j) {
    // j runs from 0 to 8 in ninth-of-an-octave steps below 82 ms: j = 8 gives 82 exactly and j = 0
    // gives 82 / 2^(8/9), about 44.28 ms. It is computed in float so that the truncation in
    // referenceSamples lands on the same integer as single-precision code would.
    return 82.0f / std::pow(2.0f, static_cast<float>(8 - j) / 9.0f);
}

int referenceSamples(int rate, float ms) {
    return referenceNextPrime(static_cast<int>(static_cast<float>(rate) * ms / 1000.0f));
}

// Maps 0..1 onto 0..1 with a slow start: 0 gives 0, 1 gives 1 and 0.5 gives (√20 - 1)/19, about
// 0.183.
double taper(double v) {
    return (std::pow(20.0, v) - 1.0) / 19.0;
}

// Mirror of the taper scaled by 0.99: v = 0 gives 0 and v = 1 gives 0.99, so the size control
// never reaches unity feedback.
double sizeFeedback(double v) {
    return (1.0 - (std::pow(20.0, 1.0 - v) - 1.0) / 19.0) * 0.99;
}

// The random-slope modulator written out from its description.
struct ReferenceLfo {
    // Starting state of a freshly reset generator; value 0 makes the first tick draw a rising
    // slope.
    std::int32_t seed = 1;
    float value = 0.0f;
    float slope = 1.0f / 22188.0f;
    float output = 0.0f;

    float draw() {
        // Multiplied as unsigned so that the 32-bit wrap is defined, then reinterpreted as signed.
        seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 16807u);
        // The masked seed is below 2^31 and the factor is just under -1/2^31, so scaled lies in
        // (-22768, 0]; truncation gives an integer in [-22767, 0], which puts the slope magnitude
        // in [1/44955, 1/22188].
        const double scaled = static_cast<double>(seed & 0x7FFFFFFF) * -4.656612873077393e-10 * 22768.0;
        return 1.0f / static_cast<float>(22188 - static_cast<int>(std::trunc(scaled)));
    }
    // The slope changes sign only at the ends, so value ramps between 0 and 1 at a freshly drawn
    // rate on each pass; the output is a one-pole average with weight 5000/5001 on its previous
    // value, which lags and narrows the ramp.
    float tick() {
        if (value >= 1.0f)
            slope = -draw();
        if (value <= 0.0f)
            slope = draw();
        value += slope;
        output = (value + 5000.0f * output) * (1.0f / 5001.0f);
        return output;
    }
};

// ------------------------------------------------------------------ line lengths

TEST(ReverbNetworkLengths, LengthTableFollowsTheNinthOctaveSteps) {
    // Values of 82 / 2^((8 - j)/9), rounded to four places.
    const double expected[9] = {44.2824, 47.8277, 51.6568, 55.7924, 60.2591, 65.0834, 70.2940, 75.9217, 82.0};
    for (int j = 0; j < 9; ++j)
        EXPECT_NEAR(ReverbNetwork::lengthMs(j), expected[j], 1e-4) << "j = " << j;
}

// The cases include primes that must map to themselves and composites whose next prime lies
// several steps away.
TEST(ReverbNetworkLengths, NextPrimeIsTheSmallestPrimeNotBelow) {
    const int cases[][2] = {{2, 2},       {3, 3},     {4, 5},         {1952, 1973},
                            {2109, 2111}, {258, 263}, {44100, 44101}, {48000, 48017}};
    for (const auto& c : cases)
        EXPECT_EQ(ReverbNetwork::nextPrime(c[0]), c[1]) << "n = " << c[0];
    // Degenerate inputs still give a usable line length.
    EXPECT_EQ(ReverbNetwork::nextPrime(0), 2);
    EXPECT_EQ(ReverbNetwork::nextPrime(-5), 2);
}

TEST(ReverbNetworkLengths, At44100TheLinesHaveTheirTunedLengths) {
    ReverbNetwork net;
    net.build(44100);
    EXPECT_EQ(net.preDelayLength(), 44101);
    const int left[4] = {1973, 2111, 2297, 2467};
    const int right[4] = {1973, 2129, 2281, 2503};
    const int leftAllpass[5] = {263, 281, 307, 331, 353};
    const int rightAllpass[5] = {251, 269, 293, 311, 337};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(net.mainLineLength(0, i), left[i]) << "left line " << i;
        EXPECT_EQ(net.mainLineLength(1, i), right[i]) << "right line " << i;
    }
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(net.allpassLength(0, j), leftAllpass[j]) << "left allpass " << j;
        EXPECT_EQ(net.allpassLength(1, j), rightAllpass[j]) << "right allpass " << j;
    }
}

class ReverbNetworkRate : public ::testing::TestWithParam<int> {};

TEST_P(ReverbNetworkRate, LinesArePrimesOfTheScaledTable) {
    const int rate = GetParam();
    ReverbNetwork net;
    net.build(rate);
    EXPECT_EQ(net.rate(), rate);
    EXPECT_EQ(net.preDelayLength(), referenceNextPrime(rate));
    int total = 0;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 4; ++i) {
            // Lines are stretched on the left for even indices and on the right for odd ones, so
            // across the pair each table length appears once plain and once stretched.
            const bool stretched = (c == 0) == (i % 2 == 0);
            const float ms = stretched ? referenceLengthMs(i) * 1.008f : referenceLengthMs(i);
            const int n = net.mainLineLength(c, i);
            EXPECT_EQ(n, referenceSamples(rate, ms)) << "channel " << c << " line " << i;
            EXPECT_TRUE(isPrime(n));
            total += n;
        }
        for (int j = 0; j < 5; ++j) {
            // Allpasses take table entries 3..7; for example, left allpass 0 at 44100 is 55.7924 ×
            // 0.105 = 5.858 ms, or 258.3 samples, whose next prime is 263.
            const float ms = referenceLengthMs(3 + j) * (c == 0 ? 0.105f : 0.1f);
            const int n = net.allpassLength(c, j);
            EXPECT_EQ(n, referenceSamples(rate, ms)) << "channel " << c << " allpass " << j;
            EXPECT_TRUE(isPrime(n));
            total += n;
        }
    }
    // The total adds up the eight main lines and ten allpasses, and leaves out the pre-delay.
    EXPECT_EQ(net.storageFloats(), static_cast<std::size_t>(total));
}

INSTANTIATE_TEST_SUITE_P(Rates, ReverbNetworkRate, ::testing::Values(44100, 48000, 96000, 192000));

TEST(ReverbNetworkLengths, At48000ThePreDelayHas48017Samples) {
    ReverbNetwork net;
    net.build(48000);
    EXPECT_EQ(net.preDelayLength(), 48017);
}

// ------------------------------------------------------------------ building blocks

TEST(ModulatedDelayLine, WholeDelaysAreExactWithFeedbackEchoes) {
    // With N = 102 the read distance D = 100 x position + 1 is a whole number for these
    // positions, so the interpolation is exact: echoes at k x D of height feedback^(k-1).
    const float positions[] = {0.0f, 0.25f, 0.5f, 0.75f};
    // Positions 0, 0.25, 0.5 and 0.75 give D = 1, 26, 51 and 76.
    for (float position : positions) {
        // Fresh storage for each position, so echoes from one run cannot leak into the next.
        std::vector<float> storage(102, 0.0f);
        ModulatedDelayLine line;
        line.attach(storage.data(), 102);
        const int delay = static_cast<int>(100.0f * position + 1.0f);
        const float feedback = 0.5f;
        // 4D + 1 samples hold the impulse and four echoes, at D, 2D, 3D and 4D.
        std::vector<float> out(4 * delay + 1);
        for (std::size_t n = 0; n < out.size(); ++n)
            out[n] = line.step(n == 0 ? 1.0f : 0.0f, feedback, position);
        for (std::size_t n = 0; n < out.size(); ++n) {
            float expected = 0.0f;
            // The integer division n / delay is the echo index k; the first echo carries no
            // feedback factor.
            if (n > 0 && n % delay == 0)
                expected = std::pow(feedback, static_cast<float>(n / delay - 1));
            EXPECT_FLOAT_EQ(out[n], expected) << "position " << position << " n " << n;
        }
    }
}

TEST(ModulatedDelayLine, FractionalDelayUsesAllpassInterpolation) {
    std::vector<float> storage(102, 0.0f);
    ModulatedDelayLine line;
    line.attach(storage.data(), 102);
    // D = 31.37, so the whole part is 31, the fraction is 0.37 and eta is 0.63.
    const float position = 0.3037f;
    const float d = 100.0f * position + 1.0f;
    const int whole = static_cast<int>(std::floor(d));
    // eta is one minus the fraction, so a fraction near 0 gives eta near 1 and puts the response
    // on the first nonzero sample.
    const float eta = 1.0f - (d - static_cast<float>(whole));
    std::vector<float> out(whole + 4);
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] = line.step(n == 0 ? 1.0f : 0.0f, 0.0f, position);
    // With feedback 0 and no earlier input, nothing can appear before the whole-sample part of D.
    for (int n = 0; n < whole; ++n)
        EXPECT_EQ(out[n], 0.0f) << n;
    // y = eta x[n - i0] + x[n - i0 - 1] - eta y[n - 1]
    EXPECT_NEAR(out[whole], eta, 1e-6);
    // On the second sample the impulse sits at x[n - i0 - 1] and contributes 1, minus eta times
    // the previous output eta.
    EXPECT_NEAR(out[whole + 1], 1.0f - eta * eta, 1e-6);
    EXPECT_NEAR(out[whole + 2], -eta * (1.0f - eta * eta), 1e-6);
    EXPECT_NEAR(out[whole + 3], eta * eta * (1.0f - eta * eta), 1e-6);
}

// A 7-sample line; step takes no coefficient, so the 0.68 below is the one the allpass applies on
// its own.
TEST(ReverbAllpass, ImpulseResponseAndUnitEnergy) {
    std::vector<float> storage(7, 0.0f);
    ReverbAllpass ap;
    ap.attach(storage.data(), 7);
    const float g = 0.68f;
    std::vector<float> out(7 * 400);
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] = ap.step(n == 0 ? 1.0f : 0.0f);
    // The direct path gives -g at once, the delayed path returns 1 - g² after one line length, and
    // each later pass multiplies by g.
    EXPECT_FLOAT_EQ(out[0], -g);
    EXPECT_FLOAT_EQ(out[7], 1.0f - g * g);
    EXPECT_FLOAT_EQ(out[14], g * (1.0f - g * g));
    EXPECT_FLOAT_EQ(out[21], g * g * (1.0f - g * g));
    for (int n = 1; n < 7; ++n)
        EXPECT_EQ(out[n], 0.0f);
    // The taps sum to g² + (1 - g²)² / (1 - g²) = 1; after 400 periods the remainder left out is
    // negligible.
    double energy = 0.0;
    for (float v : out)
        energy += static_cast<double>(v) * v;
    EXPECT_NEAR(energy, 1.0, 1e-5);
}

TEST(TwoPoleLowpass, CoefficientsFollowTheControlValueAndRate) {
    struct Case {
        int rate;
        float v;
    };
    const Case cases[] = {{44100, 0.0f},  {44100, 0.03f}, {44100, 0.62f}, {44100, 1.0f},
                          {22050, 0.62f}, {96000, 0.62f}, {192000, 1.0f}};
    for (const auto& c : cases) {
        TwoPoleLowpass f;
        f.setRate(c.rate);
        // The control value is scaled by 44100/rate only above 44100; at 22050 the factor clamps
        // to 1, and at 96000 it is 0.459.
        const double q = std::min(44100.0 / c.rate, 1.0);
        // One call is made so that the coefficients get computed from the control value.
        f.process(0.0f, c.v);
        // For example, v = 0.62 at 44100 gives ff = 0.3844 and k ≈ 0.1474; v = 1 gives k = 1 and p
        // = 1; v = 0 gives k = -1 and p = 0.
        const double ff = (c.v * q) * (c.v * q);
        const double k = 3.6 * ff - 1.6 * ff * ff - 1.0;
        EXPECT_NEAR(f.rateFactor(), q, 1e-7);
        EXPECT_NEAR(f.coefficientK(), k, 1e-6) << c.rate << " " << c.v;
        EXPECT_NEAR(f.coefficientP(), (k + 1.0) * 0.5, 1e-6) << c.rate << " " << c.v;
    }
}

TEST(TwoPoleLowpass, PassesDcAndCancelsNyquist) {
    for (float v : {0.05f, 0.3f, 0.62f, 0.9f}) {
        TwoPoleLowpass dc;
        TwoPoleLowpass nyquist;
        dc.setRate(44100);
        nyquist.setRate(44100);
        float y = 0.0f;
        float z = 0.0f;
        // The run is long so that small control values, whose k lies close to -1, also settle
        // within the tolerances.
        for (int n = 0; n < 200000; ++n) {
            y = dc.process(1.0f, v);
            // Alternating ±1 is a tone at Nyquist.
            z = nyquist.process(n % 2 == 0 ? 1.0f : -1.0f, v);
        }
        EXPECT_NEAR(y, 1.0f, 1e-4) << v;
        EXPECT_NEAR(z, 0.0f, 1e-6) << v;
    }
}

TEST(TwoPoleLowpass, ZeroControlValueHoldsTheLastOutput) {
    // k = -1 and p = 0: each section repeats its previous output whatever comes in.
    TwoPoleLowpass f;
    f.setRate(44100);
    // Running first at 0.5 leaves a nonzero state for the filter to hold.
    for (int n = 0; n < 100; ++n)
        f.process(1.0f, 0.5f);
    const float held = f.process(1.0f, 0.5f);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(f.process(n % 3 == 0 ? -7.0f : 3.0f, 0.0f), held);
}

TEST(RandomSlopeLfo, MatchesTheGeneratorAndStaysInItsRange) {
    RandomSlopeLfo lfo;
    lfo.reset();
    ReferenceLfo ref;
    float lowest = 1.0f;
    float highest = 0.0f;
    // 400000 ticks span many ramp reversals, since one ramp takes at most 44955 ticks.
    for (int n = 0; n < 400000; ++n) {
        const float out = lfo.tick();
        // Exact equality: the implementation must match the reference bit for bit, including the
        // float rounding of the smoothing step.
        ASSERT_EQ(out, ref.tick()) << "tick " << n;
        ASSERT_EQ(lfo.slope(), ref.slope);
        const float magnitude = std::fabs(lfo.slope());
        // Small relative margins around the drawn range [1/44955, 1/22188] absorb the float
        // rounding of the reciprocal.
        ASSERT_GE(magnitude, 1.0f / 44955.0f * 0.9999f);
        ASSERT_LE(magnitude, 1.0f / 22188.0f * 1.0001f);
        lowest = std::min(lowest, out);
        highest = std::max(highest, out);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest - lowest, 0.3f);  // it really moves
    // First draws: 16807 gives a spread of 0 (slope 1/22188), 16807^2 a spread of 2994.
    ReferenceLfo second;
    EXPECT_FLOAT_EQ(second.draw(), 1.0f / 22188.0f);
    EXPECT_FLOAT_EQ(second.draw(), 1.0f / (22188.0f + 2994.0f));
}

// ------------------------------------------------------------------ parameters

TEST(ReverbEffectParameters, FreshEffectHoldsTheStripDefaults) {
    // The defaults are dry 1, wet 0.5, size 0.66, low-pass 0.85 and high-pass 0.15, at 44100 with
    // the noise seed at 1.
    ReverbEffect fx;
    EXPECT_FLOAT_EQ(fx.dryGain(), 1.0f);
    // The wet gain is taper(0.5) ≈ 0.183, not 0.5.
    EXPECT_NEAR(fx.wetGain(), taper(0.5), 1e-6);
    EXPECT_NEAR(fx.network().feedbackValue(), sizeFeedback(0.66), 1e-6);
    EXPECT_NEAR(fx.network().lowpassControl(), taper(0.85), 1e-6);
    EXPECT_NEAR(fx.network().highpassControl(), taper(0.15), 1e-6);
    EXPECT_EQ(fx.network().rate(), 44100);
    EXPECT_NEAR(fx.smootherCoefficient(), std::exp(-kTwoPi / (44100 * 0.03)), 1e-6);
    EXPECT_EQ(fx.noiseSeed(), 1);
}

class ReverbEffectMapping : public ::testing::TestWithParam<double> {};

// All five parameters take the same raw value, so every mapping is checked at the same point.
TEST_P(ReverbEffectMapping, EachParameterUsesItsTaper) {
    const double v = GetParam();
    ReverbEffect fx;
    fx.setParameter(ReverbEffect::kDry, v);
    fx.setParameter(ReverbEffect::kWet, v);
    fx.setParameter(ReverbEffect::kSize, v);
    fx.setParameter(ReverbEffect::kLowCut, v);
    fx.setParameter(ReverbEffect::kHighCut, v);
    EXPECT_NEAR(fx.dryGain(), taper(v), 2e-6);
    EXPECT_NEAR(fx.wetGain(), taper(v), 2e-6);
    EXPECT_NEAR(fx.network().feedbackValue(), sizeFeedback(v), 2e-6);
    EXPECT_NEAR(fx.network().lowpassControl(), taper(v), 2e-6);
    EXPECT_NEAR(fx.network().highpassControl(), taper(v), 2e-6);
}

// The values include both ends and every default.
INSTANTIATE_TEST_SUITE_P(Values, ReverbEffectMapping, ::testing::Values(0.0, 0.15, 0.34, 0.5, 0.66, 0.85, 1.0));

TEST(ReverbEffectParameters, TaperEndsAreExact) {
    ReverbEffect fx;
    fx.setParameter(ReverbEffect::kSize, 0.0);
    // sizeFeedback(0) is exactly 0, which allows an exact comparison.
    EXPECT_EQ(fx.network().feedbackValue(), 0.0f);  // size 0: no feedback at all
    fx.setParameter(ReverbEffect::kSize, 1.0);
    EXPECT_FLOAT_EQ(fx.network().feedbackValue(), 0.99f);
    fx.setParameter(ReverbEffect::kDry, 0.0);
    EXPECT_EQ(fx.dryGain(), 0.0f);
    // Out-of-range values are pinned to the ends.
    fx.setParameter(ReverbEffect::kWet, 7.0);
    EXPECT_FLOAT_EQ(fx.wetGain(), 1.0f);
    fx.setParameter(ReverbEffect::kSize, -3.0);
    EXPECT_EQ(fx.network().feedbackValue(), 0.0f);
}

TEST(ReverbEffectParameters, RebuildKeepsRawValuesAndResetsTheRest) {
    ReverbEffect fx;
    // Non-default raw values, so that their survival through rebuild can be seen.
    fx.setParameter(ReverbEffect::kSize, 0.3);
    fx.setParameter(ReverbEffect::kLowCut, 0.4);
    fx.setParameter(ReverbEffect::kHighCut, 0.2);
    std::vector<float> l(512, 0.25f), r(512, -0.25f);
    // Processing moves the noise seed and the dry smoother away from their reset values, so the
    // checks below show that rebuild resets them.
    test::processBlock(fx, l.data(), r.data(), 512);
    ASSERT_NE(fx.noiseSeed(), 1);
    ASSERT_GT(fx.drySmoothed(), 0.0f);

    // At 48000 the smoother coefficient becomes exp(-2π/1440).
    fx.rebuild(48000.0);
    EXPECT_EQ(fx.network().rate(), 48000);
    EXPECT_NEAR(fx.network().feedbackValue(), sizeFeedback(0.3), 2e-6);
    EXPECT_NEAR(fx.network().lowpassControl(), taper(0.4), 2e-6);
    EXPECT_NEAR(fx.network().highpassControl(), taper(0.2), 2e-6);
    EXPECT_EQ(fx.noiseSeed(), 1);
    EXPECT_EQ(fx.drySmoothed(), 0.0f);
    EXPECT_EQ(fx.wetSmoothed(), 0.0f);
    EXPECT_NEAR(fx.smootherCoefficient(), std::exp(-kTwoPi / (48000 * 0.03)), 1e-6);
    // Rebuild also restarts the modulators, checked here on the first one of channel 0.
    EXPECT_EQ(fx.network().lfo(0, 0).output(), 0.0f);
}

// The storage follows the rate both ways (checked line by line in the length tests).
TEST(ReverbEffectParameters, RebuildSizesTheStorageForTheRate) {
    ReverbEffect fx;
    // 8848 left and 8886 right main-line samples, plus 1535 and 1461 allpass samples, make 20730.
    EXPECT_EQ(fx.network().storageFloats(), 20730u);  // 44.1 kHz: the lengths listed above
    // prepare resizes in both directions and returns to the same total.
    fx.prepare(192000.0, 256);
    EXPECT_EQ(fx.network().storageFloats(), 89920u);
    fx.prepare(44100.0, 256);
    EXPECT_EQ(fx.network().storageFloats(), 20730u);
}

// ------------------------------------------------------------------ processing

TEST(ReverbEffectProcess, GainSmoothersFollowTheirOnePoleCurve) {
    ReverbEffect fx;
    fx.setParameter(ReverbEffect::kDry, 1.0);
    // taper(0) = 0, so the wet smoother starts at 0 and stays there, and only the dry path is
    // measured.
    fx.setParameter(ReverbEffect::kWet, 0.0);
    // The smoother starts at 0, so after k + 1 samples it holds 1 - a^(k+1): about 0.0047 at k = 0
    // and about 0.991 at k = 1000.
    const double a = std::exp(-kTwoPi / (44100 * 0.03));
    const int count = 6000;
    std::vector<float> l(count, 0.5f), r(count, 0.5f);
    test::processBlock(fx, l.data(), r.data(), count);
    for (int k : {0, 1, 10, 100, 1000, 5999}) {
        const double dry = 1.0 - std::pow(a, k + 1);
        EXPECT_NEAR(l[k], 0.5 * dry, 1e-6 + 2e-9) << k;
        EXPECT_NEAR(r[k], 0.5 * dry, 1e-6 + 2e-9) << k;
    }
}

TEST(ReverbEffectProcess, DryOnlyIsTheInputPlusNoiseBelow1e9) {
    ReverbEffect fx;
    fx.setParameter(ReverbEffect::kDry, 1.0);
    fx.setParameter(ReverbEffect::kWet, 0.0);
    UniformNoise noise(7);
    const int count = 44100;
    std::vector<float> inL(count), inR(count);
    fillStereo(noise, inL, inR);
    std::vector<float> l = inL, r = inR;
    test::processBlock(fx, l.data(), r.data(), count);
    // After 10000 samples a^10000 is about 2e-21, so the dry gain equals 1 to float precision.
    for (int k = 10000; k < count; ++k) {  // smoothers settled
        // The absolute 1e-9 allows for the noise, and the relative part allows for float rounding
        // of the gain multiply.
        ASSERT_NEAR(l[k], inL[k], 1e-9 + 2e-7 * std::fabs(inL[k])) << k;
        ASSERT_NEAR(r[k], inR[k], 1e-9 + 2e-7 * std::fabs(inR[k])) << k;
    }
}

TEST(ReverbEffectProcess, DryAndWetZeroGiveExactSilence) {
    ReverbEffect fx;
    std::vector<float> l(1024, 0.5f), r(1024, 0.5f);
    test::processBlock(fx, l.data(), r.data(), 1024);  // smoothers away from 0
    // Both targets drop to 0 only after the smoothers have risen, so the test covers a decay that
    // starts from nonzero values.
    fx.setParameter(ReverbEffect::kDry, 0.0);
    fx.setParameter(ReverbEffect::kWet, 0.0);
    // 40000 samples give both gains time to decay; the last 1024 samples must be exact zeros.
    const int count = 40000;
    std::vector<float> a(count, 0.7f), b(count, -0.3f);
    test::processBlock(fx, a.data(), b.data(), count);
    // The decaying gains are flushed to 0 before they reach the denormal range.
    for (int k = count - 1024; k < count; ++k) {
        ASSERT_EQ(a[k], 0.0f) << k;
        ASSERT_EQ(b[k], 0.0f) << k;
    }
}

struct TapCase {
    int rate;
    double size;
};

class ReverbFirstTap : public ::testing::TestWithParam<TapCase> {};

// An impulse passes the one-sample pre-delay and the band limiter, then reaches the
// output when the shortest main line first reads it: at the first sample n with
// n - floor(D(n)) >= impulse + 1, D(n) = (N - 2) x (0.012 x lfo(n) + 0.954 S) + 1.
TEST_P(ReverbFirstTap, ImpulseAppearsWhenTheShortestLineReadsIt) {
    const TapCase tc = GetParam();
    ReverbEffect fx;
    fx.rebuild(tc.rate);
    fx.setParameter(ReverbEffect::kSize, tc.size);
    fx.setParameter(ReverbEffect::kDry, 0.0);
    fx.setParameter(ReverbEffect::kWet, 1.0);
    // 8192 silent samples let the smoothers reach the full wet gain before the impulse arrives.
    const int settle = 8192;
    const int total = settle + 12000;
    std::vector<float> l(total, 0.0f), r(total, 0.0f);
    l[settle] = 1.0f;
    r[settle] = 1.0f;
    test::processBlock(fx, l.data(), r.data(), total);

    // The shortest line may be on either channel.
    int shortest = fx.network().mainLineLength(0, 0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            shortest = std::min(shortest, fx.network().mainLineLength(c, i));

    const float s = static_cast<float>(sizeFeedback(tc.size));
    // The base position is 0.954 S; for size 1.0, S = 0.99 and the base is about 0.9445.
    const float b = s * 0.954f;
    // A fresh generator ticked from n = 0, in step with the effect's modulator, which rebuild
    // reset.
    ReferenceLfo lfo;
    int expected = -1;
    for (int n = 0; n < total && expected < 0; ++n) {
        const float position = 0.012f * lfo.tick() + b;
        // Example at 44100 and size 1: N = 1973, so D ≈ 1971 × 0.9445 + 1 ≈ 1862.5 plus the
        // modulator's share of at most 0.012 × 1971 ≈ 23.7, and the impulse appears near settle +
        // 1 + 1862.
        const float d = static_cast<float>(shortest - 2) * position + 1.0f;
        // The + 1 accounts for the one-sample pre-delay; since D is positive, the int cast equals
        // floor.
        if (n > settle && n - static_cast<int>(d) >= settle + 1)
            expected = n;
    }
    ASSERT_GT(expected, settle);

    int first = -1;
    for (int n = settle; n < total && first < 0; ++n)
        if (std::fabs(l[n]) > 1e-6f || std::fabs(r[n]) > 1e-6f)
            first = n;
    // One sample of slack allows for float rounding differences between the reference and the
    // implementation.
    EXPECT_NEAR(first, expected, 1) << "rate " << tc.rate << " size " << tc.size;
    // Before the tap only the noise floor reaches the output.
    for (int n = 0; n < expected - 1; ++n) {
        ASSERT_LT(std::fabs(l[n]), 1e-7f) << n;
        ASSERT_LT(std::fabs(r[n]), 1e-7f) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReverbFirstTap,
                         ::testing::Values(TapCase{44100, 0.0}, TapCase{44100, 0.66}, TapCase{44100, 1.0},
                                           TapCase{48000, 0.5}, TapCase{96000, 1.0}));

TEST(ReverbEffectProcess, ClearRemovesTheTail) {
    // Two identical reverbs hear the same burst; one is cleared. The lines keep their
    // interpolation states (the previous output of each line), which re-enter the
    // cleared lines as a faint trace about 35 dB below the uncleared tail.
    ReverbEffect kept;
    ReverbEffect cleared;
    // Both effects get the same settings and the same burst, so the clear is the only difference
    // between them.
    for (ReverbEffect* fx : {&kept, &cleared}) {
        fx->setParameter(ReverbEffect::kSize, 1.0);
        fx->setParameter(ReverbEffect::kDry, 0.0);
        fx->setParameter(ReverbEffect::kWet, 1.0);
    }
    UniformNoise noise(3);
    const int burst = 22050;
    std::vector<float> l(burst), r(burst);
    for (int k = 0; k < burst; ++k)
        l[k] = r[k] = noise.next();
    std::vector<float> l2 = l, r2 = r;
    test::processBlock(kept, l.data(), r.data(), burst);
    test::processBlock(cleared, l2.data(), r2.data(), burst);
    // The clear happens between the burst and the tail, while the lines are full.
    cleared.clear();

    const int tail = 22050;
    std::vector<float> a(tail, 0.0f), b(tail, 0.0f), c(tail, 0.0f), d(tail, 0.0f);
    test::processBlock(kept, a.data(), b.data(), tail);
    test::processBlock(cleared, c.data(), d.data(), tail);
    double keptEnergy = 0.0, clearedEnergy = 0.0;
    for (int k = 0; k < tail; ++k) {
        keptEnergy += a[k] * a[k] + b[k] * b[k];
        clearedEnergy += c[k] * c[k] + d[k] * d[k];
    }
    EXPECT_GT(keptEnergy, 1.0);
    // 1e-3 is 30 dB, looser than the trace's roughly 35 dB (a factor of about 3.2e-4).
    EXPECT_LT(clearedEnergy, keptEnergy * 1e-3);
}

// ------------------------------------------------------------------ robustness

TEST(ReverbEffectRobustness, SixtySecondsAtFullSizeStayBoundedThenDecay) {
    ReverbEffect fx;
    fx.setParameter(ReverbEffect::kSize, 1.0);
    fx.setParameter(ReverbEffect::kWet, 1.0);
    fx.setParameter(ReverbEffect::kDry, 1.0);
    fx.setParameter(ReverbEffect::kLowCut, 1.0);
    // The widest band: low-pass control 1 and high-pass 0, with the least damping.
    fx.setParameter(ReverbEffect::kHighCut, 0.0);
    UniformNoise noise(11);
    const int block = 256;
    std::vector<float> l(block), r(block);
    float peak = 0.0f;
    // 60 × 44100 / 256 truncates to 10335 blocks, just under 60 s.
    for (int b = 0; b < 60 * 44100 / block; ++b) {
        fillStereo(noise, l, r);
        test::processBlock(fx, l.data(), r.data(), block);
        for (int k = 0; k < block; ++k) {
            ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << "block " << b;
            peak = std::max(peak, std::max(std::fabs(l[k]), std::fabs(r[k])));
        }
    }
    // A peak bound with full-size feedback and both gains at 1.
    EXPECT_LT(peak, 20.0f);
    // 40 s of silence with the band limits back at their defaults (at a low-pass value
    // of 1 the filter's near-Nyquist pole would keep a faint tone for minutes): only the
    // noise floor of the dither remains, never a denormal.
    fx.setParameter(ReverbEffect::kLowCut, 0.85);
    fx.setParameter(ReverbEffect::kHighCut, 0.15);
    float rest = 0.0f;
    for (int b = 0; b < 40 * 44100 / block; ++b) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        test::processBlock(fx, l.data(), r.data(), block);
        for (int k = 0; k < block; ++k) {
            ASSERT_FALSE(isSubnormal(l[k]) || isSubnormal(r[k]));
            // Measured over the final second only, from block 6718 of 6890.
            if (b >= 39 * 44100 / block)
                rest = std::max(rest, std::max(std::fabs(l[k]), std::fabs(r[k])));
        }
    }
    EXPECT_LT(rest, 1e-8f);
}

class ReverbSweep : public ::testing::TestWithParam<int> {};

// Every corner of the five parameters (and random points) at each rate: a noise burst,
// then silence. Nothing may become NaN, Inf or denormal, and the output stays bounded.
TEST_P(ReverbSweep, NoNanInfOrDenormalAnywhere) {
    const int rate = GetParam();
    // Seeded by the rate, so each instantiation is repeatable but different from the others.
    std::mt19937 rng(static_cast<unsigned>(rate));
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    ReverbEffect fx;
    fx.rebuild(rate);
    const int block = 512;
    std::vector<float> l(block), r(block);
    for (int combo = 0; combo < 32 + 16; ++combo) {
        double v[5];
        for (int p = 0; p < 5; ++p)
            v[p] = combo < 32 ? ((combo >> p) & 1) : unit(rng);
        fx.setParameter(ReverbEffect::kDry, v[0]);
        fx.setParameter(ReverbEffect::kWet, v[1]);
        fx.setParameter(ReverbEffect::kSize, v[2]);
        fx.setParameter(ReverbEffect::kLowCut, v[3]);
        fx.setParameter(ReverbEffect::kHighCut, v[4]);
        // Cleared for each combo, so every combo starts from empty lines.
        fx.clear();
        const int blocks = rate * 3 / block;  // 3 s: 0.1 s of noise, then silence
        for (int b = 0; b < blocks; ++b) {
            // Loud while b × block < rate/10: at 44100 that is the first 9 blocks, or 4608
            // samples.
            const bool loud = b * block < rate / 10;
            for (int k = 0; k < block; ++k) {
                l[k] = loud ? dist(rng) : 0.0f;
                r[k] = loud ? dist(rng) : 0.0f;
            }
            test::processBlock(fx, l.data(), r.data(), block);
            for (int k = 0; k < block; ++k) {
                ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << "combo " << combo << " block " << b;
                ASSERT_LT(std::fabs(l[k]), 50.0f);
                ASSERT_FALSE(isSubnormal(l[k]) || isSubnormal(r[k])) << "combo " << combo << " block " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ReverbSweep, ::testing::Values(44100, 48000, 96000));

}  // namespace
}  // namespace skinthunder
