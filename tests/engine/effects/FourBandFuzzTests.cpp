/*
 * Tests for the four-band fuzz effect and its parts: the oversampler's Bessel I0 and windowed-sinc
 * kernel, the band biquads, the saturation curve and the whole effect. The float code is checked
 * against references computed here in double from first principles: series I0, exact sines,
 * textbook biquad formulas. The last reference model rebuilds the whole chain of interpolation,
 * four band filters, saturation and decimation, and must agree to within 2e-5. The effect is
 * always driven through processMono, which hands one buffer to test::processBlock as both
 * channels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/effects/Biquad.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/Oversampler.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

using test::measureTone;
using test::Tone;
using test::uniformNoise;

constexpr double kPi = 3.141592653589793;

// The effect on one channel: out = the effect's output for in (the slot's left channel).
void processMono(FourBandFuzzEffect& fuzz, const float* in, float* out, int count) {
    // Copying only when the buffers differ lets callers process in place, which the
    // block-splitting test relies on.
    if (in != out)
        std::copy(in, in + count, out);
    // Both channel pointers name the same buffer; the mono-from-left test shows the slot writes
    // its left result to both channels, so out ends up holding the left output.
    test::processBlock(fuzz, out, out, count);
}

// I0 from its power series, summed until the terms vanish: the reference for the
// polynomial approximation the oversampler uses.
double besselI0Series(double x) {
    // Each term is the previous one times q / k², with q = x²/4, because the k-th term is (x²/4)^k
    // / (k!)². At x = 0 the first term becomes 0 and the loop stops with sum 1. The loop also
    // stops at 199 terms.
    double term = 1.0;
    double sum = 1.0;
    const double q = 0.25 * x * x;
    for (int k = 1; k < 200 && term > 1e-17 * sum; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// The kernel written straight from its definition (exact sines, series I0), in double.
std::vector<double> referenceKernel() {
    // Step pi/16 puts the sinc centre at tap 32 with zeros every 16 taps, while the window below
    // is centred at 31.5.
    const double step = 0.5 * kPi * 0.125;
    const double beta = 6.4;
    std::vector<double> w(64);
    double sum = 0.0;
    for (int i = 0; i < 64; ++i) {
        const double a = (i - 32) * step;
        const double sinc = std::fabs(a) < 1e-9 ? 1.0 : std::sin(a) / a;
        // d runs from -1 at tap 0 to +1 at tap 63. The max(0, ...) keeps rounding from taking a
        // square root of a negative number.
        const double d = 2.0 * (i - 31.5) / 63.0;
        w[i] = sinc * besselI0Series(beta * std::sqrt(std::max(0.0, 1.0 - d * d))) / besselI0Series(beta);
        sum += w[i];
    }
    // Scaling to unit sum makes the kernel pass DC at gain 1, which the decimator sum test
    // expects.
    for (double& v : w)
        v /= sum;
    return w;
}

// ---------------------------------------------------------------------------------------
// Oversampler kernel

TEST(FourBandFuzzKernel, BesselApproximationMatchesSeries) {
    // Compared by ratio, so the 1e-6 tolerance is relative across the range, including the
    // negative input.
    for (double x : {0.0, 0.5, 1.0, 2.0, 3.7, 3.75, 3.8, 5.0, 6.4, 10.0, -2.5}) {
        const double expected = besselI0Series(x);
        EXPECT_NEAR(besselI0(x) / expected, 1.0, 1e-6) << "x = " << x;
    }
}

TEST(FourBandFuzzKernel, SincIsSymmetricAboutItsCentreWithZerosEverySixteenTaps) {
    float taps[64];
    // With step pi/16, tap 32 is the exact centre (value 1), and taps 16, 48 and 0 fall on -pi, pi
    // and -2pi, where the sinc is zero.
    windowedSinc(taps, 64, 0.5 * kPi * 0.125);
    EXPECT_EQ(taps[32], 1.0f);
    for (int k = 1; k < 32; ++k)
        EXPECT_NEAR(taps[32 + k], taps[32 - k], 1e-7) << "k = " << k;
    for (int zero : {0, 16, 48})
        EXPECT_NEAR(taps[zero], 0.0f, 1e-7) << "tap " << zero;
    for (int i : {1, 10, 27, 40, 63})
        EXPECT_NEAR(taps[i], std::sin((i - 32) * kPi / 16) / ((i - 32) * kPi / 16), 1e-7) << "tap " << i;
}

TEST(FourBandFuzzKernel, KaiserWindowIsSymmetricAboutTheMiddleOfTheTaps) {
    float window[64];
    // The array starts as ones, so after the call it holds the bare window values.
    for (float& v : window)
        v = 1.0f;
    kaiserWindow(window, 64, 6.4);
    for (int i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(window[i], window[63 - i]) << "i = " << i;
    // At tap 0, d = -1, so the window is I0(0)/I0(6.4) = 1/I0(6.4).
    EXPECT_NEAR(window[0], 1.0 / besselI0Series(6.4), 1e-7);
    EXPECT_GT(window[31], 0.999f);
    for (int i = 0; i < 31; ++i)
        EXPECT_LT(window[i], window[i + 1]);
}

TEST(FourBandFuzzKernel, TapsAreNormalisedAndMatchTheWindowedSinc) {
    const OversamplerKernel& kernel = Oversampler::kernel();
    double decimatorSum = 0.0, interpolatorSum = 0.0;
    for (int i = 0; i < 64; ++i) {
        decimatorSum += kernel.decimator[i];
        interpolatorSum += kernel.interpolator[i];
        // Exact factor 8: zero-stuffing to eight times the rate leaves a signal one eighth as
        // loud, and the interpolator's gain restores it.
        EXPECT_EQ(kernel.interpolator[i], 8.0f * kernel.decimator[i]);
    }
    EXPECT_NEAR(decimatorSum, 1.0, 1e-6);
    EXPECT_NEAR(interpolatorSum, 8.0, 8e-6);

    const std::vector<double> expected = referenceKernel();
    // Spot taps cover both ends, the centre and points between, compared against the double
    // reference within 2e-7.
    for (int i : {0, 8, 20, 31, 32, 33, 45, 60, 63})
        EXPECT_NEAR(kernel.decimator[i], expected[i], 2e-7) << "tap " << i;

    // Every polyphase branch of the interpolator passes DC at close to unity.
    for (int phase = 0; phase < 8; ++phase) {
        // Phase p uses taps p, p+8, ..., p+56. If each of these eight-tap branches sums near 1, a
        // constant input gives the same constant at every high-rate position.
        double sum = 0.0;
        for (int k = 0; k < 8; ++k)
            sum += kernel.interpolator[phase + 8 * k];
        EXPECT_NEAR(sum, 1.0, 2e-4) << "phase " << phase;
    }
}

// Up and down again: a low sine comes back with its amplitude and an eight-sample delay
// (32 high-rate samples through each 64-tap filter).
TEST(FourBandFuzzKernel, RoundTripKeepsLowFrequencySine) {
    struct Case {
        double frequency;
        double amplitudeTolerance;  // relative; the short kernel starts to roll off by 2 kHz
    };
    for (const Case c : {Case{100.0, 0.002}, Case{440.0, 0.002}, Case{2000.0, 0.03}}) {
        const double frequency = c.frequency;
        Oversampler oversampler;
        const int length = 44100;
        // omega is in radians per base-rate sample; at 440 Hz it is about 0.0627, so an 8-sample
        // delay shows as a phase lag of about 0.50 rad.
        const double omega = 2.0 * kPi * frequency / 44100.0;
        std::vector<float> out(length);
        float high[8];
        for (int n = 0; n < length; ++n) {
            oversampler.upsample(static_cast<float>(0.5 * std::sin(omega * n)), high);
            out[n] = oversampler.downsample(high);
        }
        // Measuring from sample 4410 skips the first tenth of a second, where the filters fill.
        const Tone tone = measureTone(out, omega, 4410, length);
        EXPECT_NEAR(tone.amplitude, 0.5, 0.5 * c.amplitudeTolerance) << frequency << " Hz";
        const double delaySamples = -tone.phase / omega;
        EXPECT_NEAR(delaySamples, 8.0, 0.05) << frequency << " Hz";
    }
}

// After one impulse, zero inputs push it out of the eight-input history, so from n = 8 each
// high-rate block is exact zeros. The remaining samples, at eight high-rate samples each, flush
// the 64-tap decimator, so the final output is exactly 0.
TEST(FourBandFuzzKernel, SilenceClearsTheRings) {
    Oversampler oversampler;
    float high[8];
    oversampler.upsample(1.0f, high);
    oversampler.downsample(high);
    float last = 1.0f;
    for (int n = 0; n < 20; ++n) {
        oversampler.upsample(0.0f, high);
        last = oversampler.downsample(high);
        if (n >= 8) {
            for (float v : high)
                EXPECT_EQ(v, 0.0f);
        }
    }
    EXPECT_EQ(last, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Band filters

struct BandCase {
    // Oversampling factor handed to designBands; the filter runs at factor × 44100 Hz.
    int factor;
    int band;
    double frequency;  // Hz, the band's own corner or centre
    double expectedGain;
};

class FourBandFuzzBandResponse : public ::testing::TestWithParam<BandCase> {};

// At its corner a low- or high-pass with alpha = sin(w) / (2 Q) has gain Q; here
// Q = 10^(0.0353553...). A constant-peak band-pass has gain 1 at its centre.
const double kCornerQ = std::pow(10.0, 0.03535533905932738);

TEST_P(FourBandFuzzBandResponse, GainAtCentreFrequency) {
    const BandCase c = GetParam();
    FourBandFuzzEffect fuzz;
    fuzz.designBands(c.factor);
    EXPECT_EQ(fuzz.designFactor(), c.factor);
    // A copy of the band with cleared state, so measuring it leaves the effect untouched.
    Biquad filter = fuzz.band(c.band);
    filter.clear();

    const double rate = c.factor * 44100.0;
    const double omega = 2.0 * kPi * c.frequency / rate;
    // Let the start transient die away, then measure over a whole number of cycles.
    const int settle = std::max(20000, static_cast<int>(std::lround(20 * rate / c.frequency)));
    const int window = static_cast<int>(std::lround(200 * rate / c.frequency));
    const int length = settle + window;
    std::vector<float> in(length), out(length);
    for (int n = 0; n < length; ++n)
        in[n] = static_cast<float>(std::sin(omega * n));
    // Fed in 512-sample blocks with a shorter last block.
    for (int start = 0; start < length; start += 512)
        filter.process(&in[start], &out[start], std::min(512, length - start));
    const Tone tone = measureTone(out, omega, settle, length);
    EXPECT_NEAR(tone.amplitude, c.expectedGain, 0.005) << "band " << c.band << " factor " << c.factor;
}

// The last two cases are about 34 times away from the corner, where the expected gain is 0 within
// 0.005.
INSTANTIATE_TEST_SUITE_P(Bands, FourBandFuzzBandResponse,
                         ::testing::Values(BandCase{8, 0, 147.0, kCornerQ}, BandCase{8, 1, 587.0, 1.0},
                                           BandCase{8, 2, 2490.0, 1.0}, BandCase{8, 3, 4980.0, kCornerQ},
                                           BandCase{1, 0, 147.0, kCornerQ}, BandCase{1, 2, 2490.0, 1.0},
                                           BandCase{1, 3, 4980.0, kCornerQ},
                                           // Far into the stop bands (about 34 times the corner).
                                           BandCase{8, 0, 4980.0, 0.0}, BandCase{8, 3, 147.0, 0.0}));

// Frequencies are fractions of Nyquist, as in 147 / (8 × 22050) below. A low-pass at or above 1
// becomes a pass-through, at 0 silence; the high-pass mirrors this; a band-pass at 0 or 1 gets
// zero numerator taps.
TEST(FourBandFuzzBands, CornersOutsideTheRangeDegenerate) {
    Biquad b;
    b.designLowPass(1.5);
    EXPECT_EQ(b.b0(), 1.0);
    EXPECT_EQ(b.a1(), 0.0);
    b.designLowPass(0.0);
    EXPECT_EQ(b.b0(), 0.0);
    b.designHighPass(1.0);
    EXPECT_EQ(b.b0(), 0.0);
    b.designHighPass(-0.1);
    EXPECT_EQ(b.b0(), 1.0);
    b.designBandPass(1.0, 0.7);
    EXPECT_EQ(b.b0(), 0.0);
    b.designBandPass(0.0, 0.7);
    EXPECT_EQ(b.b2(), 0.0);
}

// An impulse, then silent blocks until the block's last output is exactly 0. The cap of 10000
// blocks turns a tail that never ends into a failure instead of a hang.
TEST(FourBandFuzzBands, SilentTailEndsInExactZeros) {
    Biquad b;
    b.designLowPass(147.0 / (8 * 22050.0));
    std::vector<float> in(512, 0.0f), out(512);
    in[0] = 1.0f;
    b.process(in.data(), out.data(), 512);
    in[0] = 0.0f;
    int blocks = 0;
    while (out.back() != 0.0f && blocks < 10000) {
        b.process(in.data(), out.data(), 512);
        ++blocks;
    }
    ASSERT_LT(blocks, 10000);
    EXPECT_FALSE(b.hasSubnormalState());
    // Once cleared, the output stays exactly zero.
    b.process(in.data(), out.data(), 512);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

// b0 = 1e-39 is below float's normal range, so each output is subnormal. The test requires such
// output to survive while the input is not silent, so the zero-flushing must not act on a live
// signal.
TEST(FourBandFuzzBands, TinyOutputIsKeptWhileInputIsNotSilent) {
    Biquad b;
    b.setCoefficients(1e-39, 0.0, 0.0, 0.0, 0.0);
    float in[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float out[4];
    b.process(in, out, 4);
    EXPECT_NE(out[3], 0.0f);
}

// ---------------------------------------------------------------------------------------
// Saturation curve

struct ShapeCase {
    float x;
    float drive;
    double expected;
    double tolerance;
};

TEST(FourBandFuzzShape, CurveMatchesItsLimits) {
    // With drive 1 the curve's k is 150, and for large |x| it flattens to (150+3)·pi / (9·150).
    // With drive 0, k = 0 and the curve reduces to x/3.
    const double flat = 153.0 * kPi / 9.0 / 150.0;  // drive 1, large input
    const ShapeCase cases[] = {
        {0.0f, 0.5f, 0.0, 0.0},
        {0.5f, 0.0f, 0.5 / 3, 1e-7},
        {-2.0f, 0.0f, -2.0 / 3, 1e-6},
        {10.0f, 0.0f, 10.0 / 3, 1e-5},
        {1e4f, 1.0f, flat, 1e-4},
        {-1e4f, 1.0f, -flat, 1e-4},
        {1e-3f, 1.0f, 1e-3 * 153.0 / 9.0 * kPi / (0.15 + kPi), 1e-7},
    };
    for (const ShapeCase& c : cases)
        EXPECT_NEAR(FourBandFuzzEffect::waveshape(c.x, c.drive), c.expected, c.tolerance) << c.x << " " << c.drive;
    // Odd and monotone in the input.
    for (float drive : {0.0f, 0.3f, 1.0f})
        for (float x = -4.0f; x < 4.0f; x += 0.01f) {
            // Exact oddness and strict increase are checked over -4..4 in steps of 0.01 for three
            // drives.
            EXPECT_EQ(FourBandFuzzEffect::waveshape(-x, drive), -FourBandFuzzEffect::waveshape(x, drive));
            EXPECT_LT(FourBandFuzzEffect::waveshape(x, drive), FourBandFuzzEffect::waveshape(x + 0.01f, drive));
        }
}

// ---------------------------------------------------------------------------------------
// The whole effect

TEST(FourBandFuzzEffect, ConstructionValues) {
    FourBandFuzzEffect fuzz;
    EXPECT_EQ(fuzz.inputLevel(), 1.0f);
    EXPECT_EQ(fuzz.wetLevel(), 1.0f);
    EXPECT_EQ(fuzz.preGain(), 1.0f);
    EXPECT_EQ(fuzz.dryLevel(), 0.01f);
    EXPECT_EQ(fuzz.bandDrive(0), 0.6f);
    EXPECT_EQ(fuzz.bandDrive(1), 0.6f);
    EXPECT_EQ(fuzz.bandDrive(2), 0.4f);
    EXPECT_EQ(fuzz.bandDrive(3), 0.6f);
    // Zero until the first block is processed; the bands are designed then, at factor 8.
    EXPECT_EQ(fuzz.designFactor(), 0);

    // Indices 0 to 3 set the four band drives; indices 4 and -1 leave band 3's drive as it was.
    fuzz.setParameter(2, 0.1);
    EXPECT_EQ(fuzz.bandDrive(2), 0.1f);
    fuzz.setParameter(4, 0.9);
    fuzz.setParameter(-1, 0.9);
    EXPECT_EQ(fuzz.bandDrive(3), 0.6f);

    float buffer[4] = {};
    processMono(fuzz, buffer, buffer, 4);
    EXPECT_EQ(fuzz.designFactor(), 8);
}

// The whole effect written straight from its design in double precision: the 64-tap
// kernel (exact sines, series I0), the polyphase interpolation, the four band filters
// from their textbook formulas, the saturation curve and the decimation.
class ReferenceFourBandFuzz {
public:
    // a turns Hz into a fraction of the high-rate Nyquist, 8 × 44100 / 2.
    explicit ReferenceFourBandFuzz(const double drive[4]) : kernel(referenceKernel()) {
        const double a = 1.0 / (8 * 44100.0 * 0.5);
        // shelf is 1/kCornerQ, so alpha = sin(w) / (2Q). Every coefficient is divided by a0 = 1 +
        // alpha; c[3] and c[4] are a1 and a2, subtracted in process.
        const double shelf = std::pow(10.0, -0.03535533905932738);
        const auto lowOrHigh = [&](double u, bool high, double* c) {
            const double w = kPi * u, cw = std::cos(w), alpha = 0.5 * std::sin(w) * shelf, k = 1.0 / (1.0 + alpha);
            const double edge = (high ? 1.0 + cw : 1.0 - cw) * 0.5 * k;
            c[0] = edge;
            c[1] = (high ? -(1.0 + cw) : 1.0 - cw) * k;
            c[2] = edge;
            c[3] = -2.0 * cw * k;
            c[4] = (1.0 - alpha) * k;
        };
        const auto bandPass = [&](double u, double* c) {
            // Q is 1/sqrt(2); b0 = alpha/a0 gives the constant 0 dB peak at the centre.
            const double w = kPi * u, e = std::sin(w) / (2.0 * 0.7071067811865476), k = 1.0 / (1.0 + e);
            c[0] = e * k;
            c[1] = 0.0;
            c[2] = -e * k;
            c[3] = -2.0 * std::cos(w) * k;
            c[4] = (1.0 - e) * k;
        };
        lowOrHigh(147.0 * a, false, coefficients[0]);
        bandPass(587.0 * a, coefficients[1]);
        bandPass(2490.0 * a, coefficients[2]);
        lowOrHigh(4980.0 * a, true, coefficients[3]);
        for (int b = 0; b < 4; ++b)
            k[b] = 150.0 * drive[b];
    }

    double process(double x) {
        // Newest first, truncated to the eight base-rate inputs the polyphase branches need.
        inputs.insert(inputs.begin(), x);  // newest first
        inputs.resize(8);
        double out = 0.0;
        // Each base sample yields eight high-rate samples j; sample j uses interpolator taps j,
        // j+8, ..., j+56, scaled by 8.
        for (int j = 0; j < 8; ++j) {
            double u = 0.0;
            for (int m = 0; m < 8; ++m)
                u += inputs[m] * kernel[j + 8 * m] * 8.0;
            double sum = 0.0;
            for (int b = 0; b < 4; ++b) {
                const double* c = coefficients[b];
                // All four bands see the same high-rate input, so they share x1 and x2 but keep
                // their own y1 and y2.
                const double y = c[0] * u + c[1] * x1 + c[2] * x2 - c[3] * y1[b] - c[4] * y2[b];
                y2[b] = y1[b];
                y1[b] = y;
                // The saturation curve with k = 150·drive is applied to each band before the four
                // are summed.
                sum += y * (k[b] + 3.0) * kPi / 9.0 / (std::fabs(y) * k[b] + kPi);
            }
            x2 = x1;
            x1 = u;
            highs.insert(highs.begin(), sum);
            highs.resize(64);
            // Only j = 0 produces an output, which is the decimation to one sample in eight. It
            // convolves the 64 newest high-rate sums, before samples 1 to 7 of this group exist.
            if (j == 0)
                for (int t = 0; t < 64; ++t)
                    out += highs[t] * kernel[t];
        }
        // The dry mix adds 0.01 of the input, matching the default dryLevel; the wet path is at
        // unity.
        return out + 0.01 * x;
    }

private:
    std::vector<double> kernel;
    double coefficients[4][5];
    double k[4];
    std::vector<double> inputs = std::vector<double>(8, 0.0);
    std::vector<double> highs = std::vector<double>(64, 0.0);
    double x1 = 0.0, x2 = 0.0, y1[4] = {}, y2[4] = {};
};

// The effect against the reference, with a different drive on each band (so a drive
// handed to the wrong band shows) and with all drives 0, where every curve is x / 3.
TEST(FourBandFuzzEffect, MatchesAReferenceBuiltFromTheDesign) {
    // The first row gives each band a distinct drive; the second makes every curve x/3.
    const double drives[][4] = {{0.9, 0.3, 0.6, 0.1}, {0.0, 0.0, 0.0, 0.0}};
    for (const auto& drive : drives) {
        FourBandFuzzEffect fuzz;
        for (int b = 0; b < 4; ++b)
            fuzz.setParameter(b, drive[b]);
        ReferenceFourBandFuzz reference(drive);
        const std::vector<float> in = uniformNoise(3000, 0.8f, 7);
        std::vector<float> out(in.size());
        processMono(fuzz, in.data(), out.data(), static_cast<int>(in.size()));
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_NEAR(out[n], reference.process(in[n]), 2e-5) << "sample " << n << ", drive " << drive[0];
    }
}

TEST(FourBandFuzzEffect, ResultDoesNotDependOnBlockSplitting) {
    const std::vector<float> in = uniformNoise(1000, 1.0f, 3);
    FourBandFuzzEffect whole;
    std::vector<float> expected(in.size());
    processMono(whole, in.data(), expected.data(), static_cast<int>(in.size()));

    // Block sizes include 1, a small prime and values either side of 64. Exact equality means all
    // state is carried from one call to the next.
    for (int split : {1, 7, 63, 64, 65, 256}) {
        FourBandFuzzEffect pieces;
        std::vector<float> buffer = in;
        for (int start = 0; start < static_cast<int>(buffer.size()); start += split) {
            const int count = std::min(split, static_cast<int>(buffer.size()) - start);
            processMono(pieces, &buffer[start], &buffer[start], count);  // in place
        }
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_EQ(buffer[n], expected[n]) << "split " << split << " sample " << n;
    }
}

// Different noise on the right channel must not matter: both outputs have to equal a twin fed only
// the left signal.
TEST(FourBandFuzzEffect, SlotIsMonoFromLeftAndSilenceEndsInExactZeros) {
    FourBandFuzzEffect fuzz;
    for (int b = 0; b < 4; ++b)
        fuzz.setParameter(b, 1.0);
    std::vector<float> left = uniformNoise(256, 1.0f, 11);
    std::vector<float> right = uniformNoise(256, 1.0f, 12);
    std::vector<float> reference = left;
    FourBandFuzzEffect twin;
    for (int b = 0; b < 4; ++b)
        twin.setParameter(b, 1.0);
    processMono(twin, reference.data(), reference.data(), 256);
    test::processBlock(fuzz, left.data(), right.data(), 256);
    EXPECT_EQ(left, reference);
    EXPECT_EQ(right, left);

    std::fill(left.begin(), left.end(), 0.0f);
    // 400 blocks of 256 samples is 102400 samples, about 2.32 s at 44100 Hz.
    for (int block = 0; block < 400; ++block) {  // about 2.3 s of silence
        std::fill(left.begin(), left.end(), 0.0f);
        test::processBlock(fuzz, left.data(), right.data(), 256);
    }
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(left[n], 0.0f);
        EXPECT_EQ(right[n], 0.0f);
    }
    EXPECT_FALSE(fuzz.hasSubnormalState());
}

// Once a tail has ended in exact zeros the effect rests: a later burst gives exactly what
// it gives a fresh effect.
TEST(FourBandFuzzEffect, AfterSilenceABurstSoundsAsFromFresh) {
    // The burst leaves state behind. The 400 silent blocks must bring every output, and so the
    // state, back to exact zeros; after that, output has to match a fresh effect bit for bit.
    FourBandFuzzEffect used;
    FourBandFuzzEffect fresh;
    std::vector<float> burst = uniformNoise(512, 0.9f, 17);
    processMono(used, burst.data(), burst.data(), 512);
    std::vector<float> silence(256);
    for (int block = 0; block < 400; ++block) {
        std::fill(silence.begin(), silence.end(), 0.0f);
        processMono(used, silence.data(), silence.data(), 256);
    }
    // This check comes first so that a tail which has not ended fails here rather than in the
    // comparison below.
    ASSERT_EQ(silence, std::vector<float>(256, 0.0f));
    const std::vector<float> second = uniformNoise(1024, 0.9f, 18);
    std::vector<float> fromUsed(second.size()), fromFresh(second.size());
    processMono(used, second.data(), fromUsed.data(), 1024);
    processMono(fresh, second.data(), fromFresh.data(), 1024);
    EXPECT_EQ(fromUsed, fromFresh);
}

}  // namespace
}  // namespace skinthunder
