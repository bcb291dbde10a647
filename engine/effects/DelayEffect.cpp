/*
 * Implements the strip's stereo feedback delay by combining per-sample parameter smoothing,
 * tempo-derived delay lengths and a two-channel feedback loop around the two DelayLines.
 * setParameter and process feed setDelayTime, which turns the stored time value into a sample
 * length through setDelayLength; processFrames then reads the echoes, runs them through
 * FeedbackLoop and writes the results back. For each block, processFrames copies the low-pass,
 * high-pass and DC-blocker states into a FeedbackLoop and copies them back at the end. The
 * ping-pong side switch and the output crossfade are driven by counter, side, ramp and lastOut,
 * which persist across blocks.
 */
#include "engine/effects/DelayEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

namespace {

// Weight of the target in each smoother step; the two weights sum to 1, so a constant target is
// approached without overshoot.
constexpr double kComplement = 1.0 - DelayEffect::kSmoothing;

// One smoother step; a state that has decayed below 1e-30 becomes exactly 0.
inline void smooth(double target, double& state) {
    state = target * kComplement + DelayEffect::kSmoothing * state;
    state = effectmath::flushBelow(state, 1e-30);
}

// Output values below 1e-25 (about -500 dB) become exactly 0, so a decaying echo or
// level never hands denormal floats to the rest of the strip.
constexpr double kOutputFloor = 1e-25;

// A length in samples as an int, truncated; absurd values are kept in range.
int lengthFrom(double samples) {
    // The negated comparison also sends NaN to 0; setDelayLength then raises 0 to the minimum
    // length.
    if (!(samples > 0.0))
        return 0;
    // Capping at 2^30 keeps the double within int range before the cast, so huge lengths truncate
    // to a defined value.
    return static_cast<int>(std::min(samples, 1073741824.0));
}

// Beat multiples indexed by the synced time step k (0..10) from setDelayTime.
constexpr double kBeatFactors[11] = {1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0,
                                     2.0 / 3.0,  1.0,        4.0 / 3.0, 2.0,       4.0};

}  // namespace

DelayEffect::DelayEffect() {
    // Uses the default rate 44100, so minPeriod is 2205 here and is not recomputed when setTempo
    // later changes rate.
    minPeriod = static_cast<int>(rate * 0.05);
    // Sync starts on, so k = 5 gives half of 22050 samples per beat: length 11025.
    setDelayTime(0.5);
}

bool DelayEffect::finite(double value) {
    return std::isfinite(value);
}

void DelayEffect::prepare(double sampleRate, int) {
    engineRate = sampleRate;
}

bool DelayEffect::setParameter(int index, double value) {
    // Both rejected and accepted values return false.
    if (!finite(value))
        return false;
    switch (index) {
        case kMix:
            mix = value;
            break;
        case kVolume:
            volume = value;
            break;
        case kTime:
            setDelayTime(value);
            break;
        case kFeedback:
            feedback = value;
            break;
        case kTone:
            tone = value;
            break;
        case kPingPong:
            setPingPong(value);
            break;
        case kSync:
            setSync(value);
            break;
        default:
            break;
    }
    return false;
}

void DelayEffect::process(const EffectBlock& block) {
    const auto rateNow = static_cast<int>(engineRate);
    if (rateNow > 0 && block.tempo > 0.0 && std::isfinite(block.tempo)) {
        const double beat = engineRate * 60.0 / block.tempo;
        // Any change among the three retunes the delay; the stored time is reapplied so the length
        // follows the new beat.
        if (rateNow != rate || block.tempo != bpm || beat != beatSamples) {
            setTempo(rateNow, block.tempo, beat);
            setDelayTime(storedTime);
        }
    }
    // The lines are marked before processFrames writes them in this block.
    lines[0].markWritten();
    lines[1].markWritten();
    processFrames(block.left, block.right, block.count, block.channels);
}

void DelayEffect::populateUsedStorage() {
    lines[0].populateIfUsed();
    lines[1].populateIfUsed();
}

