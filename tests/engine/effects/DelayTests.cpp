#include "engine/effects/DelayEffect.h"

#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder {
namespace {

using test::fillStereo;
using test::Noise;

struct Buffers {
    std::vector<float> left;
    std::vector<float> right;
    explicit Buffers(size_t n, float l = 0.0f, float r = 0.0f) : left(n, l), right(n, r) {}
};

// Processes whole buffers in place, in blocks of 256 as the engine does, at the tempo the
// delay already follows.
void run(DelayEffect& fx, Buffers& b, int channels = 2) {
    test::SlotContext context;
    context.channels = channels;
    context.tempo = fx.tempo();
    test::processSignal(fx, b.left, b.right, context, 256);
}

// Hands the delay an engine rate and a host tempo as the engine does: prepare, then a
// block at that tempo.
void follow(DelayEffect& fx, double rate, double bpm) {
    fx.prepare(rate, 256);
    float none = 0.0f;
    test::SlotContext context;
    context.tempo = bpm;
    test::processBlock(fx, &none, &none, 0, context);
}

void runSilence(DelayEffect& fx, size_t samples) {
    Buffers b(samples);
    run(fx, b);
}

std::unique_ptr<DelayEffect> makeDelay(double feedback, double tone, double mix, double volume) {
    auto fx = std::make_unique<DelayEffect>();
    fx->setParameter(DelayEffect::kFeedback, feedback);
    fx->setParameter(DelayEffect::kTone, tone);
    fx->setParameter(DelayEffect::kMix, mix);
    fx->setParameter(DelayEffect::kVolume, volume);
    return fx;
}

double dryGain(double mix) {
    return std::min(1.0, (1.0 - mix) * 2.0);
}
double wetGain(double mix) {
    return std::min(1.0, mix * 2.0);
}

// The first value the feedback path writes for an impulse of height a arriving at rest:
// the four-pole low-pass gives a p^4 (every stage starts at zero), then the DC blocker
// subtracts its three freshly updated states.
double firstEchoValue(double a, double tone) {
    const double l = std::min(1.0, tone * 1.95) * 0.75 + 0.25;
    const double c = std::max(0.01, l * l * l);
    const double p = c + 0.8 * c * (1.0 - c);
    const double e = a * p * p * p * p;
    const double d1 = 0.001 * e;
    const double d2 = 0.001 * (e - d1);
    const double d3 = 0.001 * (e - d1 - d2);
    return e - d1 - d2 - d3;
}

TEST(DelayEffect, ConstructionGivesHalfABeatAtOneTwentyBpmWithSyncOn) {
    DelayEffect fx;
    EXPECT_EQ(fx.delayLength(), 11025);
    EXPECT_DOUBLE_EQ(fx.storedDelayTime(), 0.5);
    EXPECT_TRUE(fx.syncOn());
    EXPECT_FALSE(fx.pingPongOn());
    EXPECT_EQ(fx.sampleRate(), 44100);
    EXPECT_DOUBLE_EQ(fx.tempo(), 120.0);
    EXPECT_DOUBLE_EQ(fx.samplesPerBeat(), 22050.0);
    EXPECT_EQ(fx.minimumPingPongPeriod(), 2205);
    EXPECT_EQ(fx.line(0).targetLength(), 11025);
    EXPECT_EQ(fx.line(1).targetLength(), 11025);
}

struct LengthCase {
    bool sync;
    double time;
    int rate;
    double bpm;
    int expectedLength;     // the effect's length
    int expectedTarget;     // the lines' target (capped at 131071)
    double expectedStored;  // stored time value
};

class DelayLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DelayLengths, FollowTheTimeCurveAndTheBeatTable) {
    const LengthCase c = GetParam();
    DelayEffect fx;
    follow(fx, c.rate, c.bpm);
    fx.setParameter(DelayEffect::kSync, c.sync ? 1.0 : 0.0);
    fx.setDelayTime(c.time);
    EXPECT_EQ(fx.delayLength(), c.expectedLength);
    EXPECT_EQ(fx.line(0).targetLength(), c.expectedTarget);
    EXPECT_EQ(fx.line(1).targetLength(), c.expectedTarget);
    EXPECT_DOUBLE_EQ(fx.storedDelayTime(), c.expectedStored);
}

