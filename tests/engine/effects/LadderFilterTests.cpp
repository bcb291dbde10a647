#include "engine/effects/LadderFilter.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skinthunder {
namespace {

using test::isSubnormal;
using test::Noise;

constexpr double kPi = 3.14159265358979323846;

struct Coefficients {
    double g;
    double c;
};

// The stage coefficient and resonance compensation polynomials for a cutoff in Hz.
Coefficients expectedCoefficients(double rate, double hz) {
    const double w = std::fmin(hz, 0.425 * rate) * 2.0 * kPi / (4.0 * rate);
    return {0.9892 * w - 0.4324 * w * w + 0.1381 * w * w * w - 0.0202 * w * w * w * w,
            1.006 + 0.0536 * w - 0.095 * w * w - 0.05 * w * w * w * w};
}

struct CoefficientCase {
    float rate;
    float hz;
};

class LadderCoefficients : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(LadderCoefficients, FollowThePolynomialsWithTheCutoffCapped) {
    const CoefficientCase c = GetParam();
    LadderFilter ladder;
    ladder.init(c.rate);
    ladder.setCutoff(c.hz);
    const Coefficients expected = expectedCoefficients(c.rate, c.hz);
    EXPECT_NEAR(ladder.coefficient(), expected.g, 2e-6 + 1e-5 * expected.g);
    EXPECT_NEAR(ladder.compensation(), expected.c, 2e-6);
    EXPECT_EQ(ladder.cutoff(), c.hz);
}

INSTANTIATE_TEST_SUITE_P(RatesAndCutoffs, LadderCoefficients,
                         ::testing::Values(CoefficientCase{44100.0f, 5.0f}, CoefficientCase{44100.0f, 440.0f},
                                           CoefficientCase{44100.0f, 5000.0f},
                                           CoefficientCase{44100.0f, 18000.0f},  // just under the cap of 18742.5 Hz
                                           CoefficientCase{44100.0f, 22055.0f},  // capped
                                           CoefficientCase{48000.0f, 1000.0f}, CoefficientCase{96000.0f, 30000.0f},
                                           CoefficientCase{96000.0f, 48005.0f},  // capped
                                           CoefficientCase{8000.0f, 2000.0f}));

TEST(LadderFilter, InitSetsItsDefaultsAndKeepsTheStages) {
    LadderFilter ladder;
    ladder.init(44100.0f);
    ladder.setInputGain(2.0f);
    for (int i = 0; i < 100; ++i)
        ladder.process(0.3f);
    const float y4 = ladder.state(4);
    ASSERT_NE(y4, 0.0f);

    ladder.init(8000.0f);
    EXPECT_EQ(ladder.sampleRate(), 8000.0f);
    EXPECT_EQ(ladder.cutoff(), 5000.0f);
    EXPECT_FLOAT_EQ(ladder.resonance(), 0.8f);
    EXPECT_FLOAT_EQ(ladder.inputGainValue(), 0.5f);
    EXPECT_EQ(ladder.tapMode(), 0);
    EXPECT_EQ(ladder.state(0), 0.0f);  // previous input
    EXPECT_EQ(ladder.state(4), y4);    // stages kept
    // 5000 Hz is above 0.425 x 8000, so the coefficients are those of 3400 Hz.
    EXPECT_NEAR(ladder.coefficient(), expectedCoefficients(8000.0, 3400.0).g, 1e-5);
}

struct DcCase {
    int mode;
    float resonance;
    float hz;
};

class LadderDcResponse : public ::testing::TestWithParam<DcCase> {};

// For a small DC input the clipper is the identity and every stage settles at the same
// value y, so y = 2x - (y - x) k c (input gain 2, feedback share 0.5):
// y = 2x (1 + 0.5 k c) / (1 + k c). Taps 0 and 1 give y, the band-pass tap gives 0.
TEST_P(LadderDcResponse, SettlesAtTheFeedbackLoopGain) {
    const DcCase c = GetParam();
    LadderFilter ladder;
    ladder.init(44100.0f);
    ladder.setInputGain(2.0f);
    ladder.setMode(c.mode);
    ladder.setResonance(c.resonance);
    ladder.setCutoff(c.hz);
    const float x = 0.001f;
    float y = 0.0f;
    for (int i = 0; i < 44100; ++i)
        y = ladder.process(x);
    const double kc = c.resonance * expectedCoefficients(44100.0, c.hz).c;
    const double stage = 2.0 * x * (1.0 + 0.5 * kc) / (1.0 + kc);
    const double expected = c.mode == 2 ? 0.0 : stage;
    EXPECT_NEAR(y, expected, 1e-4 * x);
}

INSTANTIATE_TEST_SUITE_P(ModesAndResonances, LadderDcResponse,
                         ::testing::Values(DcCase{0, 0.36f, 1000.0f}, DcCase{0, 3.6f, 1000.0f},
                                           DcCase{0, 2.0f, 12000.0f}, DcCase{1, 1.0f, 300.0f},
                                           DcCase{2, 0.36f, 2000.0f}, DcCase{2, 3.6f, 8000.0f}));

double sineGain(LadderFilter ladder, double rate, double frequency) {
    const float amplitude = 0.01f;
    double sumIn = 0.0;
    double sumOut = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float x = amplitude * static_cast<float>(std::sin(2.0 * kPi * frequency * i / rate));
        const float y = ladder.process(x);
        if (i >= 10000) {
            sumIn += static_cast<double>(x) * x;
            sumOut += static_cast<double>(y) * y;
        }
    }
    return std::sqrt(sumOut / sumIn);
}

