#pragma once

#include "engine/effects/Effect.h"

namespace skinthunder {

// The OVERDRIVE effect of one strip: a rational soft saturator,
//   y = ((|x u| + D) L / (x^2 u^2 + |x u| (D - 1) + 1) u + (1 - u)) x,
// with drive D = 19 g + 1 from the gain setting g, dry/wet u, and a level compensation L
// that follows 10^(-D/40) through a slow one-pole (0.999 per sample) so louder drive is
// not simply louder. Gain and dry/wet are smoothed once per block (not per sample) by
// a fixed 0.965 one-pole, so their glide counts blocks. With dry/wet 0 the effect is an
// exact identity. Built once per strip (about 40 bytes), not touched by prepare.
class OverdriveEffect final : public Effect {
public:
    // The parameters, in id order: overdrivegain, overdriveDW.
    enum Parameter { kGain, kDryWet, kParameterCount };

    // Fixed smoother coefficient exp(-2 pi / 176.4) (0.965), every state zero.
    OverdriveEffect();

    // Nothing depends on the rate, and nothing is cleared by prepare or by slot changes.
    void prepare(double, int) override {}
    void reset() override {}

    // Stores the raw 0..1 value of overdrivegain or overdriveDW in single precision.
    bool setParameter(int index, double value) override;

    // Advances both smoothers by one step, derives the block's drive, mix and level
    // target (the two powers are taken here, once per block), shapes the left channel in
    // place and copies it over the right one (mono effect; the right input is discarded).
    void process(const EffectBlock& block) override;

    // The smoothed gain and dry/wet, the level compensation reached and the smoother
    // coefficient, for inspection.
    float smoothedGain() const { return gainState; }
    float smoothedDryWet() const { return mixState; }
    double level() const { return previousLevel; }
    float smootherCoefficient() const { return a; }

    // True when a smoother state is non-zero but below the smallest normal float.
    bool hasSubnormalState() const;

private:
    float gainValue = 0.0f;
    float dryWetValue = 0.0f;
    double currentLevel = 0.0;
    double previousLevel = 0.0;
    float a;
    float complement;
    float gainState = 0.0f;
    float mixState = 0.0f;
};

}  // namespace skinthunder
