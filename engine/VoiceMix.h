#pragma once

#include <cstdint>

namespace skinthunder {

// Where a voice adds a stretch of its sample, and at what gain: the strip's two buffers
// and its scope buffer, all from the stretch's first frame.
struct VoiceMix {
    float* left;
    float* right;
    float* scope;
    float gain;
    float scopeWeight;  // 1 / the bus's channel count
};

// A voice's steady stretch (one gain throughout) of n frames: with a = left[k] x gain and
// b = right[k] x gain, mix.left[k] += a, mix.right[k] += b and mix.scope[k] += a x weight,
// then += b x weight, exactly as frame by frame. Both channels go in one pass over the
// frames; on processors with AVX2 a wide form does eight frames per instruction with
// the same arithmetic, so the results do not depend on the form (chosen at run time).
void mixStereo(const VoiceMix& mix, const float* left, const float* right, int32_t n);

// The same for a mono bus: mix.left[k] += a and mix.scope[k] += a x weight.
void mixMono(const VoiceMix& mix, const float* source, int32_t n);

// Whether the wide forms run here. Answered once per process; the engine asks first on
// the main thread.
bool voiceMixIsWide();

}  // namespace skinthunder
