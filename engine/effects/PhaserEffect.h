#pragma once

#include "engine/effects/Effect.h"
#include "engine/effects/PhaserChannel.h"

namespace skinthunder {

// The PHASER slot effect of one strip: one PhaserChannel per channel, the left sweeping
// 440..4000 Hz and the right 420..2000 Hz, both with the same LFO rate, feedback and
// depth. Its state is never cleared after construction, so a block without PHASER
// leaves it frozen where it was.
class PhaserEffect final : public Effect {
public:
    // The sweep ranges of the two channels, in Hz.
    static constexpr double kLeftRange[2] = {440.0, 4000.0};
    static constexpr double kRightRange[2] = {420.0, 2000.0};

    // The parameters, in id order: phaserrate, phaserfeedback, phaserdepth.
    enum Parameter { kRate, kFeedback, kDepth, kParameterCount };

    // Both channels at their construction values (see PhaserChannel).
    PhaserEffect() = default;

    // Sets both channels' rate and sweep range; phases, states and parameters are kept.
    void prepare(double sampleRate, int maxBlockSize) override;

    // Nothing: bypass and slot changes keep the phaser's state.
    void reset() override {}

    // The same value for both channels: LFO rate in Hz, feedback x 0.94 or depth (see
    // PhaserChannel).
    bool setParameter(int index, double value) override;

    // The left channel through the left phaser, the right through the right one.
    void process(const EffectBlock& block) override;

    const PhaserChannel& channel(int index) const { return channels[index & 1]; }

private:
    PhaserChannel channels[2];
};

}  // namespace skinthunder
