#pragma once

// Drives a slot effect the way the engine's slot dispatcher does: through the Effect
// interface, on stereo buffers in place.

#include <algorithm>
#include <vector>

#include "engine/effects/Effect.h"

namespace skinthunder::test {

// What a slot tells its effect besides the buffers.
struct SlotContext {
    int channels = 2;
    bool stripIdle = false;
    double tempo = 120.0;
};

// One block of count frames in place.
inline void processBlock(Effect& fx, float* left, float* right, int count, const SlotContext& context = {}) {
    EffectBlock block;
    block.left = left;
    block.right = right;
    block.count = count;
    block.channels = context.channels;
    block.stripIdle = context.stripIdle;
    block.tempo = context.tempo;
    fx.process(block);
}

// Whole signals in place, in blocks of at most blockSize frames (0: one block).
inline void processSignal(Effect& fx, std::vector<float>& left, std::vector<float>& right,
                          const SlotContext& context = {}, int blockSize = 0) {
    const int total = static_cast<int>(std::min(left.size(), right.size()));
    const int step = blockSize > 0 ? blockSize : std::max(total, 1);
    for (int start = 0; start < total; start += step)
        processBlock(fx, left.data() + start, right.data() + start, std::min(step, total - start), context);
}

}  // namespace skinthunder::test