void DelayEffect::setPingPong(double value) {
    if (!finite(value))
        return;
    const bool on = value >= 0.5;
    if (on == pingPong)
        return;
    pingPong = on;
    // The fade starts from the last finite outputs, so the output blends from where it was rather
    // than jumping when the echo moves between the sides.
    outputFade.start(static_cast<float>(lastOut[0]), static_cast<float>(lastOut[1]));
}

void DelayEffect::setSync(double value) {
    if (!finite(value))
        return;
    sync = value >= 0.5;
    // Reapplies the stored time so that it is quantised to tenths, or freed from that, under the
    // new mode.
    setDelayTime(storedTime);
}

void DelayEffect::setDelayTime(double value) {
    if (!finite(value))
        return;
    // Values are clamped to 0..1. Example in free mode at 44100 Hz and 120 BPM with x = 0.5:
    // minimum 343, samples = (88200 - 343) x 0.125 + 343 = 11325.125, length 11325.
    const double x = std::min(1.0, std::max(0.0, value));
    if (!sync) {
        const double minimum = std::trunc(rate * 0.0078);
        const double samples = (beatSamples * 4.0 - minimum) * x * x * x + minimum;
        storedTime = x;
        setDelayLength(lengthFrom(samples));
        return;
    }
    // The min keeps x = 1 (k = 10, 4 beats) inside the table; x = 0.57 gives k = 5, half a beat.
    const int k = std::min(10, static_cast<int>(x * 10.0));
    storedTime = k / 10.0;
    const int samples = lengthFrom(beatSamples * kBeatFactors[k]);
    if (samples != length)
        setDelayLength(samples);
}

void DelayEffect::setDelayLength(int samples) {
    if (samples == length)
        return;
    // length keeps values above the ring size uncapped, so the ping-pong period still follows it;
    // only the lines' target is capped.
    length = std::max(samples, static_cast<int>(rate * 0.0078));
    const int target = std::min(length, kMaxLength);
    lines[0].setTargetLength(target);
    lines[1].setTargetLength(target);
}

void DelayEffect::setTempo(int sampleRate, double tempo, double samplesPerBeat) {
    // The negated comparisons also reject NaN.
    if (sampleRate <= 0 || !(tempo > 0.0) || !finite(tempo) || !(samplesPerBeat > 0.0) || !finite(samplesPerBeat))
        return;
    rate = sampleRate;
    bpm = tempo;
    beatSamples = samplesPerBeat;
}

double DelayEffect::toneLowPassCutoff(double toneValue) {
    // Example at tone 0.5: 0.975 x 0.75 + 0.25 = 0.98125, cubed about 0.945, so the low-pass is
    // nearly open.
    const double l = std::min(1.0, toneValue * 1.95) * 0.75 + 0.25;
    return std::max(0.01, l * l * l);
}

double DelayEffect::toneHighPassCoefficient(double toneValue) {
    const double above = std::max(0.0, toneValue - 0.5);
    return above * above * 0.375;
}

namespace {

using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

// The feedback path of both channels side by side, its state in registers for a block:
// the two low-pass filters as a float pair (the arithmetic of FourPoleFilter::process in
// low-pass mode without resonance), then the high-pass, the clamp and the DC blocker as
// double pairs.
struct FeedbackLoop {
    // The float low-pass states, with one lane per channel.
    FloatPair previousIn, y1, y2, y3, y4;
    std::uint32_t seeds[2];
    Pair s0, s1, s2, d0, d1, d2;
    // The coefficients, from the smoothed feedback and tone.
    double g = 0.0, highPass = 0.0;
    float r = 0.0f, p = 0.0f, k = 0.0f;
    // Set when the cutoff reaches 1, so step bypasses the four-pole arithmetic.
    bool open = false;
    // Records which channels were cleared on the latest step, so processFrames can restore that
    // filter with zero coefficients.
    bool clearedLast[2] = {false, false};

