#pragma once

#include <array>

#include "engine/effects/Effect.h"
#include "engine/effects/EffectStorage.h"

namespace skinthunder {

// SYNTHVERB slot effect of one strip: eight damped feedback combs and four allpasses
// per channel with fixed lengths (tuned for 44.1 kHz and kept at every rate), fed with
// the mono sum of both inputs. All delay storage (25450 floats, about 100 KB) is reserved
// by the constructor and takes memory only as far as it is written (EffectStorage), so
// nothing is ever allocated after construction.
//
// Every value read back from a delay buffer or a damping filter state is flushed to 0
// when it is zero or denormal, so a decaying tail ends in exact silence instead of
// lingering in slow denormal arithmetic. Output samples are flushed the same way, so
// the next effect in the strip never receives a denormal either.
class SynthverbEffect final : public Effect {
public:
    // The parameters, in id order: rev1dry, rev1wet, rev1size, rev1filter.
    enum Parameter { kDry, kWet, kSize, kFilter, kParameterCount };

    static constexpr int kCombs = 8;      // per channel
    static constexpr int kAllpasses = 4;  // per channel
    static constexpr int kStereoSpread = 23;
    static constexpr std::array<int, kCombs> kCombLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<int, kAllpasses> kAllpassLengths{556, 441, 341, 225};
    static constexpr float kAllpassFeedback = 0.5f;
    static constexpr float kInputGain = 0.015f;

    // Wet 0.6, room size 0.84, dry 1, damping 0.2, width 1, freeze off; buffers zero.
    SynthverbEffect();

    // The buffers are fixed in size; prepare only clears them.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Drops the tail (see clear).
    void reset() override { clear(); }

    // Maps the raw normalised value v (clamped to 0..1) of a parameter:
    // dry = (v x 0.5) x 2; wet = (v x 1/3) x 3; room size (comb feedback) = v x 0.28 + 0.7;
    // damping = v x 0.4. Wet, size and damping are followed by update().
    bool setParameter(int index, double value) override;

    // Processes the block in place. Per channel: outL = yL x wet1 + yR x wet2 + inL x dry
    // (mirrored for the right).
    void process(const EffectBlock& block) override;

    void populateUsedStorage() override { storage.populateIfUsed(); }

    // Freeze at 0.5 or more: the combs recirculate with feedback 1 and no input, and
    // clear() keeps the frozen tail. The slot never freezes; kept for completeness of
    // the comb model. Followed by update().
    void setFreezeMode(float mode);

    // Recomputes the derived values (wet1, wet2, input gain) and writes feedback,
    // damp1 and damp2 = 1 - damp1 into all sixteen combs.
    void update();

    // Zeroes every comb and allpass buffer unless frozen. Indices and the combs'
    // damping states are kept. Called by prepare and when a slot switches to
    // SYNTHVERB or the bypass of a slot holding it changes.
    void clear();

    float dry() const { return dryGain; }
    float wet() const { return wetGain; }
    float roomSize() const { return room; }
    float damping() const { return damp; }
    float wet1() const { return wetLeftRight; }
    float wet2() const { return wetCross; }
    float inputGain() const { return gain; }
    float combFeedback(int channel, int comb) const { return combs[channel][comb].feedback; }
    float combDamp1(int channel, int comb) const { return combs[channel][comb].damp1; }
    float combDamp2(int channel, int comb) const { return combs[channel][comb].damp2; }
    int combLength(int channel, int comb) const { return combs[channel][comb].length; }
    int allpassLength(int channel, int stage) const { return allpasses[channel][stage].length; }

    // Floats of delay storage: both channels' combs and allpasses, the right ones 23
    // samples longer.
    static constexpr int kStorageFloats = 2 * (1116 + 1188 + 1277 + 1356 + 1422 + 1491 + 1557 + 1617) +
                                          kCombs * kStereoSpread + 2 * (556 + 441 + 341 + 225) +
                                          kAllpasses * kStereoSpread;

private:
    struct Comb {
        int offset = 0;
        int length = 0;
        int index = 0;
        float feedback = 0.0f;
        float damp1 = 0.0f;
        float damp2 = 0.0f;
        float store = 0.0f;
    };
    struct Allpass {
        int offset = 0;
        int length = 0;
        int index = 0;
    };

    float processComb(Comb& comb, float input);
    float processAllpass(Allpass& allpass, float input);

    std::array<std::array<Comb, kCombs>, 2> combs;
    std::array<std::array<Allpass, kAllpasses>, 2> allpasses;
    EffectStorage storage{kStorageFloats};

    float gain = kInputGain;
    float room = 0.84f;
    float damp = 0.2f;
    float wetGain = 0.6f;
    float dryGain = 1.0f;
    float width = 1.0f;
    float freeze = 0.0f;
    float wetLeftRight = 0.0f;
    float wetCross = 0.0f;
};

}  // namespace skinthunder