// Sync off: trunc((4 beats - m) x t^3 + m) with m = trunc(rate x 0.0078).
int freeLength(int rate, double beat, double t) {
    const double m = std::trunc(rate * 0.0078);
    return static_cast<int>((beat * 4.0 - m) * t * t * t + m);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DelayLengths,
    ::testing::Values(
        // sync on, 120 BPM at 44100 Hz: one beat is 22050 samples
        LengthCase{true, 0.95, 44100, 120.0, 44100, 44100, 0.9},  // two beats
        LengthCase{true, 1.0, 44100, 120.0, 88200, 88200, 1.0},   // four beats
        LengthCase{true, 0.05, 44100, 120.0, 689, 689, 0.0},      // 1/32 beat
        LengthCase{true, 0.15, 44100, 120.0, 1378, 1378, 0.1},    // 1/16
        LengthCase{true, 0.25, 44100, 120.0, 2756, 2756, 0.2},    // 1/8
        LengthCase{true, 0.37, 44100, 120.0, 5512, 5512, 0.3},    // 1/4
        LengthCase{true, 0.45, 44100, 120.0, 7350, 7350, 0.4},    // 1/3
        LengthCase{true, 0.5, 44100, 120.0, 11025, 11025, 0.5},   // 1/2
        LengthCase{true, 0.65, 44100, 120.0, 14700, 14700, 0.6},  // 2/3
        LengthCase{true, 0.75, 44100, 120.0, 22050, 22050, 0.7},  // 1
        LengthCase{true, 0.85, 44100, 120.0, 29400, 29400, 0.8},  // 4/3
        // 1/32 beat at 300 BPM is 275 samples: raised to trunc(44100 x 0.0078) = 343
        LengthCase{true, 0.05, 44100, 300.0, 343, 343, 0.0},
        // four beats at 20 BPM and 48000 Hz are 576000 samples: the lines cap at 131071
        LengthCase{true, 1.0, 48000, 20.0, 576000, 131071, 1.0},
        // sync off
        LengthCase{false, 0.0, 44100, 120.0, 343, 343, 0.0}, LengthCase{false, 1.0, 44100, 120.0, 88200, 88200, 1.0},
        LengthCase{false, 0.5, 44100, 120.0, freeLength(44100, 22050.0, 0.5), freeLength(44100, 22050.0, 0.5), 0.5},
        LengthCase{false, 0.37, 48000, 100.0, freeLength(48000, 28800.0, 0.37), freeLength(48000, 28800.0, 0.37), 0.37},
        LengthCase{false, 0.0, 48000, 120.0, 374, 374, 0.0}, LengthCase{false, 0.0, 96000, 120.0, 748, 748, 0.0},
        LengthCase{false, 1.0, 48000, 20.0, 576000, 131071, 1.0}));

// The per-block tempo update: a new rate or tempo gives new samples per beat, then the
// stored time is applied again.
TEST(DelayEffect, TempoUpdateReappliesTheStoredTime) {
    DelayEffect fx;
    fx.setDelayTime(0.57);  // sync on: stored 0.5, half a beat
    follow(fx, 44100, 60.0);
    EXPECT_EQ(fx.delayLength(), 22050);
    follow(fx, 48000, 120.0);
    EXPECT_EQ(fx.delayLength(), 12000);

    // Switching sync off keeps the quantised stored value as the free time.
    fx.setParameter(DelayEffect::kSync, 0.0);
    EXPECT_EQ(fx.delayLength(), freeLength(48000, 24000.0, 0.5));
    fx.setParameter(DelayEffect::kSync, 1.0);
    EXPECT_EQ(fx.delayLength(), 12000);

    // Nonsense rates and tempos are ignored.
    follow(fx, 0, 120.0);
    follow(fx, 48000, 0.0);
    follow(fx, 48000, std::numeric_limits<double>::quiet_NaN());
    follow(fx, 48000, std::numeric_limits<double>::infinity());
    EXPECT_EQ(fx.sampleRate(), 48000);
    EXPECT_DOUBLE_EQ(fx.tempo(), 120.0);
    EXPECT_DOUBLE_EQ(fx.samplesPerBeat(), 24000.0);
}

