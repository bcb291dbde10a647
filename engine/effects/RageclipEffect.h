#pragma once

#include "engine/effects/Effect.h"

namespace skinthunder {

// The RAGECLIP effect of one strip: three one-pole high-pass sections remove low end and
// offset, the result is hard-limited to +-1, driven by 4 to 100 (smoothed), shaped by a
// rational clipper curve, limited to +-0.8 and scaled by 0.25, so the output never
// exceeds 0.2 in magnitude. One channel; the slot entry copies the result to the right.
// 72 bytes per strip, nothing shared.
class RageclipEffect final : public Effect {
public:
    static constexpr double kDefaultRate = 44100.0;
    static constexpr float kOutputGain = 0.25f;

    // The parameters, in id order: clipdrive, cliptune.
    enum Parameter { kDrive, kTune, kParameterCount };

    // Rate 44100, drive 0.5, tune 0.075 with its filter coefficient, the 4 ms drive
    // smoother of the 44100 Hz design, all states zero.
    RageclipEffect();

    // Takes the engine's sample rate (44100 when not positive), sets the drive smoother
    // to exp(-2 pi / (0.04 rate)) (a 40 ms period) and clears the smoother and the three
    // filter states.
    void prepare(double rate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the filter states.
    void reset() override {}

    // clipdrive: the drive target the smoother follows (single precision; pre-gain
    // max(4, 100 x drive)). cliptune: the tune (single precision) and the filter
    // coefficient f = cliptune x 0.025 + 0.001700675.
    bool setParameter(int index, double value) override;

    // Processes the left channel in place and copies it over the right one. States below
    // 1e-30 are cleared at the end of the block, so a silent tail ends in exact zeros
    // instead of the sub-normal range.
    void process(const EffectBlock& block) override;

    // Current settings and coefficients, for inspection.
    float drive() const { return driveTarget; }
    float tune() const { return tuneValue; }
    double filterCoefficient() const { return coefficient; }
    // The per-sample step of the one-pole sections: 44100 / (4 rate) x f. The sections
    // were designed for a four-times oversampled path, hence the 4.
    double stepCoefficient() const;
    double rate() const { return sampleRate; }
    float smootherCoefficient() const { return smoothA; }
    float smoothedDrive() const { return smoothed; }

    // True when a state value is non-zero but below the smallest normal float.
    bool hasSubnormalState() const;

private:
    // One channel in place.
    void processChannel(float* buffer, int count);

    double sampleRate = kDefaultRate;
    bool fourTimes = true;
    float driveTarget = 0.5f;
    float tuneValue = 0.075f;
    double coefficient;
    float smoothA;
    float smoothB;
    float smoothed = 0.0f;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};

}  // namespace skinthunder
