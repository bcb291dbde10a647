#pragma once

#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

// A four-stage ladder filter, oversampled four times by linear interpolation of the
// input, with a soft clipper (a rational tanh-like curve, hard at +-3) at the input of
// the first stage and resonance feedback from the last stage. The output tap selects
// the response: 0 four-pole low-pass, 1 two-pole low-pass, 2 band-pass, 3 one-pole
// band-pass, 4 and 5 notch-like mixes. The FILTER effect uses modes 0 and 2.
//
// The stage coefficient g and the resonance compensation c come from a polynomial in
// the normalised cutoff, so a cutoff change costs no transcendental function and the
// FILTER can move the cutoff every sample.
//
// The clipper bounds the first stage's input to -1..1 and every stage is a convex mix
// of its input and its previous output, so the stages stay within -1..1 whatever the
// resonance. States that decay below 1e-20 are set to zero at the end of each sample,
// and scaled inputs below 1e-20 count as zero: a filter fed silence would otherwise
// settle on denormal numbers (one-pole decays in single precision stop at the smallest
// denormal) and stay there.
//
// All arithmetic is single precision.
class LadderFilter {
public:
    // Sets the sample rate and the quarter period (the filter runs four sub-steps per
    // sample), feedback input share 0.5, input gain 0.5, resonance 0.8, previous input 0,
    // mode 0 and a cutoff of 5000 Hz (at most 0.425 x rate). The stage states are kept.
    void init(float newRate);

    // Cutoff in Hz; computes g and c for min(hz, 0.425 x rate).
    void setCutoff(float hz) {
        cutoffHz = hz;
        const float limit = 0.425f * rate;
        const float w = (hz < limit ? hz : limit) * 2.0f * 3.1415927f * quarterPeriod;
        const float w2 = w * w;
        const float w4 = w2 * w2;
        g = 0.9892f * w - 0.4324f * w2 + 0.1381f * w2 * w - 0.0202f * w4;
        c = 1.006f + 0.0536f * w - 0.095f * w2 - 0.05f * w4;
    }

    // Resonance k: 0 none; the FILTER uses 0.36 .. 3.6.
    void setResonance(float resonance) { k = resonance; }
    // Output tap 0..5 (see above); any other value gives silence.
    void setMode(int tap) { mode = tap; }
    // Gain applied to the input before everything else (the engine uses 2.0).
    void setInputGain(float gain) { inputGain = gain; }

    // One output sample.
    float process(float x) {
        x = scaledInput(x);
        Stages st = stages;
        const float feedback = k * c;
        const float share = x * feedbackShare;
        float result = 0.0f;
        for (int step = 0; step < 4; ++step)
            result += subStep(st, x, step, feedback, share);
        finishSample(st, x);
        return result;
    }

    // One output sample of each of two ladders, with exactly the arithmetic of process.
    // The sub-steps of the two filters are interleaved: each ladder is a long chain of
    // dependent operations, and interleaving lets the processor run the two chains side
    // by side, which nearly halves the cost of a stereo sample.
    static void processPair(LadderFilter& a, float xa, LadderFilter& b, float xb, float& ya, float& yb) {
        xa = a.scaledInput(xa);
        xb = b.scaledInput(xb);
        Stages sa = a.stages;
        Stages sb = b.stages;
        const float feedbackA = a.k * a.c;
        const float feedbackB = b.k * b.c;
        const float shareA = xa * a.feedbackShare;
        const float shareB = xb * b.feedbackShare;
        float ra = 0.0f;
        float rb = 0.0f;
        for (int step = 0; step < 4; ++step) {
            ra += a.subStep(sa, xa, step, feedbackA, shareA);
            rb += b.subStep(sb, xb, step, feedbackB, shareB);
        }
        a.finishSample(sa, xa);
        b.finishSample(sb, xb);
        ya = ra;
        yb = rb;
    }

    // Zeroes the stage states and the previous input (used to recover from a
    // non-finite input); coefficients, gain and mode are kept.
    void clearState();

    float sampleRate() const { return rate; }
    float coefficient() const { return g; }
    float compensation() const { return c; }
    float cutoff() const { return cutoffHz; }
    float resonance() const { return k; }
    float inputGainValue() const { return inputGain; }
    int tapMode() const { return mode; }
    // Stage outputs 1..4, the previous clipper output (5) and the previous input (0).
    float state(int index) const;

private:
    static constexpr float kFlushLevel = 1e-20f;

    float scaledInput(float x) const { return effectmath::flushBelow(x * inputGain, kFlushLevel); }

    // The stage outputs and the previous stage inputs; copied into locals for the
    // duration of a sample so that the dependent chain runs in registers.
    struct Stages {
        float y1 = 0.0f, y2 = 0.0f, y3 = 0.0f, y4 = 0.0f;
        float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
    };

    // Sub-step 0..3 of a sample: the input interpolated between the previous and the
    // present (scaled) input, the feedback (y4 - x x share) x k x c, the clipper and the
    // four stages; returns a quarter of the selected tap.
    float subStep(Stages& s, float x, int step, float feedback, float share) const {
        const float b = 0.25f * static_cast<float>(step);
        const float u = (1.0f - b) * x + b * previousInput - (s.y4 - share) * feedback;
        float v;
        if (u > 3.0f)
            v = 1.0f;
        else if (u < -3.0f)
            v = -1.0f;
        else
            v = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
        s.y1 = (v * 0.7692308f + s.p0 * 0.23076923f - s.y1) * g + s.y1;
        s.y2 = (s.y1 * 0.7692308f + s.p1 * 0.23076923f - s.y2) * g + s.y2;
        s.y3 = (s.y2 * 0.7692308f + s.p2 * 0.23076923f - s.y3) * g + s.y3;
        s.y4 = (s.y3 * 0.7692308f + s.p3 * 0.23076923f - s.y4) * g + s.y4;
        s.p0 = v;
        s.p1 = s.y1;
        s.p2 = s.y2;
        s.p3 = s.y3;
        float t;
        switch (mode) {
            case 0:
                t = s.y4;
                break;
            case 1:
                t = s.y2;
                break;
            case 2:
                t = 4.0f * (s.y2 + s.y4) - 8.0f * s.y3;
                break;
            case 3:
                t = 2.0f * (s.y1 - s.y2);
                break;
            case 4:
                t = x + s.y4 - 4.0f * (s.y1 + s.y3) + 6.0f * s.y2;
                break;
            case 5:
                t = x + s.y2 - 2.0f * s.y1;
                break;
            default:
                t = 0.0f;
                break;
        }
        return 0.25f * t;
    }

    // Stores the stages and the input for the next sample's interpolation, setting
    // decayed states to exactly zero.
    void finishSample(Stages& s, float x) {
        previousInput = x;
        flush(s.y1);
        flush(s.y2);
        flush(s.y3);
        flush(s.y4);
        flush(s.p0);
        s.p1 = s.y1;
        s.p2 = s.y2;
        s.p3 = s.y3;
        stages = s;
    }

    static void flush(float& value) { value = effectmath::flushBelow(value, kFlushLevel); }

    float rate = 0.0f;
    float quarterPeriod = 0.0f;
    float g = 0.0f;
    float c = 0.0f;
    float cutoffHz = 0.0f;
    float k = 0.0f;
    float feedbackShare = 0.0f;
    float inputGain = 0.0f;
    Stages stages;
    float previousInput = 0.0f;
    int mode = 0;
};

}  // namespace skinthunder