struct ImpulseCase {
    bool sync;
    double time;
    double mix;
    int expectedLength;
};

class DelayImpulse : public ::testing::TestWithParam<ImpulseCase> {};

// After the smoothers settle, an impulse appears at once at the dry gain and exactly
// `length` samples later as an echo of volume x wet x (the feedback path's first value);
// in between there is nothing but the dither.
TEST_P(DelayImpulse, EchoArrivesExactlyLengthSamplesLater) {
    const ImpulseCase c = GetParam();
    const double volume = 0.6;
    auto fx = makeDelay(0.0, 0.5, c.mix, volume);
    fx->setParameter(DelayEffect::kSync, c.sync ? 1.0 : 0.0);
    fx->setDelayTime(c.time);
    ASSERT_EQ(fx->delayLength(), c.expectedLength);
    runSilence(*fx, 4000);

    const int n = c.expectedLength + 200;
    Buffers b(static_cast<size_t>(n));
    b.left[0] = 0.5f;
    b.right[0] = -0.25f;
    run(*fx, b);

    const double dry = dryGain(c.mix);
    const double wet = wetGain(c.mix);
    EXPECT_NEAR(b.left[0], 0.5 * dry, 1e-6);
    EXPECT_NEAR(b.right[0], -0.25 * dry, 1e-6);
    for (int i = 1; i < c.expectedLength; ++i) {
        ASSERT_LT(std::fabs(b.left[i]), 1e-7) << i;
        ASSERT_LT(std::fabs(b.right[i]), 1e-7) << i;
    }
    const int L = c.expectedLength;
    EXPECT_NEAR(b.left[L], volume * wet * firstEchoValue(0.5, 0.5), 1e-6);
    EXPECT_NEAR(b.right[L], volume * wet * firstEchoValue(-0.25, 0.5), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(MixesAndTimes, DelayImpulse,
                         ::testing::Values(ImpulseCase{false, 0.0, 0.5, 343},
                                           ImpulseCase{false, 0.3, 0.25, freeLength(44100, 22050.0, 0.3)},
                                           ImpulseCase{true, 0.05, 1.0, 689}, ImpulseCase{true, 0.25, 0.0, 2756},
                                           ImpulseCase{true, 0.1, 0.8, 1378}));

// Feedback 1 loops with exactly the gain of feedback 0.95; 0.9 is audibly different.
TEST(DelayEffect, FeedbackIsCappedAtNinetyFivePercent) {
    std::vector<float> outputs[3];
    const double feedbacks[3] = {1.0, 0.95, 0.9};
    for (int k = 0; k < 3; ++k) {
        auto fx = makeDelay(feedbacks[k], 0.5, 0.5, 1.0);
        fx->setDelayLength(500);
        runSilence(*fx, 4000);
        Buffers b(6000);
        b.left[0] = 0.8f;
        b.right[0] = 0.8f;
        run(*fx, b);
        outputs[k] = b.left;
    }
    double capped = 0.0;
    double lower = 0.0;
    for (size_t i = 0; i < outputs[0].size(); ++i) {
        capped = std::max(capped, std::fabs(static_cast<double>(outputs[0][i]) - outputs[1][i]));
        lower = std::max(lower, std::fabs(static_cast<double>(outputs[0][i]) - outputs[2][i]));
    }
    EXPECT_LT(capped, 1e-7);
    EXPECT_GT(lower, 1e-3);
}

struct ToneCase {
    double tone;
    double lowPass;
    double highPass;
};

class DelayTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(DelayTone, FeedbackFiltersFollowTheTone) {
    const ToneCase c = GetParam();
    EXPECT_NEAR(DelayEffect::toneLowPassCutoff(c.tone), c.lowPass, 1e-12);
    EXPECT_NEAR(DelayEffect::toneHighPassCoefficient(c.tone), c.highPass, 1e-12);

    // The running low-pass uses that cutoff once the tone smoother has settled.
    auto fx = makeDelay(0.5, c.tone, 0.5, 0.75);
    runSilence(*fx, 4000);
    const double f = static_cast<float>(c.lowPass);
    EXPECT_NEAR(fx->feedbackFilter(0).pole(), f + 0.8 * f * (1.0 - f), 1e-6);
    EXPECT_NEAR(fx->feedbackFilter(1).pole(), f + 0.8 * f * (1.0 - f), 1e-6);
    EXPECT_EQ(fx->feedbackFilter(0).feedback(), 0.0f);  // no resonance in the delay
}

INSTANTIATE_TEST_SUITE_P(Extremes, DelayTone,
                         ::testing::Values(ToneCase{0.0, 0.015625, 0.0},
                                           ToneCase{0.25, std::pow(0.4875 * 0.75 + 0.25, 3.0), 0.0},
                                           ToneCase{0.5, std::pow(0.975 * 0.75 + 0.25, 3.0), 0.0},
                                           ToneCase{1.0 / 1.95, 1.0, 0.375 * std::pow(1.0 / 1.95 - 0.5, 2.0)},
                                           ToneCase{0.75, 1.0, 0.0234375}, ToneCase{1.0, 1.0, 0.09375}));

double echoRms(double tone, const std::vector<float>& input, int length, int from, int to) {
    auto fx = makeDelay(0.0, tone, 1.0, 1.0);
    fx->setDelayLength(length);
    runSilence(*fx, 4000);
    Buffers b(input.size());
    b.left = input;
    b.right = input;
    run(*fx, b);
    double sum = 0.0;
    for (int i = length + from; i < length + to; ++i)
        sum += static_cast<double>(b.left[i]) * b.left[i];
    return std::sqrt(sum / (to - from));
}

// Tone 0 closes the low-pass (a 5 kHz echo all but vanishes); tone 1 opens the high-pass
// (the echo of a held DC level dies within a few hundred samples).
TEST(DelayEffect, ToneExtremesShapeTheEcho) {
    std::vector<float> sine(3000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 5000.0 * i / 44100.0));
    const double dark = echoRms(0.0, sine, 1000, 500, 1500);
    const double neutral = echoRms(0.5, sine, 1000, 500, 1500);
    EXPECT_GT(neutral, 0.2);
    EXPECT_LT(dark, 0.001 * neutral);

    const std::vector<float> step(3000, 0.5f);
    const double thin = echoRms(1.0, step, 1000, 200, 400);
    const double full = echoRms(0.5, step, 1000, 200, 400);
    EXPECT_GT(full, 0.05);
    EXPECT_LT(thin, 0.02 * full);
}

// Moving the tone into the fully open range while a loud signal plays must not leave
// anything behind in the feedback filter: once the input and its echo are gone the
// output is silent again (the filter would otherwise keep ringing at Nyquist).
TEST(DelayEffect, ToneMovedToFullyOpenLeavesNoNyquistTone) {
    for (const double feedback : {0.0, 0.5}) {
        auto fx = makeDelay(feedback, 0.3, 0.5, 0.75);
        fx->setDelayLength(1000);
        Noise noise(77);
        Buffers loud(44100 * 2);
        fillStereo(noise, loud.left, loud.right);
        Buffers first(44100);
        std::copy(loud.left.begin(), loud.left.begin() + 44100, first.left.begin());
        std::copy(loud.right.begin(), loud.right.begin() + 44100, first.right.begin());
        run(*fx, first);
        fx->setParameter(DelayEffect::kTone, 0.6);
        Buffers second(44100);
        std::copy(loud.left.begin() + 44100, loud.left.end(), second.left.begin());
        std::copy(loud.right.begin() + 44100, loud.right.end(), second.right.begin());
        run(*fx, second);
        Buffers quiet(44100 * 3);
        run(*fx, quiet);
        double peak = 0.0;
        for (size_t i = quiet.left.size() - 44100; i < quiet.left.size(); ++i)
            peak = std::max(
                {peak, std::fabs(static_cast<double>(quiet.left[i])), std::fabs(static_cast<double>(quiet.right[i]))});
        EXPECT_LT(peak, 1e-7) << feedback;
    }
}

// Ping-pong sends the left echo alternately to each side, switching every `length`
// samples, and ignores the right line.
TEST(DelayEffect, PingPongAlternatesTheSides) {
    auto fx = makeDelay(0.5, 0.5, 1.0, 1.0);
    fx->setDelayLength(3000);
    fx->setParameter(DelayEffect::kPingPong, 1.0);
    ASSERT_TRUE(fx->pingPongOn());
    runSilence(*fx, 4000);  // the side clock switched at 0 and 3000; next at 6000, 9000, ...
    Buffers b(13500);
    b.left[0] = 0.9f;  // echoes at 3000, 6000, 9000: each 1000 samples after a switch
    run(*fx, b);
    bool previousLeft = false;
    for (int echo = 1; echo <= 3; ++echo) {
        double energyL = 0.0;
        double energyR = 0.0;
        for (int i = echo * 3000; i < echo * 3000 + 64; ++i) {
            energyL += static_cast<double>(b.left[i]) * b.left[i];
            energyR += static_cast<double>(b.right[i]) * b.right[i];
        }
        ASSERT_GT(energyL + energyR, 1e-4) << echo;
        const bool onLeft = energyL > energyR;
        EXPECT_LT(std::min(energyL, energyR), 1e-9 * (energyL + energyR)) << echo;
        if (echo == 1)
            EXPECT_TRUE(onLeft);  // the side flag is set by the third switch, at 6000
        else
            EXPECT_NE(onLeft, previousLeft) << echo;
        previousLeft = onLeft;
    }

    // A right-only impulse has no echo in ping-pong mode.
    auto other = makeDelay(0.5, 0.5, 1.0, 1.0);
    other->setDelayLength(3000);
    other->setParameter(DelayEffect::kPingPong, 1.0);
    runSilence(*other, 4000);
    Buffers r(8000);
    r.right[0] = 0.9f;
    run(*other, r);
    for (size_t i = 1; i < r.left.size(); ++i) {
        ASSERT_LT(std::fabs(r.left[i]), 1e-7) << i;
        ASSERT_LT(std::fabs(r.right[i]), 1e-7) << i;
    }
}

// Ping-pong only changes how the echo is routed to the outputs, never the state, so
// an effect switched at some moment must output exactly the crossfade (from its last
// output samples) into what a twin that always had ping-pong on outputs.
TEST(DelayEffect, PingPongSwitchCrossfadesFromTheLastOutput) {
    auto switched = makeDelay(0.5, 0.5, 0.5, 1.0);
    auto always = makeDelay(0.5, 0.5, 0.5, 1.0);
    always->setParameter(DelayEffect::kPingPong, 1.0);
    switched->setDelayLength(400);
    always->setDelayLength(400);
    Buffers input(8000);
    for (size_t i = 0; i < input.left.size(); ++i) {
        input.left[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 200.0 * i / 44100.0));
        input.right[i] = 0.4f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 310.0 * i / 44100.0));
    }
    Buffers a = input;
    Buffers b = input;
    a.left.resize(5000);
    a.right.resize(5000);
    b.left.resize(5000);
    b.right.resize(5000);
    run(*switched, a);
    run(*always, b);
    const float lastL = a.left.back();
    const float lastR = a.right.back();

    switched->setParameter(DelayEffect::kPingPong, 1.0);
    Buffers a2(3000);
    std::copy(input.left.begin() + 5000, input.left.end(), a2.left.begin());
    std::copy(input.right.begin() + 5000, input.right.end(), a2.right.begin());
    Buffers b2 = a2;
    run(*switched, a2);
    run(*always, b2);

    FadeTable fade;
    fade.start(lastL, lastR);
    EXPECT_FLOAT_EQ(a2.left[0], lastL);
    EXPECT_FLOAT_EQ(a2.right[0], lastR);
    double difference = 0.0;
    for (size_t i = 0; i < a2.left.size(); ++i) {
        float expectedL = b2.left[i];
        float expectedR = b2.right[i];
        if (fade.running()) {
            expectedL = static_cast<float>(fade.blend(0, b2.left[i]));
            expectedR = static_cast<float>(fade.blend(1, b2.right[i]));
            fade.advance();
        }
        ASSERT_NEAR(a2.left[i], expectedL, 1e-6) << i;
        ASSERT_NEAR(a2.right[i], expectedR, 1e-6) << i;
        difference = std::max(difference, std::fabs(static_cast<double>(a2.right[i]) - b2.right[i]));
    }
    EXPECT_GT(difference, 0.01);  // the crossfade really changed something
}

