/*
 * Runs a stereo flanger in place: update() maps the raw 0..1 parameters to six targets, and
 * process() moves the double-precision smoothers towards them each sample, advances the LFO phase,
 * writes input plus feedback into the delay lines and subtracts an interpolated delayed read from
 * the dry signal. The constructor and prepare() clear all state through restart() before calling
 * update().
 */
#include "engine/effects/FlangerEffect.h"

#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::clamp01;
using effectmath::flushDenormal;

namespace {

// What the lines store: denormals as 0, and a NaN or an infinity (from the input) as 0 as
// well, so it never circulates through the feedback.
inline float lineValue(float v) {
    const float magnitude = std::fabs(v);
    // The range test fails for NaN as well as for zero, denormals and infinities, so all of these
    // are stored as 0.
    return magnitude >= FLT_MIN && magnitude <= FLT_MAX ? v : 0.0f;
}

}  // namespace

FlangerEffect::FlangerEffect() {
    restart();
    coefficient = std::exp(-0.035618964582681656);
    update();
}

void FlangerEffect::prepare(double sampleRate, int) {
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    restart();
    coefficient = std::exp(-6.2831855 / (rate * 0.04));
    update();
}

void FlangerEffect::restart() {
    smoothed.fill(0.0);
    target.fill(0.0f);
    lines.clear();
    writeIndex = 0;
    lfoPhase = 0.0f;
    lastLeft = 0.0f;
    lastRight = 0.0f;
}

bool FlangerEffect::setParameter(int index, double value) {
    const float v = static_cast<float>(clamp01(value));
    switch (index) {
        case kMix:
            rawMix = v;
            break;
        case kDelay:
            rawDelay = v;
            break;
        case kRate:
            rawRate = v;
            break;
        case kDepth:
            rawDepth = v;
            break;
        case kFeedback:
            rawFeedback = v;
            break;
        default:
            return false;
    }
    update();
    return false;
}

void FlangerEffect::update() {
    // Example at the defaults (delay 0.1, depth 1, feedback 0.9): b = 0.3475, D = 241.5 samples,
    // so base 0 and sweep 241.5; feedback (0.1 x 0.5) x 1.9 - 0.95 = -0.855.
    const float b = rawDelay * 0.725f + 0.275f;
    const float c = std::pow(10.0f, rawRate * 3.0f - 2.0f);
    target[kSmoothIncrement] = static_cast<float>(2.0 * c / rate);

    const float d = b * kMaxDelay * b;
    target[kSmoothBase] = d - d * rawDepth;
    target[kSmoothSweep] = d * rawDepth;

    target[kSmoothWet] = rawMix * 0.82f;
    target[kSmoothDry] = 1.0f - rawMix;

    if (rawRate < 0.01f) {
        target[kSmoothIncrement] = 0.0f;
        lfoPhase = 0.0f;
    }

    target[kSmoothFeedback] = ((1.0f - rawFeedback) * 0.5f) * 1.9f - 0.95f;
}

void FlangerEffect::process(const EffectBlock& block) {
    const float* const in[2] = {block.left, block.right};
    float* const out[2] = {block.left, block.right};
    const int count = block.count;
    if (rawRate < 0.01f)
        lfoPhase = 0.0f;
    const double a = coefficient;
    const double ac = 1.0 - coefficient;
    lines.markWritten();
    float* const lineLeft = lines.data();
    float* const lineRight = lines.data() + kLineSize;
    for (int n = 0; n < count; ++n) {
        const float inL = in[0][n];
        const float inR = in[1][n];

        float v[kSmootherCount];
        for (int s = 0; s < kSmootherCount; ++s) {
            smoothed[s] = flushDenormal(ac * target[s] + a * smoothed[s]);
            v[s] = static_cast<float>(smoothed[s]);
        }

        lfoPhase += v[kSmoothIncrement];
        // Phase stays in (-1, 1]: the parabola 1 - phase^2 is 0 at the ends and 1 at phase 0, so
        // the delay swings between base and base + sweep.
        if (lfoPhase > 1.0f)
            lfoPhase -= 2.0f;

        // The write position steps backwards, so index i + whole holds the sample written whole
        // steps earlier; with at most 2000 samples of delay, j1 never wraps onto the slot just
        // written.
        const int i = (writeIndex - 1) & kLineMask;
        const float fb = v[kSmoothFeedback];
        lineLeft[i] = lineValue(fb * lastLeft + inL);
        lineRight[i] = lineValue(fb * lastRight + inR);

        const float delay = (1.0f - lfoPhase * lfoPhase) * v[kSmoothSweep] + v[kSmoothBase];
        // The smoothed delay is not negative, so the cast takes the lower neighbouring sample and
        // frac lies in [0, 1).
        const int whole = static_cast<int>(delay);
        const float frac = delay - static_cast<float>(whole);
        const int j = (i + whole) & kLineMask;
        const int j1 = (j + 1) & kLineMask;
        lastLeft = lineLeft[j] + (lineLeft[j1] - lineLeft[j]) * frac;
        lastRight = lineRight[j] + (lineRight[j1] - lineRight[j]) * frac;

        out[0][n] = flushDenormal(v[kSmoothDry] * inL - v[kSmoothWet] * lastLeft);
        out[1][n] = flushDenormal(v[kSmoothDry] * inR - v[kSmoothWet] * lastRight);

        writeIndex = i;
    }
    if (std::fabs(lastLeft) <= 1e-10f) {
        lastLeft = 0.0f;
        lastRight = 0.0f;
    }
}

}  // namespace skinthunder
