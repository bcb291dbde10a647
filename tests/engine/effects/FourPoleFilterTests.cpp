#include "engine/effects/FourPoleFilter.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skinthunder {
namespace {

using test::isSubnormal;
using test::Noise;

// The feedback amount the filter should derive from its cutoff and resonance.
double expectedFeedback(double f, double res) {
    const double q = 1.0 - f;
    return (1.0 + 0.5 * q * (5.6 * q * q + 1.0 - q)) * 0.89 * res;
}

double expectedPole(double f) {
    return f + 0.8 * f * (1.0 - f);
}

struct SteadyCase {
    float cutoff;
    float resonance;
};

class FourPoleSteadyState : public ::testing::TestWithParam<SteadyCase> {};

// At DC every stage has unity gain (2p / (1 + k) = 1), so the low-pass settles at
// x / (1 + r) and the high-pass (input minus low-pass) at 0.
TEST_P(FourPoleSteadyState, DcGivesLowPassOverOnePlusFeedbackAndNoHighPass) {
    const SteadyCase c = GetParam();
    const float x = 0.5f;
    FourPoleFilter lowPass;
    FourPoleFilter highPass;
    float low = 0.0f;
    float high = 0.0f;
    for (int i = 0; i < 40000; ++i) {
        low = lowPass.process(x, c.cutoff, c.resonance, FourPoleFilter::kLowPass);
        high = highPass.process(x, c.cutoff, c.resonance, FourPoleFilter::kHighPass);
    }
    const double r = expectedFeedback(c.cutoff, c.resonance);
    EXPECT_NEAR(lowPass.feedback(), r, 1e-5);
    EXPECT_NEAR(lowPass.pole(), expectedPole(c.cutoff), 1e-6);
    EXPECT_NEAR(lowPass.stageFeedback(), 2.0 * expectedPole(c.cutoff) - 1.0, 1e-6);
    EXPECT_NEAR(low, x / (1.0 + r), 2e-5);
    EXPECT_NEAR(high, 0.0, 2e-5);
}

// At Nyquist the (1 + z^-1) numerator of every stage cancels the input, so the
// low-pass settles at 0 and the high-pass passes the input unchanged.
TEST_P(FourPoleSteadyState, NyquistGivesNoLowPassAndFullHighPass) {
    const SteadyCase c = GetParam();
    FourPoleFilter lowPass;
    FourPoleFilter highPass;
    double lowPeak = 0.0;
    double highError = 0.0;
    for (int i = 0; i < 40000; ++i) {
        const float x = (i % 2 == 0) ? 0.25f : -0.25f;
        const float low = lowPass.process(x, c.cutoff, c.resonance, FourPoleFilter::kLowPass);
        const float high = highPass.process(x, c.cutoff, c.resonance, FourPoleFilter::kHighPass);
        if (i >= 39000) {
            lowPeak = std::fmax(lowPeak, std::fabs(low));
            highError = std::fmax(highError, std::fabs(high - x));
        }
    }
    EXPECT_LT(lowPeak, 1e-5);
    EXPECT_LT(highError, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(CutoffsAndResonances, FourPoleSteadyState,
                         ::testing::Values(SteadyCase{0.05f, 0.0f}, SteadyCase{0.2f, 0.5f}, SteadyCase{0.5f, 0.9f},
                                           SteadyCase{0.8f, 1.0f}, SteadyCase{0.95f, 0.3f}, SteadyCase{0.3f, 1.0f}));

TEST(FourPoleFilter, ModeZeroReturnsSilenceButAdvancesTheState) {
    FourPoleFilter a;
    FourPoleFilter b;
    Noise noise(7);
    for (int i = 0; i < 500; ++i) {
        const float x = noise.next();
        const int modeA = i < 200 ? 0 : FourPoleFilter::kLowPass;
        const float ya = a.process(x, 0.3f, 0.6f, modeA);
        const float yb = b.process(x, 0.3f, 0.6f, FourPoleFilter::kLowPass);
        if (i < 200)
            ASSERT_EQ(ya, 0.0f);
        else
            ASSERT_EQ(ya, yb) << "sample " << i;
    }
    EXPECT_EQ(a.process(0.1f, 0.3f, 0.6f, 7), 0.0f);
}

TEST(FourPoleFilter, ResetRestoresANewFilter) {
    FourPoleFilter used;
    Noise noise(3);
    for (int i = 0; i < 1000; ++i)
        used.process(noise.next(), 0.4f, 0.8f, FourPoleFilter::kLowPass);
    used.reset();
    for (int s = 0; s <= 4; ++s)
        EXPECT_EQ(used.state(s), 0.0f);
    EXPECT_EQ(used.feedback(), 0.0f);
    EXPECT_EQ(used.pole(), 0.0f);

    FourPoleFilter fresh;
    for (int i = 0; i < 100; ++i) {
        const float x = noise.next();
        ASSERT_EQ(used.process(x, 0.4f, 0.8f, FourPoleFilter::kHighPass),
                  fresh.process(x, 0.4f, 0.8f, FourPoleFilter::kHighPass));
    }
}

// The dither is the only thing a silent filter outputs: tiny, never zero for long, and
// it keeps the stages out of the denormal range.
TEST(FourPoleFilter, SilenceGivesOnlyTheTinyDither) {
    for (const float cutoff : {0.01f, 0.2f, 0.8f}) {
        FourPoleFilter filter;
        Noise noise(11);
        for (int i = 0; i < 2000; ++i)
            filter.process(noise.next(), cutoff, 0.9f, FourPoleFilter::kLowPass);
        double peak = 0.0;
        for (int i = 0; i < 441000; ++i) {
            const float y = filter.process(0.0f, cutoff, 0.9f, FourPoleFilter::kHighPass);
            if (i > 400000)
                peak = std::fmax(peak, std::fabs(y));
            ASSERT_FALSE(isSubnormal(y));
        }
        EXPECT_LT(peak, 1e-8) << "cutoff " << cutoff;
        for (int s = 0; s <= 4; ++s)
            EXPECT_FALSE(isSubnormal(filter.state(s))) << "state " << s;
    }
}

// At cutoff 1 the cascade is the identity (with the resonance loop around it): the
// low-pass returns the input, the high-pass nothing.
TEST(FourPoleFilter, FullyOpenFilterIsTheIdentity) {
    FourPoleFilter filter;
    Noise noise(13);
    for (int i = 0; i < 1000; ++i) {
        const float x = noise.next();
        ASSERT_NEAR(filter.process(x, 1.0f, 0.0f, FourPoleFilter::kLowPass), x, 1e-9) << i;
    }
    FourPoleFilter highPass;
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(highPass.process(noise.next(), 1.0f, 0.0f, FourPoleFilter::kHighPass), 0.0, 1e-9) << i;
    EXPECT_EQ(filter.pole(), 1.0f);
    EXPECT_EQ(filter.stageFeedback(), 1.0f);
}

// Reaching cutoff 1 while a loud signal plays, and staying there for a minute, leaves
// nothing ringing: in silence only the dither remains. (At cutoff 1 each stage's pole
// at Nyquist is undamped, so any leftover difference would ring for ever.)
TEST(FourPoleFilter, OpeningUnderASignalLeavesNoNyquistResidue) {
    FourPoleFilter filter;
    Noise noise(21);
    for (int i = 0; i < 44100 * 60; ++i) {
        const float cutoff = i < 22050 ? 0.9f + 0.1f * static_cast<float>(i) / 22050.0f : 1.0f;
        filter.process(noise.next(), cutoff, 0.0f, FourPoleFilter::kLowPass);
    }
    double peak = 0.0;
    for (int i = 0; i < 1000; ++i)
        peak = std::fmax(peak, std::fabs(filter.process(0.0f, 1.0f, 0.0f, FourPoleFilter::kLowPass)));
    EXPECT_LT(peak, 1e-8);
}

// Every cutoff and resonance in 0..1 keeps the filter bounded: loud noise and then
// silence never produce a non-finite or denormal value.
TEST(FourPoleFilter, StaysBoundedForEveryParameterPair) {
    const float values[] = {0.0f, 0.001f, 0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 0.99f, 1.0f};
    for (const float cutoff : values) {
        for (const float resonance : values) {
            FourPoleFilter filter;
            Noise noise(5);
            double peak = 0.0;
            bool clean = true;
            for (int i = 0; i < 88200; ++i) {
                const float x = i < 44100 ? noise.next() : 0.0f;
                const int mode = (i / 1000) % 2 == 0 ? FourPoleFilter::kLowPass : FourPoleFilter::kHighPass;
                const float y = filter.process(x, cutoff, resonance, mode);
                clean = clean && test::isFiniteAndNotSubnormal(y);
                peak = std::fmax(peak, std::fabs(y));
            }
            EXPECT_TRUE(clean) << "cutoff " << cutoff << " resonance " << resonance;
            EXPECT_LT(peak, 1000.0) << "cutoff " << cutoff << " resonance " << resonance;
        }
    }
}

}  // namespace
}  // namespace skinthunder