// A second time change within the 441-point read crossfade waits for it to end.
TEST(DelayEffect, SecondTimeChangeWaitsForTheFirstCrossfade) {
    auto fx = makeDelay(0.0, 0.5, 0.5, 1.0);
    fx->setParameter(DelayEffect::kSync, 0.0);
    runSilence(*fx, 1000);
    fx->setDelayTime(0.2);
    const int first = fx->delayLength();
    runSilence(*fx, 100);
    EXPECT_EQ(fx->line(0).currentLength(), first);
    EXPECT_TRUE(fx->line(0).crossfading());
    fx->setDelayTime(0.4);
    const int second = fx->delayLength();
    ASSERT_NE(first, second);
    EXPECT_EQ(fx->line(0).targetLength(), second);
    runSilence(*fx, 340);  // 440 reads: the crossfade has just ended
    EXPECT_EQ(fx->line(0).currentLength(), first);
    EXPECT_FALSE(fx->line(0).crossfading());
    runSilence(*fx, 1);  // the 441st read picks up the waiting length
    EXPECT_EQ(fx->line(0).currentLength(), second);
    EXPECT_EQ(fx->line(1).currentLength(), second);
    EXPECT_TRUE(fx->line(0).crossfading());

    runSilence(*fx, 1000);
    Buffers b(static_cast<size_t>(second + 10));
    b.left[0] = 0.5f;
    run(*fx, b);
    EXPECT_NEAR(b.left[second], firstEchoValue(0.5, 0.5), 1e-6);
    EXPECT_LT(std::fabs(b.left[second - 1]), 1e-7);
}

