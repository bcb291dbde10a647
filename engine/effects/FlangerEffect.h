#pragma once

#include <array>

#include "engine/effects/Effect.h"
#include "engine/effects/EffectStorage.h"

namespace skinthunder {

// FLANGER slot effect of one strip: a short stereo delay (up to 2000 samples) whose
// length follows a parabolic sweep, with negative feedback, subtracted from the dry
// signal. Parameters are mapped to targets by update(); six one-pole smoothers move the
// working values towards the targets per sample. The two 2048-float delay lines live
// inside the object (16 KB), so nothing is allocated after construction.
//
// The parameter smoothers (state = target x (1 - a) + a x state) keep their state in
// double precision: in single precision the recursion stalls about a hundred steps of
// the float grid short of its target (a gain of 1 would settle at 0.999994); in double
// it lands on the float target exactly. Smoother states and output samples below the
// smallest normal float are written as 0, so decaying tails end in exact zeros and never
// leave denormals behind for the next effect in the strip. The delay-line writes are
// flushed the same way, so a recirculating tail ends in zeros.
class FlangerEffect final : public Effect {
public:
    // The parameters, in id order: flangermix, flangerdelay, flangerrate, flangerdepth,
    // flangerfeedback.
    enum Parameter { kMix, kDelay, kRate, kDepth, kFeedback, kParameterCount };

    static constexpr int kLineSize = 2048;  // power of two: indices wrap with a mask
    static constexpr int kLineMask = kLineSize - 1;
    static constexpr float kMaxDelay = 2000.0f;

    // Rate 44100 Hz, smoother coefficient exp(-2 pi / 176.4), the prepare defaults for
    // the raw parameters (rate 0.2, delay 0.1, mix 0.47, feedback 0.9, depth 1), lines
    // zero, then update().
    FlangerEffect();

    // Restarts for `rate` Hz (44100 when not positive): six smoothers with coefficient
    // exp(-2 pi / (0.04 x rate)) at 0; lines zero; write index, phase and feedback
    // states 0; then update() with the parameter values kept. Main thread (prepare).
    void prepare(double rate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the lines.
    void reset() override {}

    // Stores the raw normalised value (clamped to 0..1) and runs update().
    bool setParameter(int index, double value) override;

    // Processes the block in place. Delay per sample = (1 - phase^2) x sweep + base,
    // linearly interpolated; out = dry x in - wet x delayed. While the rate is below 0.01
    // the sweep is held at phase 0 at the start of every block.
    void process(const EffectBlock& block) override;

    void populateUsedStorage() override { lines.populateIfUsed(); }

    // Recomputes the targets from the raw values:
    // b = delay x 0.725 + 0.275; LFO c = 10^(3 rate - 2) Hz, increment 2c / sample rate;
    // D = 2000 b^2 samples: base delay D - D x depth, sweep depth D x depth;
    // wet 0.82 x mix, dry 1 - mix; a rate below 0.01 stops the sweep at phase 0;
    // feedback ((1 - feedback) x 0.5) x 1.9 - 0.95 (0 at feedback 0, -0.95 at 1).
    void update();

    double sampleRate() const { return rate; }
    double smootherCoefficient() const { return coefficient; }
    float incrementTarget() const { return target[kSmoothIncrement]; }
    float sweepTarget() const { return target[kSmoothSweep]; }
    float baseTarget() const { return target[kSmoothBase]; }
    float wetTarget() const { return target[kSmoothWet]; }
    float dryTarget() const { return target[kSmoothDry]; }
    float feedbackTarget() const { return target[kSmoothFeedback]; }
    float incrementSmoothed() const { return static_cast<float>(smoothed[kSmoothIncrement]); }
    float sweepSmoothed() const { return static_cast<float>(smoothed[kSmoothSweep]); }
    float baseSmoothed() const { return static_cast<float>(smoothed[kSmoothBase]); }
    float wetSmoothed() const { return static_cast<float>(smoothed[kSmoothWet]); }
    float drySmoothed() const { return static_cast<float>(smoothed[kSmoothDry]); }
    float feedbackSmoothed() const { return static_cast<float>(smoothed[kSmoothFeedback]); }
    float phase() const { return lfoPhase; }

private:
    enum Smoother {
        kSmoothSweep,
        kSmoothBase,
        kSmoothIncrement,
        kSmoothFeedback,
        kSmoothDry,
        kSmoothWet,
        kSmootherCount
    };

    void restart();

    double rate = 44100.0;
    float rawRate = 0.2f;
    float rawDelay = 0.1f;
    float rawMix = 0.47f;
    float rawFeedback = 0.9f;
    float rawDepth = 1.0f;

    double coefficient = 0.0;
    std::array<float, kSmootherCount> target{};
    std::array<double, kSmootherCount> smoothed{};

    float lfoPhase = 0.0f;
    float lastLeft = 0.0f;
    float lastRight = 0.0f;
    int writeIndex = 0;
    // The two lines, left then right (kLineSize each); they take memory only once written.
    EffectStorage lines{2 * kLineSize};
};

}  // namespace skinthunder
