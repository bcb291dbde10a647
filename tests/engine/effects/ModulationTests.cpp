// ST CHORUS, PHASER and FLANGER: parameter conversions, delay taps, LFO behaviour,
// the phaser's rate across prepare, and robustness (bounded soaks, no NaN, Inf or
// denormals at three rates, no allocation while processing).

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/effects/ChorusEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/PhaserChannel.h"
#include "engine/effects/PhaserEffect.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

using test::fillStereo;
using test::isSubnormal;
using test::uniformNoise;
using test::UniformNoise;

constexpr double kTwoPi = 6.283185307179586;

// Hands an effect the raw values of its parameters, in its parameter order.
void setAll(Effect& fx, std::initializer_list<double> values) {
    int index = 0;
    for (double v : values)
        fx.setParameter(index++, v);
}

// Whole stereo signals in place as one block.
void processInPlace(Effect& fx, std::vector<float>& left, std::vector<float>& right) {
    test::processSignal(fx, left, right);
}

// ================================================================== ST CHORUS

TEST(ChorusEffect, ConstructionValues) {
    ChorusEffect fx;
    EXPECT_DOUBLE_EQ(fx.rateHz(), 3.0);
    EXPECT_DOUBLE_EQ(fx.depth(), 0.12);
    EXPECT_DOUBLE_EQ(fx.delayTime(), 0.026);
    EXPECT_DOUBLE_EQ(fx.mix(), 0.7);
    EXPECT_EQ(fx.spread(), 0.0f);
    EXPECT_NEAR(fx.smootherCoefficient(), std::exp(-0.035618964582681656), 1e-7);
}

TEST(ChorusEffect, SineTableIsOneSharedPeriod) {
    ChorusEffect a;
    ChorusEffect b;
    const float* table = ChorusEffect::sineTable();
    EXPECT_EQ(table, ChorusEffect::sineTable());
    for (int i = 0; i < ChorusEffect::kTableSize; i += 97)
        ASSERT_NEAR(table[i], std::sin(i * kTwoPi / 65536.0), 2e-6) << i;
    EXPECT_NEAR(table[16384], 1.0f, 1e-6);
}

class ChorusConversion : public ::testing::TestWithParam<double> {};

