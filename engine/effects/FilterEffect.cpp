/*
 * Implements the strip filter: prepare() derives the rate-dependent envelope and smoother
 * coefficients, setParameter() stores raw values and has changeType() flush the filters of a newly
 * chosen type, and process() runs, per sample, the envelope follower, the resonance and cutoff
 * smoothers and then the filter picked by the rounded type. A non-finite filter output clears that
 * filter and yields 0.
 */
#include "engine/effects/FilterEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

namespace {

// round(2 x value), halves away from zero; -1 for values that are not a sane number.
int roundedType(double value) {
    // Example: 0.5 gives round(1.0) = 1 (high-pass) and 0.75 gives round(1.5) = 2; a NaN fails the
    // range test below, and so does anything rounding beyond ±4, giving -1, which process() leaves
    // unfiltered.
    const double rounded = std::round(value * 2.0);
    if (!(rounded >= -4.0 && rounded <= 4.0))
        return -1;
    return static_cast<int>(rounded);
}

// Parameter values arrive as doubles; a non-finite one is treated as 0.
float parameterValue(double value) {
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

}  // namespace

FilterEffect::FilterEffect() {
    prepare(44100.0, 0);
}

void FilterEffect::prepare(double sampleRate, int) {
    rate = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    const double integerRate = std::trunc(rate);
    // Per-sample factors that close 99 % of the gap between level and input in 0.010 R and 0.250 R
    // samples; at 44100 Hz that is 441 and 11025 samples.
    attack = std::pow(0.01, 1.0 / (0.010 * integerRate));
    release = std::pow(0.01, 1.0 / (0.250 * integerRate));

    const float rateF = static_cast<float>(rate);
    cutoffA = std::exp(-6.2831855f / (0.06f * rateF));
    cutoffB = 1.0f - cutoffA;
    cutoffS = 0.0f;
    resonanceA = std::exp(-6.2831855f / (0.02f * rateF));
    resonanceB = 1.0f - resonanceA;
    resonanceS = 0.0f;

    for (LadderFilter& ladderFilter : ladders) {
        ladderFilter.init(rateF);
        ladderFilter.setInputGain(2.0f);
    }
}

bool FilterEffect::setParameter(int index, double value) {
    switch (index) {
        case kType: {
            // The previous value is read before it is overwritten so changeType can compare the
            // rounded old and new types.
            const double previous = typeValue;
            typeValue = value;
            return changeType(previous, value);
        }
        case kCutoff:
            cutoffValue = value;
            break;
        case kResonance:
            resonanceValue = value;
            break;
        case kEnvelope:
            envelopeValue = value;
            break;
        default:
            break;
    }
    return false;
}

bool FilterEffect::changeType(double oldValue, double newValue) {
    const int oldType = roundedType(oldValue);
    const int newType = roundedType(newValue);
    // Moves within one rounded type, e.g. 0.5 to 0.7 (both type 1), neither flush the filters nor
    // arm the crossfade.
    if (oldType == newType)
        return false;
    if (newType == 0 || newType == 2) {
        // Feeding zeros lets the ladders' stages decay with their current coefficients; a new type
        // of 3, 4 or -1 flushes nothing yet still returns true.
        for (int i = 0; i < kFlushSamples; ++i) {
            ladders[0].process(0.0f);
            ladders[1].process(0.0f);
        }
    } else if (newType == 1) {
        fourPoles[0].reset();
        fourPoles[1].reset();
    }
    return true;
}

float FilterEffect::checkedLadderOutput(int channel, float y) {
    if (std::isfinite(y))
        return y;
    // Clearing the state stops a NaN or infinity from staying in the recursion and corrupting
    // every later sample.
    ladders[channel].clearState();
    return 0.0f;
}

float FilterEffect::fourPoleSample(int channel, float x, float cutoff, float resonance) {
    const float y = fourPoles[channel].process(x, cutoff, resonance, FourPoleFilter::kHighPass);
    if (std::isfinite(y))
        return y;
    fourPoles[channel].reset();
    return 0.0f;
}

void FilterEffect::process(const EffectBlock& block) {
    float* const left = block.left;
    float* const right = block.right;
    const int count = block.count;
    const bool idle = block.stripIdle;
    const int filterType = roundedType(typeValue);
    const float cutoffTarget = parameterValue(cutoffValue);
    const float resonanceTarget = parameterValue(resonanceValue);
    const float envelopeAmount = parameterValue(envelopeValue);
    const bool stereo = block.channels >= 2;
    const float rateF = static_cast<float>(rate);

    for (int i = 0; i < count; ++i) {
        // Envelope follower on the left input, in double precision. A level that is
        // non-finite or has decayed below 1e-30 restarts from exactly 0.
        const double magnitude = std::fabs(static_cast<double>(left[i]));
        // One-pole follower: level moves towards magnitude by the factor attack when rising and
        // release when falling; from 0 with input 1 the first step gives 1 - attack.
        level = (level - magnitude) * (level < magnitude ? attack : release) + magnitude;
        if (!(level >= 1e-30 && level <= 1e300))
            level = 0.0;

        // The idle offset is added after the envelope has read the input, so it never raises the
        // level.
        if (idle) {
            left[i] += 1e-6f;
            if (stereo)
                right[i] += 1e-6f;
        }

        resonanceS = resonanceTarget * resonanceB + resonanceA * resonanceS;
        if (!(std::fabs(resonanceS) >= 1e-15f))
            resonanceS = 0.0f;

        // Example: cutoff 1 and envelope 0 give target 0.88, fed to the smoother squared as
        // 0.7744; at 44100 Hz the low-pass ladder then settles near 0.7744 x 22050 + 5, about
        // 17080 Hz.
        float target = static_cast<float>(level) * 0.2f * envelopeAmount * 3.0f + 0.88f * cutoffTarget;
        target = std::clamp(target, 0.1f, 1.0f);
        cutoffS = target * target * cutoffB + cutoffA * cutoffS;

        // Resonance is held to 0.1..1 and scaled, so rz lies in 0.09..0.9 and the ladder resonance
        // k in 0.36..3.6.
        const float rz = std::clamp(resonanceS, 0.1f, 1.0f) * 0.9f;

        if (filterType == 1) {
            const float f = 0.8f * cutoffS;
            const float outLeft = fourPoleSample(0, left[i], f, rz);
            right[i] = stereo ? fourPoleSample(1, right[i], f, rz) : outLeft;
            left[i] = outLeft;
        } else if (filterType == 0 || filterType == 2) {
            const float m = filterType == 0 ? cutoffS : 0.9f * cutoffS;
            const float hz = std::max(5.0f, m * rateF * 0.5f + 5.0f);
            const float k = std::clamp(rz, 0.0f, 1.8f) * 4.0f;
            for (LadderFilter& ladderFilter : ladders) {
                ladderFilter.setMode(filterType);
                ladderFilter.setCutoff(hz);
                ladderFilter.setResonance(k);
            }
            if (stereo) {
                float outLeft;
                float outRight;
                LadderFilter::processPair(ladders[0], left[i], ladders[1], right[i], outLeft, outRight);
                left[i] = checkedLadderOutput(0, outLeft);
                right[i] = checkedLadderOutput(1, outRight);
            } else {
                left[i] = checkedLadderOutput(0, ladders[0].process(left[i]));
                right[i] = left[i];
            }
        }
    }
}

bool FilterEffect::stateIsHealthy() const {
    if (!effectmath::isHealthy(level) || !effectmath::isHealthy(cutoffS) || !effectmath::isHealthy(resonanceS))
        return false;
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s <= 5; ++s)
            if (!effectmath::isHealthy(ladders[c].state(s)))
                return false;
        for (int s = 0; s <= 4; ++s)
            if (!effectmath::isHealthy(fourPoles[c].state(s)))
                return false;
    }
    return true;
}

}  // namespace skinthunder
