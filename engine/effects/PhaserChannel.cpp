#include "engine/effects/PhaserChannel.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::clamp01;
using effectmath::flushDenormal;

PhaserChannel::PhaserChannel() {
    setup(44100.0, 440.0, 1600.0);
    lastCoefficient = (1.0f - dmin) / (1.0f + dmin);
}

void PhaserChannel::setup(double sampleRate, double minHz, double maxHz) {
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    dmin = static_cast<float>(minHz / (rate / 2.0));
    dmax = static_cast<float>(maxHz / (rate / 2.0));
    phaseIncrement = (lfoRate / rate) * kTwoPi;
}

void PhaserChannel::setRate(double value) {
    lfoRate = clamp01(value);
    phaseIncrement = lfoRate / rate * kTwoPi;
}

void PhaserChannel::setFeedback(double value) {
    feedbackGain = static_cast<float>(clamp01(value) * 0.94);
}

void PhaserChannel::setDepth(double value) {
    depthGain = static_cast<float>(clamp01(value));
}

void PhaserChannel::process(float* buffer, int count) {
    const float span = dmax - dmin;
    if (count > 0 && feedbackState == 0.0f && allStagesZero() && effectmath::allZero(buffer, count)) {
        // Silence through resting stages gives zeros; only the LFO moves on, and the
        // coefficient of the last sample is kept for inspection.
        double phaseOfLast = lfoPhase;
        for (int n = 0; n < count; ++n) {
            phaseOfLast = lfoPhase;
            lfoPhase += phaseIncrement;
            if (lfoPhase >= kWrap)
                lfoPhase -= kWrap;
        }
        const float d = dmin + span * (std::sin(static_cast<float>(phaseOfLast)) + 1.0f) * 0.5f;
        lastCoefficient = (1.0f - d) / (1.0f + d);
        std::fill(buffer, buffer + count, 0.0f);
        return;
    }
    float k = lastCoefficient;
    for (int n = 0; n < count; ++n) {
        const float x = buffer[n];
        const float s = std::sin(static_cast<float>(lfoPhase));
        lfoPhase += phaseIncrement;
        if (lfoPhase >= kWrap)
            lfoPhase -= kWrap;

        const float d = dmin + span * (s + 1.0f) * 0.5f;
        k = (1.0f - d) / (1.0f + d);

        float u = x + feedbackState * feedbackGain;
        float y = u;
        for (float& z : stages) {
            y = z - k * u;
            z = flushDenormal(k * y + u);
            u = y;
        }
        feedbackState = flushDenormal(y);
        buffer[n] = flushDenormal((y * depthGain + x) * 0.8f);
    }
    lastCoefficient = k;
    // A NaN or an infinity in the input reaches every stage and the feedback; they start
    // again from rest, so it never outlives its block.
    if (!std::isfinite(feedbackState)) {
        stages.fill(0.0f);
        feedbackState = 0.0f;
    }
}

}  // namespace skinthunder