TEST_P(ChorusConversion, RawValuesBecomeSlotUnits) {
    const double v = GetParam();
    ChorusEffect fx;
    setAll(fx, {v, v, v, v, v});
    const float vf = static_cast<float>(v);
    EXPECT_DOUBLE_EQ(fx.mix(), v);
    EXPECT_NEAR(fx.delayTime(), static_cast<double>(vf * vf) * 0.15 + 0.002, 1e-12);
    EXPECT_NEAR(fx.rateHz(), v * 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(fx.depth(), v);
    EXPECT_FLOAT_EQ(fx.spread(), vf);
}

INSTANTIATE_TEST_SUITE_P(Values, ChorusConversion, ::testing::Values(0.0, 0.12, 0.3, 0.4, 0.7, 1.0));

TEST(ChorusEffect, ResetSetsRatesSmoothersAndLineLength) {
    for (int rate : {44100, 48000, 96000, 192000}) {
        ChorusEffect fx;
        fx.prepare(rate, 256);
        EXPECT_DOUBLE_EQ(fx.workingRate(), rate);
        EXPECT_NEAR(fx.smootherCoefficient(), std::exp(-kTwoPi / (rate * 0.02)), 1e-6);
        EXPECT_EQ(fx.phase(), 0.0);
        EXPECT_EQ(fx.smoothedDelay(), 0.0f);
        // The line in use holds the longest read: 2 x 0.152 x rate / 2 samples plus 1.
        EXPECT_GE(fx.activeLineLength(), static_cast<int>(0.152 * rate) + 2);
        EXPECT_LE(fx.activeLineLength(), ChorusEffect::kLineSize);
    }
    ChorusEffect fx;
    fx.prepare(400000, 256);
    EXPECT_DOUBLE_EQ(fx.workingRate(), 192000.0);
    fx.prepare(0, 256);
    EXPECT_DOUBLE_EQ(fx.workingRate(), 1.0);
}

TEST(ChorusEffect, MixZeroSpreadZeroIsTheIdentity) {
    ChorusEffect fx;
    fx.prepare(44100, 256);
    setAll(fx, {0.0, 0.7, 0.5, 1.0, 0.0});
    UniformNoise noise(1);
    std::vector<float> l(20000), r(20000);
    fillStereo(noise, l, r);
    const std::vector<float> inL = l, inR = r;
    processInPlace(fx, l, r);
    for (int k = 0; k < 20000; ++k) {
        ASSERT_NEAR(l[k], inL[k], 3e-7f) << k;
        ASSERT_NEAR(r[k], inR[k], 3e-7f) << k;
    }
}

TEST(ChorusEffect, MixZeroSpreadOneWidensTheSideBy205) {
    ChorusEffect fx;
    fx.prepare(44100, 256);
    setAll(fx, {0.0, 0.4, 0.3, 0.5, 1.0});
    UniformNoise noise(2);
    const int count = 20000;
    std::vector<float> l(count), r(count);
    fillStereo(noise, l, r);
    const std::vector<float> inL = l, inR = r;
    processInPlace(fx, l, r);
    for (int k = 5000; k < count; ++k) {  // spread smoother settled
        ASSERT_NEAR(l[k] - r[k], 2.05f * (inL[k] - inR[k]), 2e-5f) << k;
        ASSERT_NEAR(l[k] + r[k], inL[k] + inR[k], 2e-5f) << k;
    }
}

struct ChorusTapCase {
    int rate;
    double delay;
};

class ChorusTap : public ::testing::TestWithParam<ChorusTapCase> {};

// With a frozen LFO at phase 0 and depth 0 the left line reads exactly the smoothed
// delay time: an impulse on the left returns after d = v x rate / 2 samples, split
// linearly between floor(d) and floor(d) + 1, scaled by mix and by 1 - mix / 4.
TEST_P(ChorusTap, ImpulseReturnsAfterTheDelayTime) {
    const ChorusTapCase tc = GetParam();
    ChorusEffect fx;
    fx.prepare(tc.rate, 256);
    setAll(fx, {1.0, tc.delay, 0.0, 0.0, 0.0});
    std::vector<float> settle(40000, 0.0f), settleR(40000, 0.0f);
    processInPlace(fx, settle, settleR);
    ASSERT_NEAR(fx.smoothedDelay(), fx.delayTime(), 1e-4 * fx.delayTime());
    ASSERT_NEAR(fx.smoothedMix(), 1.0f, 1e-6);

    const float d = fx.smoothedDelay() * static_cast<float>(tc.rate / 2.0);
    const int whole = static_cast<int>(d);
    const float frac = d - static_cast<float>(whole);
    std::vector<float> l(whole + 10, 0.0f), r(whole + 10, 0.0f);
    l[0] = 1.0f;
    processInPlace(fx, l, r);
    const float gain = 1.0f - 0.25f;  // 1 - mix / 4
    ASSERT_GT(whole, 0);
    EXPECT_NEAR(l[0], gain, 1e-5);  // the direct signal
    for (int n = 1; n < whole; ++n)
        ASSERT_NEAR(l[n], 0.0f, 1e-7) << n;
    EXPECT_NEAR(l[whole], gain * (1.0f - frac), 1e-5);
    EXPECT_NEAR(l[whole + 1], gain * frac, 1e-5);
    for (int n = whole + 2; n < whole + 10; ++n)
        ASSERT_NEAR(l[n], 0.0f, 1e-7) << n;
    for (float v : r)
        ASSERT_NEAR(v, 0.0f, 1e-7);  // spread 0: nothing crosses to the right
}

INSTANTIATE_TEST_SUITE_P(Cases, ChorusTap,
                         ::testing::Values(ChorusTapCase{44100, 0.0}, ChorusTapCase{44100, 0.4},
                                           ChorusTapCase{44100, 1.0}, ChorusTapCase{48000, 0.55},
                                           ChorusTapCase{96000, 0.9}));

TEST(ChorusEffect, LongestDelayAt192kHzFitsTheLine) {
    // Phase 0, depth 1: the right LFO (a quarter period ahead) sits at sin = 1, so the
    // right line reads 2 x 0.152 x 96000 = 29184 samples back; the left reads half that.
    ChorusEffect fx;
    fx.prepare(192000, 256);
    setAll(fx, {1.0, 1.0, 0.0, 1.0, 0.0});
    std::vector<float> settle(60000, 0.0f), settleR(60000, 0.0f);
    processInPlace(fx, settle, settleR);
    const int count = 30000;
    std::vector<float> l(count, 0.0f), r(count, 0.0f);
    l[0] = 1.0f;
    r[0] = 1.0f;
    processInPlace(fx, l, r);
    // Both impulses land in both outputs (mid/side), so look at the mid signal.
    auto peakIn = [&](int from, int to) {
        int best = from;
        for (int n = from; n < to; ++n)
            if (std::fabs(l[n] + r[n]) > std::fabs(l[best] + r[best]))
                best = n;
        return best;
    };
    const int left = peakIn(100, 20000);
    const int right = peakIn(20000, count);
    EXPECT_NEAR(fx.smoothedDelay(), 0.152, 1e-4);
    EXPECT_NEAR(right, fx.smoothedDelay() * 2.0 * 96000, 1.5);
    EXPECT_NEAR(left, fx.smoothedDelay() * 96000, 1.5);
    EXPECT_GT(right, 29000);
}

TEST(ChorusEffect, LfoAdvancesByRateOverWorkingRateAndFreezesAtZero) {
    ChorusEffect fx;
    fx.prepare(48000, 256);
    setAll(fx, {0.5, 0.5, 0.37, 0.5, 0.5});
    std::vector<float> l(12345, 0.1f), r(12345, 0.1f);
    processInPlace(fx, l, r);
    const double expected = std::fmod(12345 * 3.7 / 48000.0, 1.0);
    EXPECT_NEAR(fx.phase(), expected, 1e-9);

    setAll(fx, {0.5, 0.5, 0.0, 0.5, 0.5});
    const double frozen = fx.phase();
    processInPlace(fx, l, r);
    EXPECT_EQ(fx.phase(), frozen);
}

// ================================================================== PHASER

TEST(PhaserChannel, ConstructionValues) {
    PhaserChannel fx;
    EXPECT_NEAR(fx.feedback(), 0.7f, 1e-7);
    EXPECT_EQ(fx.depth(), 1.0f);
    EXPECT_EQ(fx.sampleRate(), 44100.0);
    EXPECT_NEAR(fx.sweepMin(), 0.0199546, 1e-7);
    EXPECT_NEAR(fx.sweepMax(), 0.0725624, 1e-7);
    EXPECT_NEAR(fx.increment(), 7.1238e-05, 1e-9);
    EXPECT_DOUBLE_EQ(fx.lfoRateHz(), 0.5);
}

struct PhaserSetupCase {
    double rate, minHz, maxHz;
};

class PhaserSetup : public ::testing::TestWithParam<PhaserSetupCase> {};

TEST_P(PhaserSetup, SweepIsAFractionOfHalfTheRate) {
    const PhaserSetupCase c = GetParam();
    PhaserChannel fx;
    fx.setup(c.rate, c.minHz, c.maxHz);
    EXPECT_EQ(fx.sampleRate(), c.rate);
    EXPECT_NEAR(fx.sweepMin(), c.minHz / (c.rate / 2.0), 1e-7);
    EXPECT_NEAR(fx.sweepMax(), c.maxHz / (c.rate / 2.0), 1e-7);
    EXPECT_NEAR(fx.increment(), 0.5 / c.rate * 6.283180236816406, 1e-15);
}

TEST_P(PhaserSetup, CoefficientSweepsBetweenTheEdgeFrequencies) {
    const PhaserSetupCase c = GetParam();
    PhaserChannel fx;
    fx.setup(c.rate, c.minHz, c.maxHz);
    fx.setRate(1.0);  // one LFO cycle per second
    const double dmin = c.minHz / (c.rate / 2.0);
    const double dmax = c.maxHz / (c.rate / 2.0);
    float lowest = 2.0f, highest = -2.0f;
    float sample = 0.0f;
    for (int n = 0; n < static_cast<int>(c.rate) + 10; ++n) {
        fx.process(&sample, 1);
        lowest = std::min(lowest, fx.coefficient());
        highest = std::max(highest, fx.coefficient());
    }
    EXPECT_NEAR(lowest, (1.0 - dmax) / (1.0 + dmax), 1e-5);
    EXPECT_NEAR(highest, (1.0 - dmin) / (1.0 + dmin), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(LeftAndRight, PhaserSetup,
                         ::testing::Values(PhaserSetupCase{44100, 440, 4000}, PhaserSetupCase{44100, 420, 2000},
                                           PhaserSetupCase{48000, 440, 4000}, PhaserSetupCase{48000, 420, 2000},
                                           PhaserSetupCase{96000, 440, 4000}, PhaserSetupCase{96000, 420, 2000}));

TEST(PhaserChannel, ParameterConversions) {
    PhaserChannel fx;
    fx.setup(48000, 440, 4000);
    for (double v : {0.0, 0.25, 0.7, 1.0}) {
        fx.setRate(v);
        fx.setFeedback(v);
        fx.setDepth(v);
        EXPECT_NEAR(fx.increment(), v / 48000.0 * 6.283180236816406, 1e-15) << v;
        EXPECT_NEAR(fx.feedback(), v * 0.94, 1e-7) << v;
        EXPECT_NEAR(fx.depth(), v, 1e-7) << v;
    }
}

// A phaser rate stored before prepare (from a saved state or the host) must survive the
// sample-rate set-up: the increment is recomputed from that rate, not reset to 0.5 Hz.
TEST(PhaserChannel, RateSetBeforeSetupSurvivesIt) {
    struct Step {
        double rate;
        double hz;
    };
    PhaserChannel fx;
    fx.setRate(0.8);
    for (const Step& s : {Step{48000, 0.8}, Step{96000, 0.8}, Step{44100, 0.8}}) {
        fx.setup(s.rate, 420, 2000);
        EXPECT_DOUBLE_EQ(fx.lfoRateHz(), s.hz);
        EXPECT_NEAR(fx.increment(), s.hz / s.rate * 6.283180236816406, 1e-15);
    }
    // And the LFO really runs at that rate after the set-up.
    fx.setup(48000, 440, 4000);
    const double before = fx.phase();
    std::vector<float> buffer(6000, 0.0f);
    fx.process(buffer.data(), 6000);
    EXPECT_NEAR(fx.phase() - before, 6000 * 0.8 / 48000.0 * 6.283180236816406, 1e-9);

    // Without any setRate the default 0.5 Hz applies.
    PhaserChannel fresh;
    fresh.setup(96000, 440, 4000);
    EXPECT_NEAR(fresh.increment(), 0.5 / 96000.0 * 6.283180236816406, 1e-15);
}

TEST(PhaserChannel, DepthZeroOutputsFourFifthsOfTheInput) {
    PhaserChannel fx;
    fx.setup(44100, 440, 4000);
    fx.setDepth(0.0);
    fx.setFeedback(1.0);
    const std::vector<float> in = uniformNoise(5000, 1.0f, 4);
    std::vector<float> buffer = in;
    fx.process(buffer.data(), 5000);
    for (int k = 0; k < 5000; ++k)
        ASSERT_EQ(buffer[k], in[k] * 0.8f) << k;
}

TEST(PhaserChannel, ChainWithoutFeedbackIsAnAllpass) {
    // Rate 0 freezes the sweep; the six stages then form a fixed allpass whose impulse
    // response carries exactly the energy of the impulse. With depth 1 the output is
    // 0.8 (chain + input), so chain = output / 0.8 - input.
    for (double rate : {44100.0, 96000.0}) {
        PhaserChannel fx;
        fx.setup(rate, 440, 4000);
        fx.setRate(0.0);
        fx.setFeedback(0.0);
        fx.setDepth(1.0);
        std::vector<float> buffer(40000, 0.0f);
        buffer[0] = 1.0f;
        fx.process(buffer.data(), 40000);
        double energy = 0.0;
        for (int n = 0; n < 40000; ++n) {
            const double chain = buffer[n] / 0.8 - (n == 0 ? 1.0 : 0.0);
            energy += chain * chain;
        }
        EXPECT_NEAR(energy, 1.0, 1e-4) << rate;
    }
}

// Silence into resting stages is not computed sample by sample, but the LFO keeps
// running through it exactly as the per-sample rule moves it (phase += increment, less
// 6.28318 from 6.28318 on), so a burst after the silence meets the sweep where it would
// have been.
TEST(PhaserChannel, SilenceKeepsTheSweepRunning) {
    PhaserChannel fx;
    fx.setup(44100, 440, 4000);
    fx.setRate(0.7);
    std::vector<float> silence(44100 * 3, 0.0f);
    fx.process(silence.data(), static_cast<int>(silence.size()));
    for (float v : silence)
        ASSERT_EQ(v, 0.0f);
    double phase = 0.0;
    double lastPhase = 0.0;
    const double increment = 0.7 / 44100.0 * 6.283180236816406;
    for (size_t n = 0; n < silence.size(); ++n) {
        lastPhase = phase;
        phase += increment;
        if (phase >= 6.28318)
            phase -= 6.28318;
    }
    EXPECT_EQ(fx.phase(), phase);
    const float d = 440.0f / 22050.0f +
                    (4000.0f / 22050.0f - 440.0f / 22050.0f) * (std::sin(static_cast<float>(lastPhase)) + 1.0f) * 0.5f;
    EXPECT_NEAR(fx.coefficient(), (1.0f - d) / (1.0f + d), 1e-6);
}

// The slot effect sends the left channel through a phaser sweeping 440..4000 Hz and the
// right one through a phaser sweeping 420..2000 Hz, both with the slot's rate, feedback
// and depth; prepare keeps those values.
TEST(PhaserEffect, EachChannelSweepsItsOwnRange) {
    PhaserEffect fx;
    setAll(fx, {0.9, 0.6, 0.8});
    fx.prepare(48000, 256);
    PhaserChannel left, right, leftOnRightRange;
    left.setup(48000, 440, 4000);
    right.setup(48000, 420, 2000);
    leftOnRightRange.setup(48000, 420, 2000);
    for (PhaserChannel* channel : {&left, &right, &leftOnRightRange}) {
        channel->setRate(0.9);
        channel->setFeedback(0.6);
        channel->setDepth(0.8);
    }
    UniformNoise noise(14);
    std::vector<float> l(30000), r(30000);
    fillStereo(noise, l, r);
    std::vector<float> expectedL = l, expectedR = r, swappedL = l;
    left.process(expectedL.data(), 30000);
    right.process(expectedR.data(), 30000);
    leftOnRightRange.process(swappedL.data(), 30000);
    test::processSignal(fx, l, r, {}, 256);
    EXPECT_EQ(l, expectedL);
    EXPECT_EQ(r, expectedR);
    EXPECT_NE(l, swappedL);  // the two ranges really sound different
}

// ================================================================== FLANGER

struct FlangerParams {
    double mix, delay, rate, depth, feedback;
};

class FlangerTargets : public ::testing::TestWithParam<FlangerParams> {};

TEST_P(FlangerTargets, UpdateMapsRawValuesToTargets) {
    const FlangerParams p = GetParam();
    for (double sampleRate : {44100.0, 48000.0, 96000.0}) {
        FlangerEffect fx;
        fx.prepare(sampleRate, 256);
        setAll(fx, {p.mix, p.delay, p.rate, p.depth, p.feedback});
        const double b = p.delay * 0.725 + 0.275;
        const double c = std::pow(10.0, p.rate * 3.0 - 2.0);
        const double d = b * 2000.0 * b;
        const double increment = p.rate < 0.01 ? 0.0 : 2.0 * c / sampleRate;
        EXPECT_NEAR(fx.incrementTarget(), increment, 1e-5 * increment + 1e-12);
        EXPECT_NEAR(fx.baseTarget(), d - d * p.depth, 2e-3);
        EXPECT_NEAR(fx.sweepTarget(), d * p.depth, 2e-3);
        EXPECT_NEAR(fx.wetTarget(), p.mix * 0.82, 1e-6);
        EXPECT_NEAR(fx.dryTarget(), 1.0 - p.mix, 1e-6);
        EXPECT_NEAR(fx.feedbackTarget(), ((1.0 - p.feedback) * 0.5) * 1.9 - 0.95, 1e-6);
        EXPECT_LE(fx.baseTarget() + fx.sweepTarget(), 2000.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, FlangerTargets,
                         ::testing::Values(FlangerParams{0.47, 0.1, 0.2, 1.0, 0.9},
                                           FlangerParams{0.0, 0.0, 0.0, 0.0, 0.0},
                                           FlangerParams{1.0, 1.0, 1.0, 1.0, 1.0},
                                           FlangerParams{0.5, 0.5, 0.005, 0.3, 0.75},
                                           FlangerParams{0.2, 0.8, 0.66, 0.9, 0.1}));

TEST(FlangerEffect, MixZeroIsTheIdentityOnceSmoothed) {
    FlangerEffect fx;
    fx.prepare(48000, 256);
    setAll(fx, {0.0, 0.7, 0.6, 1.0, 1.0});
    std::vector<float> settleL(20000, 0.3f), settleR(20000, -0.3f);
    processInPlace(fx, settleL, settleR);
    UniformNoise noise(6);
    std::vector<float> l(4096), r(4096);
    fillStereo(noise, l, r);
    const std::vector<float> inL = l, inR = r;
    processInPlace(fx, l, r);
    EXPECT_EQ(l, inL);
    EXPECT_EQ(r, inR);
}

TEST(FlangerEffect, FeedbackTargetEnds) {
    FlangerEffect fx;
    fx.setParameter(FlangerEffect::kFeedback, 0.0);
    EXPECT_NEAR(fx.feedbackTarget(), 0.0f, 1e-7);
    fx.setParameter(FlangerEffect::kFeedback, 1.0);
    EXPECT_NEAR(fx.feedbackTarget(), -0.95f, 1e-7);
}

TEST(FlangerEffect, PrepareRestartsTheSmoothersAndKeepsTheParameters) {
    FlangerEffect fx;
    setAll(fx, {0.9, 0.9, 0.9, 0.1, 0.1});
    fx.prepare(48000, 256);
    EXPECT_EQ(fx.sampleRate(), 48000.0);
    EXPECT_NEAR(fx.smootherCoefficient(), std::exp(-kTwoPi / (48000 * 0.04)), 1e-6);
    EXPECT_NEAR(fx.wetTarget(), 0.9 * 0.82, 1e-6);
    EXPECT_NEAR(fx.feedbackTarget(), (1.0 - 0.1) * 0.5 * 1.9 - 0.95, 1e-6);
    EXPECT_EQ(fx.drySmoothed(), 0.0f);
    EXPECT_EQ(fx.phase(), 0.0f);

    // Smoothers approach their targets along state = target (1 - a^n).
    const double a = std::exp(-kTwoPi / (48000 * 0.04));
    std::vector<float> l(300, 0.0f), r(300, 0.0f);
    processInPlace(fx, l, r);
    const double reach = 1.0 - std::pow(a, 300);
    EXPECT_NEAR(fx.drySmoothed(), fx.dryTarget() * reach, 1e-5);
    EXPECT_NEAR(fx.wetSmoothed(), fx.wetTarget() * reach, 1e-5);
    EXPECT_NEAR(fx.sweepSmoothed(), fx.sweepTarget() * reach, 1e-2);
    EXPECT_NEAR(fx.feedbackSmoothed(), fx.feedbackTarget() * reach, 1e-5);
}

struct FlangerTapCase {
    double rate;
    double delay;
    double depth;
};

class FlangerTap : public ::testing::TestWithParam<FlangerTapCase> {};

// Rate below 0.01 parks the sweep at phase 0, where the delay is base + sweep = D =
// 2000 b^2. An impulse comes back inverted after D samples, split between floor(D) and
// floor(D) + 1; with feedback it returns again after 2D, inverted once more by the
// negative feedback.
TEST_P(FlangerTap, ParkedSweepDelaysByTheFullDepth) {
    const FlangerTapCase tc = GetParam();
    FlangerEffect fx;
    fx.prepare(tc.rate, 256);
    setAll(fx, {1.0, tc.delay, 0.0, tc.depth, 1.0});
    EXPECT_EQ(fx.incrementTarget(), 0.0f);
    std::vector<float> settleL(30000, 0.0f), settleR(30000, 0.0f);
    processInPlace(fx, settleL, settleR);
    EXPECT_EQ(fx.phase(), 0.0f);

    const double b = tc.delay * 0.725 + 0.275;
    const double full = b * 2000.0 * b;
    // The smoothers have settled on their targets (to float precision).
    ASSERT_NEAR(fx.baseSmoothed() + fx.sweepSmoothed(), full, 1e-4 * full);
    const float d = fx.sweepSmoothed() + fx.baseSmoothed();
    const int whole = static_cast<int>(d);
    const float frac = d - static_cast<float>(whole);
    const int count = 2 * whole + 8;
    std::vector<float> l(count, 0.0f), r(count, 0.0f);
    r[0] = 1.0f;
    processInPlace(fx, l, r);
    const float wet = fx.wetSmoothed();
    EXPECT_NEAR(wet, 0.82f, 1e-5);
    for (int n = 1; n < whole; ++n)
        ASSERT_NEAR(r[n], 0.0f, 1e-6) << n;
    EXPECT_NEAR(r[whole], -wet * (1.0f - frac), 1e-5);
    EXPECT_NEAR(r[whole + 1], -wet * frac, 1e-5);
    double second = 0.0;
    for (int n = whole + 2; n < count; ++n)
        second += r[n];
    EXPECT_NEAR(second, -wet * -0.95f, 5e-3);  // feedback -0.95: the echo flips back
    for (float v : l)
        ASSERT_EQ(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlangerTap,
                         ::testing::Values(FlangerTapCase{44100, 0.5, 1.0}, FlangerTapCase{44100, 0.1, 0.4},
                                           FlangerTapCase{48000, 1.0, 0.0}, FlangerTapCase{96000, 0.0, 1.0}));

TEST(FlangerEffect, PhaseRunsThroughMinusOneToOne) {
    // With a running LFO the phase moves by the increment each sample and wraps from
    // 1 to -1, never leaving that range.
    FlangerEffect fx;
    fx.prepare(44100, 256);
    setAll(fx, {0.5, 0.5, 1.0, 1.0, 0.5});
    float lowest = 2.0f, highest = -2.0f;
    for (int n = 0; n < 50000; n += 100) {
        std::vector<float> a(100, 0.0f), b(100, 0.0f);
        processInPlace(fx, a, b);
        lowest = std::min(lowest, fx.phase());
        highest = std::max(highest, fx.phase());
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

// ================================================================== robustness

enum class Kind { Chorus, Phaser, Flanger };

// The three effects behind the slot interface, for the sweeps and soaks. Their first
// parameters line up: five raw values for the chorus (mix, delay, rate, depth, spread)
// and the flanger (mix, delay, rate, depth, feedback), three for the phaser (rate,
// feedback, depth).
struct Strip {
    std::unique_ptr<Effect> fx;
    int parameterCount;
    int rateIndex;      // which raw value is the LFO rate
    int feedbackIndex;  // which raw value is the feedback (-1: none)

    void prepare(int rate) { fx->prepare(rate, 256); }
    void set(const double* v) {
        for (int i = 0; i < parameterCount; ++i)
            fx->setParameter(i, v[i]);
    }
    void process(std::vector<float>& l, std::vector<float>& r) { test::processSignal(*fx, l, r); }
};

Strip makeStrip(Kind kind) {
    switch (kind) {
        case Kind::Chorus:
            return {std::make_unique<ChorusEffect>(), ChorusEffect::kParameterCount, ChorusEffect::kRate, -1};
        case Kind::Phaser:
            return {std::make_unique<PhaserEffect>(), PhaserEffect::kParameterCount, PhaserEffect::kRate,
                    PhaserEffect::kFeedback};
        case Kind::Flanger:
            break;
    }
    return {std::make_unique<FlangerEffect>(), FlangerEffect::kParameterCount, FlangerEffect::kRate,
            FlangerEffect::kFeedback};
}

const char* kindName(Kind kind) {
    return kind == Kind::Chorus ? "chorus" : kind == Kind::Phaser ? "phaser" : "flanger";
}

struct SweepCase {
    Kind kind;
    int rate;
};

class ModulationSweep : public ::testing::TestWithParam<SweepCase> {};

// Every corner of the five raw values plus random points: a noise burst, then 5 s of
// silence. Nothing may become NaN, Inf or denormal and the output stays bounded. The
// chorus has fallen to exact silence by then, and so have the phaser and the flanger
// with moderate feedback (at full feedback a parked flanger rings for over a minute).
TEST_P(ModulationSweep, NoNanInfOrDenormalAndSilenceReturns) {
    const SweepCase sc = GetParam();
    Strip strip = makeStrip(sc.kind);
    strip.prepare(sc.rate);
    std::mt19937 rng(static_cast<unsigned>(sc.rate) + static_cast<unsigned>(sc.kind));
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int block = 256;
    std::vector<float> l(block), r(block);
    for (int combo = 0; combo < 32 + 12; ++combo) {
        double v[5];
        for (int p = 0; p < 5; ++p)
            v[p] = combo < 32 ? ((combo >> p) & 1) : unit(rng);
        strip.set(v);
        const bool tailEnds =
            strip.feedbackIndex < 0 || v[strip.feedbackIndex] <= (sc.kind == Kind::Phaser ? 0.5 : 0.3);
        const int loudBlocks = sc.rate / 10 / block;
        const int blocks = loudBlocks + sc.rate * 5 / block;
        for (int b = 0; b < blocks; ++b) {
            for (int k = 0; k < block; ++k) {
                l[k] = b < loudBlocks ? dist(rng) : 0.0f;
                r[k] = b < loudBlocks ? dist(rng) : 0.0f;
            }
            strip.process(l, r);
            for (int k = 0; k < block; ++k) {
                ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k]))
                    << kindName(sc.kind) << " combo " << combo << " block " << b;
                ASSERT_LT(std::fabs(l[k]) + std::fabs(r[k]), 100.0f);
                ASSERT_FALSE(isSubnormal(l[k]) || isSubnormal(r[k]))
                    << kindName(sc.kind) << " combo " << combo << " block " << b;
            }
        }
        if (!tailEnds)
            continue;
        for (int k = 0; k < block; ++k) {
            ASSERT_EQ(l[k], 0.0f) << kindName(sc.kind) << " combo " << combo;
            ASSERT_EQ(r[k], 0.0f) << kindName(sc.kind) << " combo " << combo;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EffectsAndRates, ModulationSweep,
                         ::testing::Values(SweepCase{Kind::Chorus, 44100}, SweepCase{Kind::Chorus, 48000},
                                           SweepCase{Kind::Chorus, 96000}, SweepCase{Kind::Phaser, 44100},
                                           SweepCase{Kind::Phaser, 48000}, SweepCase{Kind::Phaser, 96000},
                                           SweepCase{Kind::Flanger, 44100}, SweepCase{Kind::Flanger, 48000},
                                           SweepCase{Kind::Flanger, 96000}),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             return std::string(kindName(info.param.kind)) + "_" + std::to_string(info.param.rate);
                         });

class ModulationSoak : public ::testing::TestWithParam<Kind> {};

// 60 s of full-scale noise with every value at its maximum (the strongest feedback):
// 30 s with the LFO at full rate, 30 s with it stopped (a fixed, most resonant
// setting). The output stays finite and bounded throughout.
TEST_P(ModulationSoak, SixtySecondsAtMaximumStayBounded) {
    const Kind kind = GetParam();
    Strip strip = makeStrip(kind);
    strip.prepare(44100);
    double values[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
    strip.set(values);
    UniformNoise noise(21);
    const int block = 256;
    std::vector<float> l(block), r(block);
    float peak = 0.0f;
    for (int b = 0; b < 60 * 44100 / block; ++b) {
        if (b == 30 * 44100 / block) {
            values[strip.rateIndex] = 0.0;
            strip.set(values);
        }
        fillStereo(noise, l, r);
        strip.process(l, r);
        for (int k = 0; k < block; ++k) {
            ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << kindName(kind);
            peak = std::max(peak, std::max(std::fabs(l[k]), std::fabs(r[k])));
        }
    }
    EXPECT_LT(peak, 40.0f) << kindName(kind);
}

INSTANTIATE_TEST_SUITE_P(Effects, ModulationSoak, ::testing::Values(Kind::Chorus, Kind::Phaser, Kind::Flanger),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(kindName(info.param)); });

TEST(ModulationRobustness, FlangerTailAtFullFeedbackEndsWithoutDenormals) {
    FlangerEffect fx;
    fx.prepare(44100, 256);
    setAll(fx, {1.0, 1.0, 0.5, 1.0, 1.0});
    UniformNoise noise(8);
    std::vector<float> l(4410), r(4410);
    fillStereo(noise, l, r);
    processInPlace(fx, l, r);
    // -0.95 per 2000-sample trip: about 80 s until the flush ends the tail.
    const int block = 512;
    std::vector<float> a(block), b(block);
    for (int n = 0; n < 100 * 44100 / block; ++n) {
        std::fill(a.begin(), a.end(), 0.0f);
        std::fill(b.begin(), b.end(), 0.0f);
        processInPlace(fx, a, b);
        ASSERT_TRUE(test::noSubnormals(a, b)) << n;
    }
    for (int k = 0; k < block; ++k)
        ASSERT_EQ(a[k], 0.0f);
}

}  // namespace
}  // namespace skinthunder
