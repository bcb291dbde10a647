#include "engine/effects/FilterEffect.h"

#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace skinthunder {
namespace {

using test::fillStereo;
using test::Noise;

constexpr double kPi = 3.14159265358979323846;
// How far short of its target a settled single-precision smoother may stay.
constexpr double kSmootherStall = 3e-5;

struct FilterParams {
    double type = 0.0;
    double cutoff = 1.0;
    double resonance = 0.0;
    double envelope = 0.0;
};

// Hands the effect its four parameter values as the engine does.
void setParameters(FilterEffect& fx, const FilterParams& p) {
    fx.setParameter(FilterEffect::kType, p.type);
    fx.setParameter(FilterEffect::kCutoff, p.cutoff);
    fx.setParameter(FilterEffect::kResonance, p.resonance);
    fx.setParameter(FilterEffect::kEnvelope, p.envelope);
}

// Runs the effect over whole buffers in blocks of 256, as the engine does.
void run(FilterEffect& fx, std::vector<float>& left, std::vector<float>& right, const FilterParams& p,
         bool idle = false, int channels = 2) {
    setParameters(fx, p);
    test::SlotContext context;
    context.stripIdle = idle;
    context.channels = channels;
    test::processSignal(fx, left, right, context, 256);
}

// The ladder compensation c for a cutoff in Hz (same polynomial as the ladder's).
double compensation(double rate, double hz) {
    const double w = std::fmin(hz, 0.425 * rate) * 2.0 * kPi / (4.0 * rate);
    return 1.006 + 0.0536 * w - 0.095 * w * w - 0.05 * w * w * w * w;
}

// DC gain of the ladder low-pass: input gain 2, stages at unity, feedback k c on
// (y - 0.5 x): y = 2 (1 + 0.5 k c) / (1 + k c).
double ladderDcGain(double k, double c) {
    return 2.0 * (1.0 + 0.5 * k * c) / (1.0 + k * c);
}

class FilterRates : public ::testing::TestWithParam<double> {};

TEST_P(FilterRates, PrepareDerivesEveryRateDependentValue) {
    const double rate = GetParam();
    FilterEffect fx;
    fx.prepare(rate, 256);
    EXPECT_DOUBLE_EQ(fx.attackFactor(), std::pow(0.01, 1.0 / (0.010 * std::trunc(rate))));
    EXPECT_DOUBLE_EQ(fx.releaseFactor(), std::pow(0.01, 1.0 / (0.250 * std::trunc(rate))));
    EXPECT_NEAR(fx.cutoffSmoother(), std::exp(-2.0 * kPi / (0.06 * rate)), 1e-6);
    EXPECT_NEAR(fx.resonanceSmoother(), std::exp(-2.0 * kPi / (0.02 * rate)), 1e-6);
    EXPECT_EQ(fx.cutoffState(), 0.0f);
    EXPECT_EQ(fx.resonanceState(), 0.0f);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(fx.ladder(c).sampleRate(), static_cast<float>(rate));
        EXPECT_EQ(fx.ladder(c).inputGainValue(), 2.0f);
    }
}

// With filtercutoff 1, filterres 0 and filterenv 0 the low-pass settles on
// 2 x (1 + 0.5 k c) / (1 + k c) for a small DC input x (the clipper is then linear),
// with k = 0.36 and the ladder at 0.7744 x rate / 2 + 5 Hz.
TEST_P(FilterRates, LowPassDcGainMatchesTheLadderLoop) {
    const double rate = GetParam();
    FilterEffect fx;
    fx.prepare(rate, 256);
    std::vector<float> left(static_cast<size_t>(rate), 0.001f);
    std::vector<float> right(left.size(), -0.002f);
    run(fx, left, right, FilterParams{0.0, 1.0, 0.0, 0.0});
    const double hz = 0.7744 * rate * 0.5 + 5.0;
    const double gain = ladderDcGain(0.36, compensation(rate, hz));
    // Single-precision smoothers stall a few ulps short of their target:
    // (1 - a) (target - state) drops below half an ulp about 1.3e-5 before it.
    EXPECT_NEAR(fx.cutoffState(), 0.7744, kSmootherStall);
    EXPECT_NEAR(fx.ladder(0).cutoff(), hz, kSmootherStall * rate * 0.5);
    EXPECT_LT(fx.ladder(0).cutoff(), 0.425 * rate);
    EXPECT_NEAR(left.back(), 0.001 * gain, 1e-4 * 0.001);
    EXPECT_NEAR(right.back(), -0.002 * gain, 1e-4 * 0.002);
}

