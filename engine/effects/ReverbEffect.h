#pragma once

#include <cstdint>

#include "engine/effects/Effect.h"
#include "engine/effects/ReverbNetwork.h"

namespace skinthunder {

// REVERB slot effect of one strip: the ReverbNetwork plus smoothed dry and wet gains and
// the parameter mapping. The stereo width is fixed at full width, so each output is
// network output x wet + dry input x dry.
//
// A tiny positive noise (below 1e-9) is added to both dry channels on every sample.
// It keeps the network's recirculating states far above the denormal range, and it
// means the output of a silent input is not exactly 0: with the wet path open it
// settles at a few 1e-9 (below -160 dBFS). At a low-pass value of 1 (rates up to
// 44.1 kHz) the kept low-pass also leaves a tail at half the sample rate, around 1e-4
// after loud input, that takes minutes to die away (see TwoPoleLowpass).
//
// The dry and wet smoothers (state = target x (1 - a) + a x state) keep their state in
// double precision: in single precision the recursion stalls about a hundred steps of
// the float grid short of its target (a dry gain of 1 would settle at 0.999994); in
// double it lands on the float target exactly, so dry 1 and wet 0 give back the input
// plus the noise. Smoother states and output samples below the smallest normal float
// are written as 0.
//
// Memory: the network's pool holds the delay storage for the current rate (20730 floats,
// about 83 KB, at 44.1 kHz; 89920 at 192 kHz), sized when the rate changes; nothing else
// is on the heap.
class ReverbEffect final : public Effect {
public:
    // The parameters, in id order: rev3dry, rev3wet, rev3size, rev3locut, rev3hicut.
    enum Parameter { kDry, kWet, kSize, kLowCut, kHighCut, kParameterCount };

    // Builds the network for 44100 Hz with the strip's default parameter values
    // (dry 1, wet 0.5, size 0.66, low-pass 0.85, high-pass 0.15).
    ReverbEffect();

    // Rebuilds the network (see rebuild) when the rate differs from the one it was last
    // built for; otherwise the tail and the smoothers carry on.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Drops the tail (see clear).
    void reset() override { clear(); }

    // Maps the raw normalised value v (clamped to 0..1) of a parameter:
    //   dry gain = (20^v - 1) / 19;  wet gain = (20^v - 1) / 19;
    //   size: network feedback S = (1 - (20^(1 - v) - 1) / 19) x 0.99;
    //   rev3locut: control value of the network's kept low-pass = (20^v - 1) / 19 (lower
    //   values darken the reverb);
    //   rev3hicut: control value of the network's subtracted low-pass = (20^v - 1) / 19
    //   (higher values thin out the lows).
    bool setParameter(int index, double value) override;

    // Processes the block in place: per sample the dry and wet gains move one step
    // towards their targets, the noise is added to both inputs, and the output is
    // network x wet + input x dry.
    void process(const EffectBlock& block) override;

    void populateUsedStorage() override { net.populateIfUsed(); }

    // Rebuilds the network for `rate` (truncated to whole Hz; 44100 when not positive):
    // new line lengths, zero buffers, fresh modulators, noise seed 1, both gain smoothers
    // at 0 with a coefficient exp(-2 pi / (0.03 x rate)), and the network's feedback and
    // filter values recomputed from the stored raw parameter values.
    // Main thread only (construction and prepare): the storage is sized for the rate.
    void rebuild(double rate);

    // Drops the tail: zeroes the network's buffers and filter states (the lines'
    // interpolation states keep a faint trace, see ReverbNetwork::clear). Parameters,
    // smoothers, modulators and the noise seed stay. Called when a slot switches to
    // REVERB or the bypass of a slot holding it changes.
    void clear();

    // Whether the network's wide form runs where the processor has it (see WideForm.h);
    // both forms give the same results.
    void allowWideForm(bool allow) { net.allowWideForm(allow); }

    float dryGain() const { return dryTarget; }
    float wetGain() const { return wetTarget; }
    float drySmoothed() const { return static_cast<float>(dryState); }
    float wetSmoothed() const { return static_cast<float>(wetState); }
    double smootherCoefficient() const { return coefficient; }
    std::int32_t noiseSeed() const { return seed; }
    const ReverbNetwork& network() const { return net; }

    // (20^v - 1) / 19: 0 at v = 0, 1 at v = 1, an audio-taper curve between.
    static float taper(float v);
    // (1 - (20^(1 - v) - 1) / 19) x 0.99
    static float sizeFeedback(float v);

private:
    void applyRawValues();
    // At most ReverbNetwork::kMaxBlock frames in place.
    void processChunk(float* left, float* right, int count);

    ReverbNetwork net;
    double builtRate = 44100.0;
    float dryTarget = 1.0f;
    float wetTarget = 0.0f;
    float rawSize = 0.66f;
    float rawLowpass = 0.85f;
    float rawHighpass = 0.15f;
    double coefficient = 0.0;
    double dryState = 0.0;
    double wetState = 0.0;
    std::int32_t seed = 1;
};

}  // namespace skinthunder
