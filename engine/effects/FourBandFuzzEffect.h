#pragma once

#include <array>
#include <cmath>

#include "engine/effects/Biquad.h"
#include "engine/effects/Effect.h"
#include "engine/effects/Oversampler.h"

namespace skinthunder {

// The 4BAND-FUZZ effect of one strip: the signal is oversampled eight times, split into
// a low-pass band (147 Hz), two band-passes (587 Hz and 2490 Hz) and a high-pass band
// (4980 Hz), each band is driven through its own soft-saturation curve, and the sum is
// decimated back. Distorting at the high rate keeps the harmonics from folding back.
// The design uses a fixed 44100 Hz reference rate whatever the engine runs at, so the
// band frequencies scale with the rate.
//
// All working memory lives inside the object (about 7 KB): the upsampled chunk, the
// band sum and the oversampler's histories, so processing never allocates. The
// oversampler kernels are shared by all instances. A band output below the smallest
// normal float counts as 0, and a silent input ends each filter's decaying tail there
// (Biquad::endSilentTail), so silence ends in exact zeros; silence into that resting
// state is not computed at all.
class FourBandFuzzEffect final : public Effect {
public:
    // The parameters, in id order: the drives of the low, low-mid, high-mid and high
    // bands (fuzzeqldrive, fuzzeqlmdrive, fuzzeqhmdrive, fuzzeqhdrive).
    enum Parameter { kLowDrive, kLowMidDrive, kHighMidDrive, kHighDrive, kParameterCount };

    static constexpr int kBands = 4;
    static constexpr int kFactor = Oversampler::kFactor;
    static constexpr int kChunk = 64;  // input samples per internal chunk
    static constexpr double kReferenceRate = 44100.0;
    static constexpr double kBandPassQ = 0.7071067811865476;

    // Sets the fixed levels (input, wet and pre-gain 1, dry 0.01), the construction
    // drives 0.6, 0.6, 0.4, 0.6 and builds the oversampler (and with the first instance,
    // the shared kernels). The band filters are designed on the first processed block.
    FourBandFuzzEffect();

    // The design is fixed at 44100 Hz whatever the rate, and bypass or slot changes keep
    // every state: nothing to do.
    void prepare(double, int) override {}
    void reset() override {}

    // The drive of band `index` (0 low .. 3 high): the raw value 0..1 stored in single
    // precision.
    bool setParameter(int index, double value) override;

    // Processes the left channel at eight times the rate and copies it to the right
    // channel (the effect is mono; the right input is discarded). The result does not
    // depend on how the caller splits its blocks.
    void process(const EffectBlock& block) override;

    float bandDrive(int band) const;

    // Designs the four band filters for the rate factor x 44100, clears their states and
    // the oversampler's rings, and remembers the factor. Runs by itself on the first
    // block; the engine need not call it.
    void designBands(int factor);

    // pi / 9, the scale of the saturation curve.
    static constexpr double kShapeScale = 0.3490658654106988;

    // The band saturation curve: with k = 150 v, y = x (k + 3) pi/9 / (|x| k + pi).
    // Drive 0 gives y = x / 3; drive 1 flattens towards 153 pi / 1350 (about 0.356).
    // Single precision, with (k + 3) pi / 9 formed in double and rounded once; the band
    // loop evaluates exactly this, four samples at a time.
    static float shapeGain(float drive) {
        return static_cast<float>(static_cast<double>(150.0f * drive + 3.0f) * kShapeScale);
    }
    static float waveshape(float x, float drive) {
        return x * shapeGain(drive) / (std::fabs(x) * (150.0f * drive) + 3.1415927f);
    }

    // The band filter of band index (0..3) and the oversampler, for inspection.
    const Biquad& band(int index) const { return bands[index]; }
    const Oversampler& oversampler() const { return resampler; }
    // The factor the band filters were last designed for; 0 until the first block.
    int designFactor() const { return designedFactor; }

    // The fixed levels: input, wet and pre-gain 1 (setting 0.8), dry 0.01 (setting 0).
    float inputLevel() const { return input; }
    float wetLevel() const { return wet; }
    float dryLevel() const { return dry; }
    float preGain() const { return pre; }

    // True when any filter or ring state sits in the sub-normal float range.
    bool hasSubnormalState() const;

    // Whether the wide form runs where the processor has it (see WideForm.h); both
    // forms give the same results.
    void allowWideForm(bool allow);

private:
    // One channel in place, in chunks of 64 input samples so the band buffers stay fixed
    // in size.
    void processChannel(float* samples, int count);
    void processChunk(const float* in, float* out, int count);
    // True when every filter state and both oversampler histories are exactly zero.
    bool resting() const;
    // The band filters, the saturation curves and the band sum over the first highCount
    // upsampled samples (a multiple of 4) into summed; the plain and the wide form.
    void bandsPlain(int highCount);
    void bandsWide(int highCount);
    template <typename D>
    void runBands(int highCount);

    bool bypass = false;
    int factor = kFactor;
    int designedFactor = 0;
    float input;
    float wet;
    float dry;
    float pre;
    bool wide;  // the processor runs the wide form
    std::array<float, kBands> drives{};
    std::array<Biquad, kBands> bands{};
    Oversampler resampler;
    std::array<float, kChunk * kFactor> upsampled{};
    std::array<float, kChunk * kFactor> summed{};
};

}  // namespace skinthunder
