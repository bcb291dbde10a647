#pragma once

// Element-wise loops of the render path over float blocks. Each has a plain form (four
// frames at a time with SSE, which every x86-64 has, and plain loops elsewhere) and, on
// processors with AVX2, a wide form of eight frames at a time chosen at run time. Every
// element gets exactly the operations a plain loop would give it, in the same order, so
// results do not depend on which form ran.

#include <cstdint>

namespace skinthunder::block {

// Where a voice adds a stretch of its sample, and at what gain: the strip's two buffers
// and its scope buffer, all from the stretch's first frame.
struct VoiceMix {
    float* left;
    float* right;
    float* scope;
    float gain;
    float scopeWeight;  // 1 / the bus's channel count
    // The destinations hold nothing of the block yet: they are written as 0 + the value
    // rather than read and added to.
    bool freshBuffers;
    bool freshScope;
};

// A voice's steady stretch (one gain throughout) of n frames: with a = left[k] x gain and
// b = right[k] x gain, mix.left[k] += a, mix.right[k] += b and mix.scope[k] += a x weight,
// then += b x weight, exactly as frame by frame; both channels in one pass.
void mixVoiceStereo(const VoiceMix& mix, const float* left, const float* right, int32_t n);

// The same for a mono bus: mix.left[k] += a and mix.scope[k] += a x weight.
void mixVoiceMono(const VoiceMix& mix, const float* source, int32_t n);

// Whether the wide forms run here. Answered once per process; the engine asks first on
// the main thread.
bool wideFormsRun();

// out[k] += src[k] x gain
void addScaled(float* out, const float* src, float gain, int32_t count);

// buffer[k] x= gain
void scale(float* buffer, float gain, int32_t count);

// Whether every |left[k]| and |right[k]| is at most bound: false when one lies beyond it
// or is NaN.
bool withinBound(const float* left, const float* right, int32_t count, float bound);

// What the last strip of a bus can do in its pass besides: the bus's contribution to the
// master mix, mix[k] += (out0[k] + out1[k]) x 0.5 (with `fresh`, mix[k] = 0 + that), and
// the bus's largest |out0[k]| and |out1[k]| (NaN values passed over) into peaks.
struct BusMidpoint {
    float* mix;
    bool fresh;
    float peaks[2];
};

// out0[k] += gain x (left[k] x pan0); out1[k] += gain x (right[k] x pan1): a strip panned and
// mixed onto a stereo bus at settled gains in one pass, each product rounded as the two
// passes would round it (the panned value is a float before the gain scales it). With
// `fresh` the bus holds nothing of the block yet: out is written as 0 + the product. With a
// midpoint, what addMidpointWithPeaks would do with the bus afterwards is done in the
// same pass, from the same values.
void panAndMix(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1, float gain,
               int32_t count, bool fresh, BusMidpoint* midpoint = nullptr);

// mix[k] += (a[k] + b[k]) x 0.5 (with `fresh`, mix[k] = 0 + that), and the largest |a[k]|
// and |b[k]| of the block into peakA and peakB (NaN values are passed over, as std::max
// passes them over), in one pass.
void addMidpointWithPeaks(float* mix, const float* a, const float* b, int32_t count, bool fresh, float& peakA,
                          float& peakB);

}  // namespace skinthunder::block
