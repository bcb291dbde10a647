/*
 * Checks that the 41-tap table kHalfBandCoefs41 is a symmetric half-band filter: the centre tap is
 * 0.5 and every tap at an even, nonzero distance from it is zero. Its frequency response, computed
 * directly as a cosine sum, must meet the pass and stop band bounds. Downsampler2Flt is then
 * compared with a direct convolution keeping every second output, for uneven block splits, after
 * clearBuffers, and on sine tones. Frequencies are in cycles per input sample, so 0.5 is the
 * input's Nyquist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rspl/Downsampler2Flt.h"
#include "platform/rspl/HalfBandFilter.h"
#include "tests/support/Signals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Indexes the taps from their centre at 20, so the symmetric filter's response is a real cosine
// sum. At freq 0 it is the sum of all taps.
double halfBandResponse(double freq)
{
    double sum = 0.0;
    for (int n = 0; n < 41; ++n) {
        sum += rspl::kHalfBandCoefs41[n] * std::cos(2.0 * kPi * freq * (n - 20));
    }
    return sum;
}

TEST(HalfBandFilter, IsASymmetricHalfBandFilter)
{
    const double* h = rspl::kHalfBandCoefs41;
    EXPECT_EQ(h[20], 0.5);
    for (int offset = 1; offset <= 20; ++offset) {
        EXPECT_EQ(h[20 + offset], h[20 - offset]) << "offset " << offset;
        // The zero even taps are what force the response at 0.25 to exactly half of the
        // centre-plus-odd-tap balance checked below.
        if (offset % 2 == 0) {
            EXPECT_EQ(h[20 + offset], 0.0) << "offset " << offset;
        } else {
            EXPECT_NE(h[20 + offset], 0.0) << "offset " << offset;
        }
    }
}

TEST(HalfBandFilter, PassesBelowPointNineteenAndRejectsAbovePointThirtyOne)
{
    double passDev = 0.0;
    double stopPeak = 0.0;
    // Takes 2001 points per band, from 0 to 0.19 in the pass band and from 0.31 to 0.50 in the
    // stop band.
    for (int i = 0; i <= 2000; ++i) {
        passDev = std::max(passDev, std::fabs(halfBandResponse(0.19 * i / 2000.0) - 1.0));
        stopPeak = std::max(stopPeak, std::fabs(halfBandResponse(0.31 + 0.19 * i / 2000.0)));
    }
    EXPECT_LT(passDev, 1e-4);                      // about 0.001 dB
    EXPECT_LT(20.0 * std::log10(stopPeak), -80.0);
    EXPECT_NEAR(halfBandResponse(0.25), 0.5, 1e-12);  // half-band: -6 dB at a quarter
}

class Downsampler2FltTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 2*kOut inputs, because each output consumes two input samples.
        input = skinthunder::test::uniformNoise(2 * kOut, 1.0f, 7);
        ds.setCoefs(rspl::kHalfBandCoefs41, 41);
    }

    // y[m] = sum_j h[j] x[2m - j], zeros before the stream.
    double reference(long m) const
    {
        double sum = 0.0;
        for (int j = 0; j < 41; ++j) {
            // A negative index lies before the stream and counts as zero; for output 0 only tap 0
            // contributes.
            const long idx = 2 * m - j;
            if (idx >= 0) {
                // Each tap is rounded to float before the double sum, so the reference uses
                // float-precision taps while summing in double.
                sum += static_cast<double>(static_cast<float>(rspl::kHalfBandCoefs41[j])) * input[idx];
            }
        }
        return sum;
    }

    static constexpr long kOut = 500;
    std::vector<float> input;
    rspl::Downsampler2Flt ds;
};

TEST_F(Downsampler2FltTest, MatchesTheConvolutionWhateverTheBlockSizes)
{
    std::vector<float> out(kOut);
    // Sizes of 1 and odd lengths check that the filter history carries correctly across calls.
    const long blocks[] = {1, 3, 64, 65, 17, 200, 150};  // sums to 500
    long done = 0;
    for (long n : blocks) {
        // The input offset is twice the output count already produced.
        ds.downsampleBlock(out.data() + done, input.data() + 2 * done, n);
        done += n;
    }
    ASSERT_EQ(done, kOut);
    for (long m = 0; m < kOut; ++m) {
        ASSERT_NEAR(out[m], reference(m), 1e-5) << "output " << m;
    }
}

TEST_F(Downsampler2FltTest, ClearBuffersRestartsTheStream)
{
    std::vector<float> first(kOut);
    std::vector<float> second(kOut);
    ds.downsampleBlock(first.data(), input.data(), kOut);
    ds.clearBuffers();
    ds.downsampleBlock(second.data(), input.data(), kOut);
    // Equal outputs show clearBuffers returns the history to its starting state.
    EXPECT_EQ(first, second);
}

TEST(Downsampler2Flt, RemovesStopBandAndKeepsPassBand)
{
    rspl::Downsampler2Flt ds;
    ds.setCoefs(rspl::kHalfBandCoefs41, 41);
    const long n = 4096;
    // The first two tones lie in the pass band and the last two in the stop band.
    for (const double freq : {0.05, 0.18, 0.33, 0.45}) {  // cycles per input sample
        std::vector<float> in(2 * n);
        for (long i = 0; i < 2 * n; ++i) {
            in[i] = static_cast<float>(std::sin(2.0 * kPi * freq * i));
        }
        std::vector<float> out(n);
        ds.clearBuffers();
        ds.downsampleBlock(out.data(), in.data(), n);
        // Sine amplitude from the mean power, skipping the filter's start-up.
        double power = 0.0;
        // Skips the first 100 outputs, which is well past the 41-tap filter's start-up.
        for (long m = 100; m < n; ++m) {
            power += static_cast<double>(out[m]) * out[m];
        }
        // A sine of amplitude A has a mean square of A²/2, so A = sqrt(2 * power / count), over
        // 3996 outputs here.
        const double amplitude = std::sqrt(2.0 * power / static_cast<double>(n - 100));
        if (freq < 0.19) {
            EXPECT_NEAR(amplitude, 1.0, 1e-3) << "freq " << freq;
        } else {
            // Sits 2 dB under the -80 dB bound checked on the ideal response.
            EXPECT_LT(20.0 * std::log10(amplitude), -78.0) << "freq " << freq;
        }
    }
}

}  // namespace
