/*
 * Passes the host's sample rate, the parameters and the audio on to two PhaserChannels with fixed
 * sweep ranges, and processes left and right on their own.
 */
#include "engine/effects/PhaserEffect.h"

namespace skinthunder {

void PhaserEffect::prepare(double sampleRate, int) {
    channels[0].setup(sampleRate, kLeftRange[0], kLeftRange[1]);
    channels[1].setup(sampleRate, kRightRange[0], kRightRange[1]);
}

bool PhaserEffect::setParameter(int index, double value) {
    // Each parameter goes to both channels, so their LFO rate, feedback and depth stay equal; any
    // other index changes nothing.
    for (PhaserChannel& phaser : channels) {
        switch (index) {
            case kRate:
                phaser.setRate(value);
                break;
            case kFeedback:
                phaser.setFeedback(value);
                break;
            case kDepth:
                phaser.setDepth(value);
                break;
            default:
                break;
        }
    }
    return false;
}

void PhaserEffect::process(const EffectBlock& block) {
    channels[0].process(block.left, block.count);
    channels[1].process(block.right, block.count);
}

}  // namespace skinthunder
