#include "engine/effects/DelayEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

namespace {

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
    if (!(samples > 0.0))
        return 0;
    return static_cast<int>(std::min(samples, 1073741824.0));
}

constexpr double kBeatFactors[11] = {1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0,
                                     2.0 / 3.0,  1.0,        4.0 / 3.0, 2.0,       4.0};

}  // namespace

DelayEffect::DelayEffect() {
    minPeriod = static_cast<int>(rate * 0.05);
    setDelayTime(0.5);
}

bool DelayEffect::finite(double value) {
    return std::isfinite(value);
}

void DelayEffect::prepare(double sampleRate, int) {
    engineRate = sampleRate;
}

bool DelayEffect::setParameter(int index, double value) {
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
        if (rateNow != rate || block.tempo != bpm || beat != beatSamples) {
            setTempo(rateNow, block.tempo, beat);
            setDelayTime(storedTime);
        }
    }
    processFrames(block.left, block.right, block.count, block.channels);
}

void DelayEffect::setPingPong(double value) {
    if (!finite(value))
        return;
    const bool on = value >= 0.5;
    if (on == pingPong)
        return;
    pingPong = on;
    outputFade.start(static_cast<float>(lastOut[0]), static_cast<float>(lastOut[1]));
}

void DelayEffect::setSync(double value) {
    if (!finite(value))
        return;
    sync = value >= 0.5;
    setDelayTime(storedTime);
}

void DelayEffect::setDelayTime(double value) {
    if (!finite(value))
        return;
    const double x = std::min(1.0, std::max(0.0, value));
    if (!sync) {
        const double minimum = std::trunc(rate * 0.0078);
        const double samples = (beatSamples * 4.0 - minimum) * x * x * x + minimum;
        storedTime = x;
        setDelayLength(lengthFrom(samples));
        return;
    }
    const int k = std::min(10, static_cast<int>(x * 10.0));
    storedTime = k / 10.0;
    const int samples = lengthFrom(beatSamples * kBeatFactors[k]);
    if (samples != length)
        setDelayLength(samples);
}

void DelayEffect::setDelayLength(int samples) {
    if (samples == length)
        return;
    length = std::max(samples, static_cast<int>(rate * 0.0078));
    const int target = std::min(length, kMaxLength);
    lines[0].setTargetLength(target);
    lines[1].setTargetLength(target);
}

void DelayEffect::setTempo(int sampleRate, double tempo, double samplesPerBeat) {
    if (sampleRate <= 0 || !(tempo > 0.0) || !finite(tempo) || !(samplesPerBeat > 0.0) || !finite(samplesPerBeat))
        return;
    rate = sampleRate;
    bpm = tempo;
    beatSamples = samplesPerBeat;
}

double DelayEffect::toneLowPassCutoff(double toneValue) {
    const double l = std::min(1.0, toneValue * 1.95) * 0.75 + 0.25;
    return std::max(0.01, l * l * l);
}

double DelayEffect::toneHighPassCoefficient(double toneValue) {
    const double above = std::max(0.0, toneValue - 0.5);
    return above * above * 0.375;
}

double DelayEffect::feedbackPath(int channel, float filtered, double highPass) {
    double* s = highPassState[channel];
    const double x = filtered;
    s[0] = (x - s[0]) * highPass + s[0];
    const double x1 = x - s[0];
    s[1] = (x1 - s[1]) * highPass + s[1];
    s[2] = (x1 - s[1] - s[2]) * highPass + s[2];
    const double result = x1 - s[1] - s[2];
    if (!std::isfinite(result)) {
        // Something non-finite reached the feedback path: clear this channel's filters
        // and write silence, so the line never stores it.
        lowPass[channel].reset();
        s[0] = s[1] = s[2] = 0.0;
        return 0.0;
    }
    double* d = dcState[channel];
    const double e = std::clamp(result, -1.0, 1.0);
    d[0] = (e - d[0]) * 0.001 + d[0];
    d[1] = (e - d[0] - d[1]) * 0.001 + d[1];
    d[2] = (e - d[0] - d[1] - d[2]) * 0.001 + d[2];
    return std::clamp(e - d[0] - d[1] - d[2], -1.0, 1.0);
}

void DelayEffect::processFrames(float* left, float* right, int count, int channels) {
    const float* const in[2] = {left, right};
    float* const out[2] = {left, right};
    const bool stereo = channels >= 2;
    const double rampStep = 100.0 / rate;
    const int period = std::max(minPeriod, length);

    for (int i = 0; i < count; ++i) {
        const double inL = in[0][i];
        const double inR = stereo ? static_cast<double>(in[1][i]) : inL;

        smooth(feedback, feedbackS);
        smooth(tone, toneS);

        const double x = lines[0].read();
        const double y = lines[1].read();
        const double g = std::min(feedbackS, kMaxFeedback);

        const float cutoff = static_cast<float>(toneLowPassCutoff(toneS));
        const float o = lowPass[0].process(static_cast<float>(x * g + inL), cutoff, 0.0f, FourPoleFilter::kLowPass);
        const float u = lowPass[1].process(static_cast<float>(y * g + inR), cutoff, 0.0f, FourPoleFilter::kLowPass);
        const double highPass = toneHighPassCoefficient(toneS);
        lines[0].write(feedbackPath(0, o, highPass));
        lines[1].write(feedbackPath(1, u, highPass));

        smooth(volume, volumeS);
        smooth(mix, mixS);
        const double dry = std::min(1.0, (1.0 - mixS) * 2.0);
        const double wet = std::min(1.0, mixS * 2.0);

        if (counter % period == 0) {
            counter = 0;
            side = !side;
            ramp = 1.0;
        }

        double outL;
        double outR;
        if (!stereo) {
            outL = outR = inL * dry + volumeS * x * wet;
        } else if (!pingPong) {
            outL = inL * dry + volumeS * x * wet;
            outR = inR * dry + volumeS * y * wet;
        } else {
            const double echo = volumeS * wet * x;
            const double toLeft = side ? 1.0 - ramp : ramp;
            outL = inL * dry + toLeft * echo;
            outR = inR * dry + (1.0 - toLeft) * echo;
        }

        ramp = std::max(0.0, ramp - rampStep);

        if (outputFade.running()) {
            outL = outputFade.blend(0, outL);
            outR = outputFade.blend(1, outR);
            outputFade.advance();
        }

        out[0][i] = static_cast<float>(effectmath::flushBelow(outL, kOutputFloor));
        if (out[1] != nullptr)
            out[1][i] = static_cast<float>(effectmath::flushBelow(outR, kOutputFloor));

        lastOut[0] = std::isfinite(outL) ? outL : 0.0;
        lastOut[1] = std::isfinite(outR) ? outR : 0.0;
        ++counter;
    }
}

bool DelayEffect::stateIsHealthy() const {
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
    for (const FourPoleFilter& filter : lowPass)
        for (int s = 0; s <= 4; ++s)
            if (!effectmath::isHealthy(filter.state(s)))
                return false;
    return true;
}

}  // namespace skinthunder