// The high-pass removes DC and passes Nyquist at unity; the band-pass removes DC.
TEST_P(FilterRates, HighPassAndBandPassRejectDcAndHighPassPassesNyquist) {
    const double rate = GetParam();
    const size_t n = static_cast<size_t>(rate);
    for (const double type : {0.5, 1.0}) {
        FilterEffect fx;
        fx.prepare(rate, 256);
        std::vector<float> left(n, 0.1f);
        std::vector<float> right(n, 0.1f);
        run(fx, left, right, FilterParams{type, 0.5, 0.5, 0.0});
        EXPECT_NEAR(left.back(), 0.0, 1e-5) << type;
        EXPECT_NEAR(right.back(), 0.0, 1e-5) << type;
    }
    FilterEffect fx;
    fx.prepare(rate, 256);
    std::vector<float> left(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = (i % 2 == 0) ? 0.05f : -0.05f;
    std::vector<float> right = left;
    const std::vector<float> input = left;
    run(fx, left, right, FilterParams{0.5, 0.3, 1.0, 0.0});
    for (size_t i = n - 100; i < n; ++i) {
        ASSERT_NEAR(left[i], input[i], 1e-5);
        ASSERT_NEAR(right[i], input[i], 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleRates, FilterRates, ::testing::Values(44100.0, 48000.0, 96000.0));

struct SmoothingCase {
    FilterParams params;
    float input;        // DC on both channels
    float cutoffState;  // expected settled squared cutoff
    float ladderHz;     // expected ladder cutoff (0 for the high-pass type)
    float ladderK;
};

class FilterSmoothing : public ::testing::TestWithParam<SmoothingCase> {};

// The settled cutoff is clamp(level x 0.6 x env + 0.88 x cutoff, 0.1, 1)^2; the ladder
// runs at m x rate / 2 + 5 Hz (m = 0.9 x that for the band-pass) with
// k = clamp(res, 0.1, 1) x 0.9 x 4.
TEST_P(FilterSmoothing, SettlesOnTheSquaredClampedTarget) {
    const SmoothingCase c = GetParam();
    FilterEffect fx;
    fx.prepare(44100.0, 256);
    std::vector<float> left(44100, c.input);
    std::vector<float> right(44100, c.input);
    run(fx, left, right, c.params);
    EXPECT_NEAR(fx.cutoffState(), c.cutoffState, kSmootherStall);
    if (c.ladderHz > 0.0f) {
        EXPECT_NEAR(fx.ladder(0).cutoff(), c.ladderHz, kSmootherStall * 22050.0);
        EXPECT_NEAR(fx.ladder(1).cutoff(), c.ladderHz, kSmootherStall * 22050.0);
        EXPECT_NEAR(fx.ladder(0).resonance(), c.ladderK, kSmootherStall * 4.0);
        EXPECT_EQ(fx.ladder(0).tapMode(), static_cast<int>(std::round(2.0 * c.params.type)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FilterSmoothing,
    ::testing::Values(SmoothingCase{{0.0, 1.0, 0.0, 0.0}, 0.0f, 0.7744f, 0.7744f * 22050.0f + 5.0f, 0.36f},
                      SmoothingCase{{0.0, 0.0, 1.0, 0.0}, 0.0f, 0.01f, 0.01f * 22050.0f + 5.0f, 3.6f},
                      SmoothingCase{{0.0, 0.0, 0.5, 1.0}, 1.0f, 0.36f, 0.36f * 22050.0f + 5.0f, 1.8f},
                      SmoothingCase{{0.0, 1.0, 0.05, 1.0}, 1.0f, 1.0f, 22055.0f, 0.36f},
                      SmoothingCase{{1.0, 0.5, 0.3, 0.0}, 0.0f, 0.1936f, 0.9f * 0.1936f * 22050.0f + 5.0f, 1.08f},
                      SmoothingCase{{0.5, 0.5, 0.3, 0.5}, 0.5f, 0.3481f, 0.0f, 0.0f}));  // (0.15 + 0.44)^2

TEST(FilterEffect, EnvelopeFollowsTheLeftChannelWithTenAndTwoHundredFiftyMs) {
    FilterEffect fx;
    fx.prepare(44100.0, 256);
    const double attack = fx.attackFactor();
    const double release = fx.releaseFactor();
    std::vector<float> left(441, -0.5f);
    std::vector<float> right(441, 0.9f);  // the right channel does not drive the envelope
    run(fx, left, right, FilterParams{});
    EXPECT_NEAR(fx.envelopeLevel(), 0.5 * (1.0 - std::pow(attack, 441)), 1e-12);
    EXPECT_NEAR(fx.envelopeLevel(), 0.495, 1e-9);  // 99 % after 10 ms
    const double peak = fx.envelopeLevel();

    std::vector<float> silenceL(11025, 0.0f);
    std::vector<float> silenceR(11025, 0.0f);
    run(fx, silenceL, silenceR, FilterParams{});
    EXPECT_NEAR(fx.envelopeLevel(), peak * std::pow(release, 11025), 1e-12);
    EXPECT_NEAR(fx.envelopeLevel(), peak * 0.01, 1e-9);  // 1 % after 250 ms
}

struct TypeChangeCase {
    double from;
    double to;
    bool changed;
};

class FilterTypeChange : public ::testing::TestWithParam<TypeChangeCase> {};

TEST_P(FilterTypeChange, ReportsAChangeOfTheRoundedType) {
    const TypeChangeCase c = GetParam();
    FilterEffect fx;
    fx.setParameter(FilterEffect::kType, c.from);
    EXPECT_EQ(fx.setParameter(FilterEffect::kType, c.to), c.changed) << c.from << " -> " << c.to;
}

INSTANTIATE_TEST_SUITE_P(Values, FilterTypeChange,
                         ::testing::Values(TypeChangeCase{0.1, 0.2, false}, TypeChangeCase{0.2, 0.3, true},
                                           TypeChangeCase{0.24, 0.25, true},  // 0.5 rounds away from 0
                                           TypeChangeCase{0.3, 0.74, false}, TypeChangeCase{0.74, 0.75, true},
                                           TypeChangeCase{1.0, 0.8, false}, TypeChangeCase{1.0, 0.0, true},
                                           TypeChangeCase{0.0, 0.0, false}));

// Switching to a ladder type runs exactly 1024 samples of silence through both
// ladders with their present mode and coefficients.
TEST(FilterEffect, ChangeToALadderTypeFlushesWithTenTwentyFourSilentSamples) {
    FilterEffect fx;
    fx.prepare(44100.0, 256);
    Noise noise(9);
    std::vector<float> left(4410);
    std::vector<float> right(4410);
    fillStereo(noise, left, right);
    run(fx, left, right, FilterParams{1.0, 0.2, 1.0, 0.5});
    LadderFilter expected[2] = {fx.ladder(0), fx.ladder(1)};
    for (int i = 0; i < 1024; ++i) {
        expected[0].process(0.0f);
        expected[1].process(0.0f);
    }
    ASSERT_TRUE(fx.setParameter(FilterEffect::kType, 0.0));
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s <= 5; ++s)
            EXPECT_EQ(fx.ladder(c).state(s), expected[c].state(s)) << c << " " << s;
}

TEST(FilterEffect, ChangeToHighPassZeroesTheFourPoleFilters) {
    FilterEffect fx;
    fx.prepare(48000.0, 256);
    std::vector<float> left(2000, 0.4f);
    std::vector<float> right(2000, -0.4f);
    run(fx, left, right, FilterParams{0.5, 0.4, 0.9, 0.0});
    // Away to the low-pass, which leaves the four-pole filters as they are, and back.
    ASSERT_TRUE(fx.setParameter(FilterEffect::kType, 0.0));
    ASSERT_NE(fx.fourPole(0).state(4), 0.0f);
    ASSERT_TRUE(fx.setParameter(FilterEffect::kType, 0.5));
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s <= 4; ++s)
            EXPECT_EQ(fx.fourPole(c).state(s), 0.0f);
        EXPECT_EQ(fx.fourPole(c).feedback(), 0.0f);
    }
}

TEST(FilterEffect, MonoRunsOnlyTheLeftFiltersAndCopiesTheResult) {
    for (const double type : {0.0, 0.5, 1.0}) {
        FilterEffect stereo;
        FilterEffect mono;
        Noise noise(4);
        std::vector<float> leftA(3000);
        for (float& v : leftA)
            v = noise.next();
        std::vector<float> rightA(3000);
        for (float& v : rightA)
            v = noise.next();
        std::vector<float> leftB = leftA;
        std::vector<float> rightB(3000, 123.0f);
        const FilterParams p{type, 0.6, 0.7, 0.3};
        run(stereo, leftA, rightA, p, false, 2);
        run(mono, leftB, rightB, p, false, 1);
        EXPECT_EQ(leftA, leftB) << type;
        EXPECT_EQ(rightB, leftB) << type;
        for (int s = 0; s <= 4; ++s) {
            EXPECT_EQ(mono.ladder(1).state(s), 0.0f);
            EXPECT_EQ(mono.fourPole(1).state(s), 0.0f);
        }

        // The right buffer may be the left buffer itself in mono.
        FilterEffect shared;
        std::vector<float> one(3000);
        Noise again(4);
        for (float& v : one)
            v = again.next();
        setParameters(shared, p);
        test::SlotContext monoBus;
        monoBus.channels = 1;
        test::processSignal(shared, one, one, monoBus, 256);
        EXPECT_EQ(one, leftB) << type;
    }
}

// An idle or muted strip gets 1e-6 added to its input; a playing silent strip does not.
TEST(FilterEffect, IdleStripsGetTheSmallOffset) {
    FilterEffect idle;
    FilterEffect playing;
    std::vector<float> leftA(44100, 0.0f);
    std::vector<float> rightA(44100, 0.0f);
    std::vector<float> leftB = leftA;
    std::vector<float> rightB = rightA;
    const FilterParams p{0.0, 1.0, 0.0, 0.0};
    run(idle, leftA, rightA, p, true);
    run(playing, leftB, rightB, p, false);
    const double gain = ladderDcGain(0.36, compensation(44100.0, 0.7744 * 22050.0 + 5.0));
    EXPECT_NEAR(leftA.back(), 1e-6 * gain, 1e-9);
    EXPECT_NEAR(rightA.back(), 1e-6 * gain, 1e-9);
    for (size_t i = 0; i < leftB.size(); ++i) {
        ASSERT_EQ(leftB[i], 0.0f);
        ASSERT_EQ(rightB[i], 0.0f);
    }
}

// Silence through the high-pass gives only the four-pole filter's dither.
TEST(FilterEffect, SilenceThroughTheHighPassGivesOnlyTheDither) {
    FilterEffect fx;
    std::vector<float> left(88200, 0.0f);
    std::vector<float> right(88200, 0.0f);
    run(fx, left, right, FilterParams{0.5, 0.0, 1.0, 1.0});
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_LT(std::fabs(left[i]), 1e-8f);
        ASSERT_LT(std::fabs(right[i]), 1e-8f);
    }
}

struct SweepCase {
    double rate;
    double type;
    double cutoff;
    double resonance;
    double envelope;
};

std::vector<SweepCase> sweepCases() {
    std::vector<SweepCase> cases;
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const double type : {0.0, 0.5, 1.0})
            for (const double cutoff : {0.0, 0.5, 1.0})
                for (const double resonance : {0.0, 0.5, 1.0})
                    for (const double envelope : {0.0, 1.0})
                        cases.push_back({rate, type, cutoff, resonance, envelope});
    return cases;
}

// Every parameter corner at three rates: loud noise, then silence with the resonance
// turned down (so its smoother decays towards 0). Nothing may be non-finite, huge or
// denormal, in the output or in the effect's state.
TEST(FilterEffect, ParameterSweepNeverGivesNanInfOrDenormals) {
    for (const SweepCase& c : sweepCases()) {
        FilterEffect fx;
        fx.prepare(c.rate, 256);
        const size_t loud = static_cast<size_t>(c.rate * 0.3);
        const size_t quiet = static_cast<size_t>(c.rate * 3.0);
        Noise noise(17);
        std::vector<float> left(loud);
        std::vector<float> right(loud);
        fillStereo(noise, left, right);
        run(fx, left, right, FilterParams{c.type, c.cutoff, c.resonance, c.envelope});
        std::vector<float> silenceL(quiet, 0.0f);
        std::vector<float> silenceR(quiet, 0.0f);
        run(fx, silenceL, silenceR, FilterParams{c.type, c.cutoff, 0.0, c.envelope});
        bool clean = true;
        double peak = 0.0;
        for (const std::vector<float>* buffer : {&left, &right, &silenceL, &silenceR}) {
            for (const float y : *buffer) {
                clean = clean && test::isFiniteAndNotSubnormal(y);
                peak = std::fmax(peak, std::fabs(y));
            }
        }
        const std::string label = "rate " + std::to_string(c.rate) + " type " + std::to_string(c.type) + " cutoff " +
                                  std::to_string(c.cutoff) + " res " + std::to_string(c.resonance) + " env " +
                                  std::to_string(c.envelope);
        EXPECT_TRUE(clean) << label;
        EXPECT_LT(peak, 20.0) << label;
        EXPECT_TRUE(fx.stateIsHealthy()) << label;
    }
}

// One minute of loud noise at full resonance with the cutoff swept, then a minute of
// silence: the output stays bounded and the envelope level ends at exactly 0 instead
// of creeping through the denormal range.
TEST(FilterEffect, MinuteLongSoakAtFullResonanceStaysBounded) {
    for (const double type : {0.0, 0.5, 1.0}) {
        FilterEffect fx;
        fx.prepare(44100.0, 256);
        Noise noise(23);
        std::vector<float> left(256);
        std::vector<float> right(256);
        double peak = 0.0;
        bool clean = true;
        const int blocks = 44100 * 60 / 256;
        for (int b = 0; b < 2 * blocks; ++b) {
            const bool loud = b < blocks;
            for (int i = 0; i < 256; ++i) {
                left[i] = loud ? noise.next() : 0.0f;
                right[i] = loud ? noise.next() : 0.0f;
            }
            const double cutoff = 0.5 + 0.5 * std::sin(b * 0.01);
            setParameters(fx, FilterParams{type, cutoff, 1.0, 1.0});
            test::processBlock(fx, left.data(), right.data(), 256);
            for (int i = 0; i < 256; ++i) {
                clean = clean && std::isfinite(left[i]) && std::isfinite(right[i]);
                peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
            }
        }
        EXPECT_TRUE(clean) << type;
        EXPECT_LT(peak, 20.0) << type;
        EXPECT_EQ(fx.envelopeLevel(), 0.0) << type;
        EXPECT_TRUE(fx.stateIsHealthy()) << type;
    }
}

struct BadSampleCase {
    double type;
    float bad;
};

class FilterBadSample : public ::testing::TestWithParam<BadSampleCase> {};

// A NaN or Inf in the input clears the affected filter and the envelope instead of
// silencing the strip: every output stays finite and the effect then behaves exactly
// like a fresh one.
TEST_P(FilterBadSample, RecoversCompletely) {
    const BadSampleCase c = GetParam();
    const FilterParams p{c.type, 0.7, 0.6, 0.5};
    FilterEffect fx;
    Noise noise(31);
    std::vector<float> left(2048);
    std::vector<float> right(2048);
    fillStereo(noise, left, right);
    left[300] = c.bad;
    right[900] = c.bad;
    run(fx, left, right, p);
    ASSERT_TRUE(test::allFinite(left, right));
    EXPECT_TRUE(std::isfinite(fx.envelopeLevel()));

    FilterEffect fresh;
    std::vector<float> dcL(88200, 0.01f);
    std::vector<float> dcR(88200, -0.01f);
    std::vector<float> freshL = dcL;
    std::vector<float> freshR = dcR;
    run(fx, dcL, dcR, p);
    run(fresh, freshL, freshR, p);
    EXPECT_NEAR(dcL.back(), freshL.back(), 1e-6);
    EXPECT_NEAR(dcR.back(), freshR.back(), 1e-6);
    EXPECT_TRUE(fx.stateIsHealthy());
}

INSTANTIATE_TEST_SUITE_P(TypesAndValues, FilterBadSample,
                         ::testing::Values(BadSampleCase{0.0, std::numeric_limits<float>::quiet_NaN()},
                                           BadSampleCase{0.0, std::numeric_limits<float>::infinity()},
                                           BadSampleCase{0.5, std::numeric_limits<float>::quiet_NaN()},
                                           BadSampleCase{0.5, -std::numeric_limits<float>::infinity()},
                                           BadSampleCase{1.0, std::numeric_limits<float>::quiet_NaN()},
                                           BadSampleCase{1.0, -std::numeric_limits<float>::infinity()}));

}  // namespace
}  // namespace skinthunder