    void setCoefficients(double feedbackGain, float cutoff, double highPassCoefficient) {
        g = feedbackGain;
        highPass = highPassCoefficient;
        if (cutoff < 0.0f)
            cutoff = 0.0f;
        open = cutoff >= 1.0f;
        if (open)
            cutoff = 1.0f;
        const float q = 1.0f - cutoff;
        p = cutoff + 0.8f * cutoff * q;
        k = 2.0f * p - 1.0f;
        r = (1.0f + 0.5f * q * (5.6f * q * q + 1.0f - q)) * 0.89f * 0.0f;
    }

    // One sample: the echoes read from the lines and the inputs give the values to write.
    [[gnu::always_inline]] Pair step(Pair echo, Pair in) {
        // The echo is scaled by the feedback gain, added to the input and narrowed to float for
        // the filter.
        const FloatPair x = __builtin_convertvector(echo * g + in, FloatPair);
        const FloatPair noise{static_cast<float>(FourPoleFilter::nextNoise(seeds[0])),
                              static_cast<float>(FourPoleFilter::nextNoise(seeds[1]))};
        const FloatPair filterIn = x + noise * 1e-14f - r * y4;
        FloatPair lowPassed;
        if (open) {
            // With the low-pass open, its states follow the input, so closing it later starts from
            // the present signal.
            y1 = y2 = y3 = lowPassed = filterIn;
        } else {
            const FloatPair n1 = (filterIn + previousIn) * p - k * y1;
            const FloatPair n2 = (n1 + y1) * p - k * y2;
            const FloatPair n3 = (n2 + y2) * p - k * y3;
            lowPassed = (n3 + y3) * p - k * y4;
            y1 = n1;
            y2 = n2;
            y3 = n3;
        }
        previousIn = filterIn;
        y4 = lowPassed;

        const Pair filtered = __builtin_convertvector(lowPassed, Pair);
        const Pair oldD0 = d0, oldD1 = d1, oldD2 = d2;
        // Three cascaded one-pole stages, each subtracting its tracked value; with coefficient 0
        // (tone up to 0.5) the states do not move.
        s0 = (filtered - s0) * highPass + s0;
        const Pair x1 = filtered - s0;
        s1 = (x1 - s1) * highPass + s1;
        s2 = (x1 - s1 - s2) * highPass + s2;
        const Pair result = x1 - s1 - s2;
        Pair e = result < -1.0 ? Pair{} - 1.0 : result;
        e = 1.0 < e ? Pair{} + 1.0 : e;
        // The DC blocker tracks the clamped value with weight 0.001 in three stages and subtracts
        // the sum, then the result is clamped again.
        d0 = (e - d0) * 0.001 + d0;
        d1 = (e - d0 - d1) * 0.001 + d1;
        d2 = (e - d0 - d1 - d2) * 0.001 + d2;
        Pair written = e - d0 - d1 - d2;
        written = written < -1.0 ? Pair{} - 1.0 : written;
        written = 1.0 < written ? Pair{} + 1.0 : written;

        // x - x is 0 exactly when x is finite.
        const Pair finite = result - result;
        clearedLast[0] = clearedLast[1] = false;
        // Only the high-pass result is tested; a NaN or Inf anywhere earlier in the chain reaches
        // it.
        if (__builtin_expect(!(finite[0] == 0.0 && finite[1] == 0.0), 0)) {
            for (int c = 0; c < 2; ++c) {
                if (finite[c] == 0.0)
                    continue;
                // Something non-finite reached the feedback path: clear this channel's
                // filters and write silence, so the line never stores it.
                previousIn[c] = y1[c] = y2[c] = y3[c] = y4[c] = 0.0f;
                seeds[c] = 0;
                s0[c] = s1[c] = s2[c] = 0.0;
                // The DC states were already updated from the bad value, so the values from before
                // this step are put back.
                d0[c] = oldD0[c];
                d1[c] = oldD1[c];
                d2[c] = oldD2[c];
                written[c] = 0.0;
                clearedLast[c] = true;
            }
        }
        return written;
    }
};

}  // namespace