// The low-pass passes a tone well below the cutoff at the DC gain and falls steeply
// above it; the band-pass is down on both sides of its centre.
TEST(LadderFilter, FrequencyResponseHasTheExpectedShape) {
    LadderFilter ladder;
    ladder.init(44100.0f);
    ladder.setInputGain(2.0f);
    ladder.setResonance(0.36f);
    ladder.setCutoff(500.0f);
    ladder.setMode(0);
    const double low = sineGain(ladder, 44100.0, 50.0);
    const double high = sineGain(ladder, 44100.0, 8000.0);
    const double kc = 0.36 * expectedCoefficients(44100.0, 500.0).c;
    EXPECT_NEAR(low, 2.0 * (1.0 + 0.5 * kc) / (1.0 + kc), 0.05);
    EXPECT_LT(high / low, 1e-3);  // four octaves above: more than 60 dB down

    ladder.setMode(2);
    const double centre = sineGain(ladder, 44100.0, 500.0);
    EXPECT_GT(centre, 5.0 * sineGain(ladder, 44100.0, 30.0));
    EXPECT_GT(centre, 5.0 * sineGain(ladder, 44100.0, 10000.0));
}

// The interleaved stereo form gives bit for bit what two separate calls give.
TEST(LadderFilter, ProcessPairEqualsTwoSingleCalls) {
    LadderFilter pairA;
    LadderFilter pairB;
    LadderFilter singleA;
    LadderFilter singleB;
    for (LadderFilter* f : {&pairA, &pairB, &singleA, &singleB}) {
        f->init(48000.0f);
        f->setInputGain(2.0f);
    }
    Noise noise(5);
    for (int i = 0; i < 20000; ++i) {
        const float xa = noise.next();
        const float xb = 0.3f * xa + 0.1f * static_cast<float>(std::sin(i * 0.01));
        const int mode = (i / 3000) % 6;
        const float hz = 100.0f + static_cast<float>(i % 7000);
        const float k = 0.36f + 3.24f * static_cast<float>((i / 500) % 10) / 9.0f;
        for (LadderFilter* f : {&pairA, &pairB, &singleA, &singleB}) {
            f->setMode(mode);
            f->setCutoff(hz);
            f->setResonance(k);
        }
        float ya;
        float yb;
        LadderFilter::processPair(pairA, xa, pairB, xb, ya, yb);
        ASSERT_EQ(ya, singleA.process(xa)) << i;
        ASSERT_EQ(yb, singleB.process(xb)) << i;
    }
}

// The clipper bounds the first stage to -1..1 and each stage is a convex mix, so even
// full resonance with a huge input leaves the stages within -1..1 and the low-pass
// output within -1..1.
TEST(LadderFilter, StaysBoundedAtFullResonanceWithHugeInput) {
    for (const float hz : {5.0f, 200.0f, 3000.0f, 18000.0f, 30000.0f}) {
        LadderFilter ladder;
        ladder.init(44100.0f);
        ladder.setInputGain(2.0f);
        ladder.setResonance(3.6f);
        ladder.setCutoff(hz);
        Noise noise(1);
        double peak = 0.0;
        for (int i = 0; i < 44100; ++i) {
            const float x = 1000.0f * noise.next();
            ladder.setMode(i % 3 == 0 ? 2 : 0);
            const float y = ladder.process(x);
            ASSERT_TRUE(std::isfinite(y));
            if (i % 3 != 0)
                peak = std::fmax(peak, std::fabs(y));
        }
        EXPECT_LE(peak, 1.0 + 1e-6) << hz;
        for (int s = 1; s <= 5; ++s)
            EXPECT_LE(std::fabs(ladder.state(s)), 1.0f + 1e-6f) << hz;
    }
}

// A ladder fed silence after a loud passage decays to exactly zero instead of resting
// on denormal numbers.
TEST(LadderFilter, SilenceEndsInExactZerosNotDenormals) {
    for (const float hz : {5.0f, 300.0f, 15000.0f}) {
        for (const float k : {0.36f, 3.6f}) {
            LadderFilter ladder;
            ladder.init(44100.0f);
            ladder.setInputGain(2.0f);
            ladder.setResonance(k);
            ladder.setCutoff(hz);
            for (int i = 0; i < 4410; ++i)
                ladder.process(i % 50 < 25 ? 0.8f : -0.8f);
            bool clean = true;
            for (int i = 0; i < 44100 * 20; ++i) {
                const float y = ladder.process(0.0f);
                clean = clean && !isSubnormal(y);
            }
            EXPECT_TRUE(clean) << hz << " " << k;
            for (int s = 0; s <= 5; ++s)
                EXPECT_FALSE(isSubnormal(ladder.state(s))) << hz << " " << k << " state " << s;
        }
    }
}

}  // namespace
}  // namespace skinthunder
