/*
 * Implements a stereo reverb: per channel, eight damped feedback combs run in parallel on the same
 * scaled mono sum of the inputs, and their sum passes through four allpasses in series. The two
 * wet channels are then cross-mixed and added to the dry input. The constructor lays every delay
 * line out back to back in one storage block. After any change to wet, size, damping or freeze,
 * update() must run, because it pushes the derived gains into the comb fields that process()
 * reads. clear() and the non-finite check at the end of process() drop the tail.
 */
#include "engine/effects/SynthverbEffect.h"

#include <algorithm>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::flushDenormal;

namespace {

// Each line takes 2n floats for both channels plus the right channel's extra spread; for example,
// the first comb takes 2 x 1116 + 23 = 2255. The static_assert ties kStorageFloats to the layout
// the constructor builds.
constexpr int storageNeeded() {
    int total = 0;
    for (int n : SynthverbEffect::kCombLengths)
        total += 2 * n + SynthverbEffect::kStereoSpread;
    for (int n : SynthverbEffect::kAllpassLengths)
        total += 2 * n + SynthverbEffect::kStereoSpread;
    return total;
}
static_assert(storageNeeded() == SynthverbEffect::kStorageFloats, "storage must fit every line");

}  // namespace

SynthverbEffect::SynthverbEffect() {
    int offset = 0;
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < kCombs; ++k) {
            // The left channel's combs sit first (offsets 0, 1116, 2304, ...), then its allpasses,
            // then the right channel's lines: its first comb starts at 11024 + 1563 = 12587 with
            // length 1139.
            combs[c][k].offset = offset;
            combs[c][k].length = kCombLengths[k] + c * kStereoSpread;
            offset += combs[c][k].length;
        }
        for (int k = 0; k < kAllpasses; ++k) {
            allpasses[c][k].offset = offset;
            allpasses[c][k].length = kAllpassLengths[k] + c * kStereoSpread;
            offset += allpasses[c][k].length;
        }
    }
    // Members start at wet 0.6, room size 0.84, dry 1, damping 0.2, width 1, no freeze.
    update();
    clear();
}

void SynthverbEffect::prepare(double, int) {
    clear();
}

bool SynthverbEffect::setParameter(int index, double value) {
    const auto v = static_cast<float>(effectmath::clamp01(value));
    switch (index) {
        case kDry:
            // Dry needs no update(): process() reads dryGain directly.
            dryGain = (v * 0.5f) * 2.0f;
            break;
        case kWet:
            wetGain = (v * 0.33333334f) * 3.0f;
            update();
            break;
        case kSize:
            // v = 0 gives feedback 0.7 and v = 1 gives 0.98, so the combs stay below unity gain
            // unless frozen.
            room = v * 0.28f + 0.7f;
            update();
            break;
        case kFilter:
            // update() writes damp2 = 1 - damp1 into the combs; for example, v = 0.5 gives damp1
            // 0.2 and damp2 0.8.
            damp = v * 0.4f;
            update();
            break;
        default:
            break;
    }
    // Unknown indices are ignored, and every index returns false.
    return false;
}

void SynthverbEffect::setFreezeMode(float mode) {
    freeze = mode;
    update();
}

void SynthverbEffect::update() {
    // With width 1 each side gets the full wet gain and no cross-feed (defaults: 0.6 and 0); with
    // width 0 both terms are wet/2.
    wetLeftRight = wetGain * (width * 0.5f + 0.5f);
    wetCross = wetGain * (1.0f - width) * 0.5f;

    float feedback = room;
    float damp1 = damp;
    gain = kInputGain;
    // Feedback 1 with damp1 0 makes store equal to the read sample, so each comb recirculates
    // unchanged; gain 0 blocks new input.
    if (freeze >= 0.5f) {
        feedback = 1.0f;
        damp1 = 0.0f;
        gain = 0.0f;
    }
    for (auto& channel : combs) {
        for (auto& comb : channel) {
            comb.feedback = feedback;
            comb.damp1 = damp1;
            comb.damp2 = 1.0f - damp1;
        }
    }
}

void SynthverbEffect::clear() {
    // A frozen tail is kept.
    if (freeze < 0.5f)
        storage.clear();
}

inline float SynthverbEffect::processComb(Comb& comb, float input) {
    float* buffer = storage.data() + comb.offset;
    // The read sample feeds a one-pole lowpass (store) that sits in the feedback path: input +
    // store x feedback is written back.
    const float out = flushDenormal(buffer[comb.index]);
    comb.store = flushDenormal(out * comb.damp2 + comb.store * comb.damp1);
    buffer[comb.index] = input + comb.store * comb.feedback;
    if (++comb.index >= comb.length)
        comb.index = 0;
    return out;
}

inline float SynthverbEffect::processAllpass(Allpass& allpass, float input) {
    float* buffer = storage.data() + allpass.offset;
    const float out = flushDenormal(buffer[allpass.index]);
    // The allpass writes input + delayed x 0.5 and returns delayed - input.
    buffer[allpass.index] = input + out * kAllpassFeedback;
    if (++allpass.index >= allpass.length)
        allpass.index = 0;
    return out - input;
}

void SynthverbEffect::process(const EffectBlock& block) {
    storage.markWritten();
    float* const left = block.left;
    float* const right = block.right;
    for (int n = 0; n < block.count; ++n) {
        const float inL = left[n];
        const float inR = right[n];
        // Both channels' combs get the same mono feed; at the default gain 0.015, inputs of 1 and
        // 1 give 0.03.
        const float feed = (inL + inR) * gain;

        float y[2] = {0.0f, 0.0f};
        for (int c = 0; c < 2; ++c) {
            for (auto& comb : combs[c])
                y[c] += processComb(comb, feed);
            for (auto& allpass : allpasses[c])
                y[c] = processAllpass(allpass, y[c]);
        }

        // Each side takes its own wet signal x wet1, the other side's x wet2, plus the dry input.
        left[n] = flushDenormal(y[0] * wetLeftRight + y[1] * wetCross + inL * dryGain);
        right[n] = flushDenormal(y[1] * wetLeftRight + y[0] * wetCross + inR * dryGain);
    }
    // A NaN or an infinity would circulate in the combs for good, frozen or not. It shows
    // in the output when it goes in (through the dry path) and whenever it comes back out:
    // the tail is dropped then.
    if (effectmath::anyNonFinite(left, block.count) || effectmath::anyNonFinite(right, block.count)) {
        // This clears even when frozen, and every comb's store is zeroed too, since a non-finite
        // value may be held there as well.
        storage.clear();
        for (auto& channel : combs)
            for (auto& comb : channel)
                comb.store = 0.0f;
    }
}

}  // namespace skinthunder