// Both channels run side by side through FeedbackLoop. When the four smoothers sit on
// their fixed points (each step gives back the same value, as they do a few blocks after
// a change), the coefficients that follow from them are taken once per block; when the
// lines are steady as well, the echoes are read and the feedback written a block at a
// time.
void DelayEffect::processFrames(float* left, float* right, int count, int channels) {
    const bool stereo = channels >= 2;
    // ramp falls from 1 to 0 in rate / 100 samples: 441 at 44100 Hz.
    const double rampStep = 100.0 / rate;
    // The side switches at least every minPeriod samples even for short delays.
    const int period = std::max(minPeriod, length);

    // A smoother counts as settled when one more step gives back exactly the same state; the block
    // then skips all smoothing and computes the coefficients once.
    const auto settledAt = [](double target, double state) {
        double next = state;
        smooth(target, next);
        return next == state;
    };
    const bool settled =
        settledAt(feedback, feedbackS) && settledAt(tone, toneS) && settledAt(volume, volumeS) && settledAt(mix, mixS);

    FeedbackLoop loop;
    const FourPoleFilter::State stateL = lowPass[0].snapshot();
    const FourPoleFilter::State stateR = lowPass[1].snapshot();
    loop.previousIn = FloatPair{stateL.previousInput, stateR.previousInput};
    loop.y1 = FloatPair{stateL.y1, stateR.y1};
    loop.y2 = FloatPair{stateL.y2, stateR.y2};
    loop.y3 = FloatPair{stateL.y3, stateR.y3};
    loop.y4 = FloatPair{stateL.y4, stateR.y4};
    loop.seeds[0] = stateL.noiseSeed;
    loop.seeds[1] = stateR.noiseSeed;
    loop.s0 = Pair{highPassState[0][0], highPassState[1][0]};
    loop.s1 = Pair{highPassState[0][1], highPassState[1][1]};
    loop.s2 = Pair{highPassState[0][2], highPassState[1][2]};
    loop.d0 = Pair{dcState[0][0], dcState[1][0]};
    loop.d1 = Pair{dcState[0][1], dcState[1][1]};
    loop.d2 = Pair{dcState[0][2], dcState[1][2]};

    double dry = 0.0, wet = 0.0;
    // Feedback is capped at kMaxFeedback here, whatever value was stored.
    const auto feedbackValues = [&] {
        loop.setCoefficients(std::min(feedbackS, kMaxFeedback), static_cast<float>(toneLowPassCutoff(toneS)),
                             toneHighPassCoefficient(toneS));
    };
    const auto mixValues = [&] {
        // Example: mixS 0.25 gives dry 1 and wet 0.5; mixS 0.5 gives both 1.
        dry = std::min(1.0, (1.0 - mixS) * 2.0);
        wet = std::min(1.0, mixS * 2.0);
    };
    if (settled) {
        feedbackValues();
        mixValues();
    }

    constexpr int kSpan = 64;
    // steadyFor(64) ensures a span's reads never reach samples written in the same span, which
    // lets the writes wait until after the span.
    const bool blockwise = settled && lines[0].steadyFor(kSpan) && lines[1].steadyFor(kSpan);
    double echoes[2][kSpan];
    double writes[2][kSpan];

    // Samples left before the next side switch, carried across blocks in counter; with period
    // 11025 and counter 100 it is 10925, and at counter 0 the switch happens on the first sample.
    int untilSwitch = counter % period == 0 ? 0 : period - counter % period;
    for (int start = 0; start < count; start += kSpan) {
        const int span = std::min(kSpan, count - start);
        if (blockwise) {
            lines[0].readBlock(echoes[0], span);
            lines[1].readBlock(echoes[1], span);
        }
        for (int n = 0; n < span; ++n) {
            const int i = start + n;
            const double inL = left[i];
            // A mono strip feeds the left input to both feedback channels.
            const double inR = stereo ? static_cast<double>(right[i]) : inL;
            const Pair in{inL, inR};

            // When not settled, feedback and tone are smoothed before the loop step and volume and
            // mix after it, one step per sample.
            if (!settled) {
                smooth(feedback, feedbackS);
                smooth(tone, toneS);
                feedbackValues();
            }
            Pair echo;
            if (blockwise) {
                echo = Pair{echoes[0][n], echoes[1][n]};
                const Pair written = loop.step(echo, in);
                writes[0][n] = written[0];
                writes[1][n] = written[1];
            } else {
                echo = Pair{lines[0].read(), lines[1].read()};
                const Pair written = loop.step(echo, in);
                lines[0].write(written[0]);
                lines[1].write(written[1]);
            }
            if (!settled) {
                smooth(volume, volumeS);
                smooth(mix, mixS);
                mixValues();
            }

            if (untilSwitch == 0) {
                counter = 0;
                side = !side;
                ramp = 1.0;
                untilSwitch = period;
            }

            double outL;
            double outR;
            if (!stereo) {
                // Mono output uses the left echo only.
                outL = outR = inL * dry + volumeS * echo[0] * wet;
            } else if (!pingPong) {
                const Pair both = in * dry + volumeS * echo * wet;
                outL = both[0];
                outR = both[1];
            } else {
                const double leftEcho = volumeS * wet * echo[0];
                // After a switch, ramp restarts at 1, so the left echo pans over 441 samples to
                // the left when side is set and to the right otherwise.
                const double toLeft = side ? 1.0 - ramp : ramp;
                outL = inL * dry + toLeft * leftEcho;
                outR = inR * dry + (1.0 - toLeft) * leftEcho;
            }

            ramp = std::max(0.0, ramp - rampStep);

            if (outputFade.running()) {
                outL = outputFade.blend(0, outL);
                outR = outputFade.blend(1, outR);
                outputFade.advance();
            }

            left[i] = static_cast<float>(effectmath::flushBelow(outL, kOutputFloor));
            right[i] = static_cast<float>(effectmath::flushBelow(outR, kOutputFloor));

            // Non-finite outputs are stored as 0, so a later ping-pong fade never starts from NaN.
            lastOut[0] = std::isfinite(outL) ? outL : 0.0;
            lastOut[1] = std::isfinite(outR) ? outR : 0.0;
            ++counter;
            --untilSwitch;
        }
        if (blockwise) {
            lines[0].writeBlock(writes[0], span);
            lines[1].writeBlock(writes[1], span);
        }
    }

    for (int c = 0; c < 2; ++c) {
        const FourPoleFilter::State state{loop.previousIn[c], loop.y1[c], loop.y2[c],
                                          loop.y3[c],         loop.y4[c], loop.seeds[c]};
        // A channel cleared on the last step gets its filter back with zero coefficients; with no
        // frames processed, the filters keep their earlier state.
        if (loop.clearedLast[c])
            lowPass[c].restore(state, 0.0f, 0.0f, 0.0f);
        else if (count > 0)
            lowPass[c].restore(state, loop.r, loop.p, loop.k);
        highPassState[c][0] = loop.s0[c];
        highPassState[c][1] = loop.s1[c];
        highPassState[c][2] = loop.s2[c];
        dcState[c][0] = loop.d0[c];
        dcState[c][1] = loop.d1[c];
        dcState[c][2] = loop.d2[c];
    }
}

bool DelayEffect::stateIsHealthy() const {
    // Every double state that processFrames carries across blocks, each checked for being
    // non-finite or denormal.
    const double doubles[] = {volumeS,
                              feedbackS,
                              mixS,
                              toneS,
                              lastOut[0],
                              lastOut[1],
                              ramp,
                              highPassState[0][0],
                              highPassState[0][1],
                              highPassState[0][2],
                              highPassState[1][0],
                              highPassState[1][1],
                              highPassState[1][2],
                              dcState[0][0],
                              dcState[0][1],
                              dcState[0][2],
                              dcState[1][0],
                              dcState[1][1],
                              dcState[1][2]};
    for (double value : doubles)
        if (!effectmath::isHealthy(value))
            return false;
    // Five states per low-pass filter, indices 0 to 4.
    for (const FourPoleFilter& filter : lowPass)
        for (int s = 0; s <= 4; ++s)
            if (!effectmath::isHealthy(filter.state(s)))
                return false;
    return true;
}

}  // namespace skinthunder