// A length change moves the read over a crossfade instead of jumping: the first
// sample after the change repeats the old read and the new signal fades in.
TEST(DelayEffect, TimeChangeCrossfadesTheRead) {
    DelayLine line;
    line.setTargetLength(100);
    for (int i = 0; i < 1000; ++i) {
        line.read();
        line.write(static_cast<double>(i));
    }
    // Steady: the read is the value written 100 samples ago.
    EXPECT_DOUBLE_EQ(line.read(), 900.0);
    line.write(1000.0);
    line.setTargetLength(10);
    const double frozen = 901.0;            // what the read would have returned
    EXPECT_DOUBLE_EQ(line.read(), frozen);  // weight 0: only the frozen value
    line.write(1001.0);
    double previous = frozen;
    for (int i = 1; i < 440; ++i) {
        const double y = line.read();
        line.write(1001.0 + i);
        ASSERT_GT(std::fabs(y - previous), 0.0);
        previous = y;
    }
    // After the crossfade the read trails by 10.
    const double y = line.read();
    EXPECT_DOUBLE_EQ(y, 1001.0 + 439 - 9);
}

struct BadCase {
    float bad;
    bool left;
    bool right;
};

class DelayBadSample : public ::testing::TestWithParam<BadCase> {};

// A NaN or Inf in the input reaches the output only at its own sample: it is never
// written into a line or left in a filter, and after the echoes have died away the
// effect answers an impulse exactly like a fresh one.
TEST_P(DelayBadSample, DoesNotPoisonTheStrip) {
    const BadCase c = GetParam();
    // Tone just above the middle: the high-pass states take part, the low-pass is not
    // yet fully open.
    auto fx = makeDelay(0.9, 0.505, 0.5, 1.0);
    fx->setDelayLength(1000);
    Noise noise(41);
    Buffers b(6000);
    fillStereo(noise, b.left, b.right);
    if (c.left)
        b.left[2500] = c.bad;
    if (c.right)
        b.right[2500] = c.bad;
    run(*fx, b);
    for (size_t i = 0; i < b.left.size(); ++i) {
        if (i == 2500)
            continue;
        ASSERT_TRUE(std::isfinite(b.left[i])) << i;
        ASSERT_TRUE(std::isfinite(b.right[i])) << i;
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < DelayLine::kSize; ++i)
            ASSERT_TRUE(std::isfinite(fx->line(ch).at(i))) << ch << " " << i;
    EXPECT_TRUE(fx->stateIsHealthy());

    auto fresh = makeDelay(0.9, 0.505, 0.5, 1.0);
    fresh->setDelayLength(1000);
    runSilence(*fx, 441000);
    runSilence(*fresh, 441000);
    Buffers x(3500);
    Buffers y(3500);
    x.left[0] = y.left[0] = 0.5f;
    x.right[0] = y.right[0] = -0.5f;
    run(*fx, x);
    run(*fresh, y);
    for (size_t i = 0; i < x.left.size(); ++i) {
        ASSERT_NEAR(x.left[i], y.left[i], 1e-6) << i;
        ASSERT_NEAR(x.right[i], y.right[i], 1e-6) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, DelayBadSample,
                         ::testing::Values(BadCase{std::numeric_limits<float>::quiet_NaN(), true, false},
                                           BadCase{std::numeric_limits<float>::quiet_NaN(), false, true},
                                           BadCase{std::numeric_limits<float>::quiet_NaN(), true, true},
                                           BadCase{std::numeric_limits<float>::infinity(), true, true},
                                           BadCase{-std::numeric_limits<float>::infinity(), true, false}));

TEST(DelayEffect, NonFiniteParameterValuesAreIgnored) {
    auto fx = makeDelay(0.5, 0.5, 0.5, 0.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fx->setParameter(DelayEffect::kFeedback, nan);
    fx->setParameter(DelayEffect::kTone, nan);
    fx->setParameter(DelayEffect::kMix, nan);
    fx->setParameter(DelayEffect::kVolume, std::numeric_limits<double>::infinity());
    fx->setDelayTime(nan);
    fx->setParameter(DelayEffect::kSync, nan);
    fx->setParameter(DelayEffect::kPingPong, nan);
    EXPECT_EQ(fx->delayLength(), 11025);
    Noise noise(2);
    Buffers b(4000);
    for (size_t i = 0; i < b.left.size(); ++i)
        b.left[i] = b.right[i] = noise.next();
    run(*fx, b);
    ASSERT_TRUE(test::allFinite(b.left, b.right));
    EXPECT_TRUE(fx->stateIsHealthy());
}

// Silence in gives silence out, apart from the four-pole filters' dither, even at the
// largest loop gain.
TEST(DelayEffect, SilenceGivesOnlyTheTinyDither) {
    for (const double tone : {0.0, 0.5, 1.0}) {
        for (const double ping : {0.0, 1.0}) {
            auto fx = makeDelay(1.0, tone, 1.0, 1.0);
            fx->setParameter(DelayEffect::kPingPong, ping);
            fx->setDelayLength(700);
            Buffers b(441000);
            run(*fx, b);
            double peak = 0.0;
            for (size_t i = 0; i < b.left.size(); ++i)
                peak = std::max(
                    {peak, std::fabs(static_cast<double>(b.left[i])), std::fabs(static_cast<double>(b.right[i]))});
            EXPECT_LT(peak, 1e-8) << "tone " << tone << " ping " << ping;
        }
    }
}

struct DelaySweepCase {
    int rate;
    double feedback;
    double tone;
    double time;
    int variant;  // picks sync, ping-pong, mix and volume
};

std::vector<DelaySweepCase> delaySweepCases() {
    std::vector<DelaySweepCase> cases;
    int variant = 0;
    for (const int rate : {44100, 48000, 96000})
        for (const double feedback : {0.0, 0.5, 1.0})
            for (const double tone : {0.0, 0.3, 0.5, 1.0})
                for (const double time : {0.0, 0.5, 1.0})
                    cases.push_back({rate, feedback, tone, time, variant++});
    return cases;
}

// Parameter corners at three rates: loud noise, then silence with every level turned
// to 0 (so the smoothers decay towards 0). No output may be non-finite, denormal or
// beyond the dry plus the clamped echo, and no state may end up denormal.
TEST(DelayEffect, ParameterSweepNeverGivesNanInfOrDenormals) {
    for (const DelaySweepCase& c : delaySweepCases()) {
        const double mixes[3] = {0.0, 0.5, 1.0};
        auto fx = makeDelay(c.feedback, c.tone, mixes[c.variant % 3], (c.variant / 3) % 2);
        follow(*fx, c.rate, 120.0);
        fx->setParameter(DelayEffect::kSync, (c.variant / 2) % 2);
        fx->setParameter(DelayEffect::kPingPong, (c.variant / 5) % 2);
        fx->setDelayTime(c.time);
        Noise noise(static_cast<std::uint32_t>(c.variant + 1));
        Buffers loud(static_cast<size_t>(c.rate / 2));
        fillStereo(noise, loud.left, loud.right);
        run(*fx, loud, (c.variant % 7 == 0) ? 1 : 2);
        fx->setParameter(DelayEffect::kFeedback, 0.0);
        fx->setParameter(DelayEffect::kVolume, 0.0);
        fx->setParameter(DelayEffect::kMix, 0.0);
        fx->setParameter(DelayEffect::kTone, 0.0);
        Buffers quiet(static_cast<size_t>(c.rate * 3));
        run(*fx, quiet);
        bool clean = true;
        double peak = 0.0;
        for (const Buffers* b : {&loud, &quiet}) {
            for (size_t i = 0; i < b->left.size(); ++i) {
                for (const float y : {b->left[i], b->right[i]}) {
                    clean = clean && test::isFiniteAndNotSubnormal(y);
                    peak = std::max(peak, std::fabs(static_cast<double>(y)));
                }
            }
        }
        const std::string label = "rate " + std::to_string(c.rate) + " feedback " + std::to_string(c.feedback) +
                                  " tone " + std::to_string(c.tone) + " time " + std::to_string(c.time) + " variant " +
                                  std::to_string(c.variant);
        EXPECT_TRUE(clean) << label;
        EXPECT_LE(peak, 2.0) << label;
        EXPECT_TRUE(fx->stateIsHealthy()) << label;
        EXPECT_EQ(fx->smoothedFeedback(), 0.0) << label;
    }
}

// A minute of full-scale noise at maximum feedback: the output stays within the dry
// signal plus a clamped echo, and nothing goes non-finite.
TEST(DelayEffect, MinuteLongSoakAtMaximumFeedbackStaysBounded) {
    for (const double tone : {0.0, 0.5, 1.0}) {
        for (const double ping : {0.0, 1.0}) {
            auto fx = makeDelay(1.0, tone, 0.5, 1.0);
            fx->setParameter(DelayEffect::kPingPong, ping);
            fx->setDelayLength(1234);
            Noise noise(99);
            std::vector<float> left(256);
            std::vector<float> right(256);
            double peak = 0.0;
            bool clean = true;
            for (int block = 0; block < 44100 * 60 / 256; ++block) {
                fillStereo(noise, left, right);
                test::processBlock(*fx, left.data(), right.data(), 256);
                for (int i = 0; i < 256; ++i) {
                    clean = clean && std::isfinite(left[i]) && std::isfinite(right[i]);
                    peak = std::max(
                        {peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
                }
            }
            EXPECT_TRUE(clean) << tone << " " << ping;
            EXPECT_LE(peak, 2.0) << tone << " " << ping;
            EXPECT_TRUE(fx->stateIsHealthy()) << tone << " " << ping;
        }
    }
}

// One channel: the left input alone drives the effect and both outputs carry the
// result, which equals the stereo left output (ping-pong plays no part in mono).
TEST(DelayEffect, MonoUsesTheLeftInputForBothOutputs) {
    auto stereo = makeDelay(0.6, 0.4, 0.6, 0.9);
    auto mono = makeDelay(0.6, 0.4, 0.6, 0.9);
    stereo->setDelayLength(800);
    mono->setDelayLength(800);
    Noise noise(8);
    Buffers a(5000);
    Buffers b(5000);
    for (size_t i = 0; i < a.left.size(); ++i) {
        a.left[i] = b.left[i] = noise.next();
        a.right[i] = noise.next();
        b.right[i] = 42.0f;
    }
    run(*stereo, a, 2);
    run(*mono, b, 1);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(b.left, b.right);
}

}  // namespace
}  // namespace skinthunder
