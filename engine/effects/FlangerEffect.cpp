#include "engine/effects/FlangerEffect.h"

#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::clamp01;
using effectmath::flushDenormal;
using effectmath::flushTiny;

FlangerEffect::FlangerEffect() {
    restart();
    coefficient = std::exp(-0.035618964582681656);
    update();
}

void FlangerEffect::prepare(double sampleRate) {
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    restart();
    coefficient = std::exp(-6.2831855 / (rate * 0.04));
    update();
}

void FlangerEffect::restart() {
    rawRate = 0.2f;
    rawDelay = 0.1f;
    rawMix = 0.47f;
    rawFeedback = 0.9f;
    rawDepth = 1.0f;
    smoothed.fill(0.0);
    target.fill(0.0f);
    lineLeft.fill(0.0f);
    lineRight.fill(0.0f);
    writeIndex = 0;
    lfoPhase = 0.0f;
    lastLeft = 0.0f;
    lastRight = 0.0f;
}

void FlangerEffect::setMix(double v) {
    rawMix = clamp01(v);
    update();
}

void FlangerEffect::setDelay(double v) {
    rawDelay = clamp01(v);
    update();
}

void FlangerEffect::setRate(double v) {
    rawRate = clamp01(v);
    update();
}

void FlangerEffect::setDepth(double v) {
    rawDepth = clamp01(v);
    update();
}

void FlangerEffect::setFeedback(double v) {
    rawFeedback = clamp01(v);
    update();
}

void FlangerEffect::setParameters(double mix, double delay, double lfoRate, double depth,
                                  double feedback) {
    setMix(mix);
    setDelay(delay);
    setRate(lfoRate);
    setDepth(depth);
    setFeedback(feedback);
}

void FlangerEffect::update() {
    const float b = rawDelay * 0.725f + 0.275f;
    const float c = std::pow(10.0f, rawRate * 3.0f - 2.0f);
    target[kIncrement] = static_cast<float>(2.0 * c / rate);

    const float d = b * kMaxDelay * b;
    target[kBase] = d - d * rawDepth;
    target[kSweep] = d * rawDepth;

    target[kWet] = rawMix * 0.82f;
    target[kDry] = 1.0f - rawMix;

    if (rawRate < 0.01f) {
        target[kIncrement] = 0.0f;
        lfoPhase = 0.0f;
    }

    target[kFeedback] = ((1.0f - rawFeedback) * 0.5f) * 1.9f - 0.95f;
}

void FlangerEffect::process(const float* const in[2], float* const out[2], int count) {
    const double a = coefficient;
    const double ac = 1.0 - coefficient;
    for (int n = 0; n < count; ++n) {
        const float inL = in[0][n];
        const float inR = in[1][n];

        float v[kSmootherCount];
        for (int s = 0; s < kSmootherCount; ++s) {
            smoothed[s] = flushTiny(ac * target[s] + a * smoothed[s]);
            v[s] = static_cast<float>(smoothed[s]);
        }

        lfoPhase += v[kIncrement];
        if (lfoPhase > 1.0f)
            lfoPhase -= 2.0f;

        const int i = (writeIndex - 1) & kLineMask;
        const float fb = v[kFeedback];
        lineLeft[i] = flushDenormal(fb * lastLeft + inL);
        lineRight[i] = flushDenormal(fb * lastRight + inR);

        const float delay = (1.0f - lfoPhase * lfoPhase) * v[kSweep] + v[kBase];
        const int whole = static_cast<int>(delay);
        const float frac = delay - static_cast<float>(whole);
        const int j = (i + whole) & kLineMask;
        const int j1 = (j + 1) & kLineMask;
        lastLeft = lineLeft[j] + (lineLeft[j1] - lineLeft[j]) * frac;
        lastRight = lineRight[j] + (lineRight[j1] - lineRight[j]) * frac;

        out[0][n] = flushDenormal(v[kDry] * inL - v[kWet] * lastLeft);
        out[1][n] = flushDenormal(v[kDry] * inR - v[kWet] * lastRight);

        writeIndex = i;
    }
    if (std::fabs(lastLeft) <= 1e-10f) {
        lastLeft = 0.0f;
        lastRight = 0.0f;
    }
}

}  // namespace skinthunder
