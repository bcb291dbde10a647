#pragma once

// Element-wise loops of the render path over float blocks, four frames at a time with SSE
// where the target has it (every x86-64 does) and plain loops elsewhere. Each element gets
// exactly the operations a plain loop would give it, in the same order, so results do not
// depend on which path ran.

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SKINTHUNDER_BLOCK_SSE 1
#endif

namespace skinthunder::block {

// out[k] += src[k] x gain
inline void addScaled(float* out, const float* src, float gain, int32_t count) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(out + k), _mm_mul_ps(_mm_loadu_ps(src + k), g)));
#endif
    for (; k < count; ++k)
        out[k] += src[k] * gain;
}

// out0[k] += gain x (left[k] x pan0); out1[k] += gain x (right[k] x pan1): a strip panned and
// mixed onto a stereo bus at settled gains in one pass, each product rounded as the two
// passes would round it (the panned value is a float before the gain scales it).
inline void panAndMix(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1,
                      float gain, int32_t count) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 p0 = _mm_set1_ps(pan0);
    const __m128 p1 = _mm_set1_ps(pan1);
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 4 <= count; k += 4) {
        const __m128 l = _mm_mul_ps(_mm_loadu_ps(left + k), p0);
        const __m128 r = _mm_mul_ps(_mm_loadu_ps(right + k), p1);
        _mm_storeu_ps(out0 + k, _mm_add_ps(_mm_loadu_ps(out0 + k), _mm_mul_ps(g, l)));
        _mm_storeu_ps(out1 + k, _mm_add_ps(_mm_loadu_ps(out1 + k), _mm_mul_ps(g, r)));
    }
#endif
    for (; k < count; ++k) {
        const float l = left[k] * pan0;
        const float r = right[k] * pan1;
        out0[k] += gain * l;
        out1[k] += gain * r;
    }
}

// buffer[k] x= gain
inline void scale(float* buffer, float gain, int32_t count) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps(buffer + k, _mm_mul_ps(_mm_loadu_ps(buffer + k), g));
#endif
    for (; k < count; ++k)
        buffer[k] *= gain;
}

// mix[k] += (a[k] + b[k]) x 0.5, and the largest |a[k]| and |b[k]| of the block into peakA
// and peakB (NaN values are passed over, as std::max passes them over), in one pass.
inline void addMidpointWithPeaks(float* mix, const float* a, const float* b, int32_t count, float& peakA,
                                 float& peakB) {
    float largestA = 0.0f, largestB = 0.0f;
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 signBits = _mm_set1_ps(-0.0f);
    // Two running peaks per channel, so that the maxima do not wait for each other; maxps
    // gives its second operand (the running peak) when either is NaN.
    __m128 peakA0 = _mm_setzero_ps(), peakA1 = _mm_setzero_ps();
    __m128 peakB0 = _mm_setzero_ps(), peakB1 = _mm_setzero_ps();
    for (; k + 8 <= count; k += 8) {
        const __m128 x0 = _mm_loadu_ps(a + k), x1 = _mm_loadu_ps(a + k + 4);
        const __m128 y0 = _mm_loadu_ps(b + k), y1 = _mm_loadu_ps(b + k + 4);
        _mm_storeu_ps(mix + k, _mm_add_ps(_mm_loadu_ps(mix + k), _mm_mul_ps(_mm_add_ps(x0, y0), half)));
        _mm_storeu_ps(mix + k + 4, _mm_add_ps(_mm_loadu_ps(mix + k + 4), _mm_mul_ps(_mm_add_ps(x1, y1), half)));
        peakA0 = _mm_max_ps(_mm_andnot_ps(signBits, x0), peakA0);
        peakA1 = _mm_max_ps(_mm_andnot_ps(signBits, x1), peakA1);
        peakB0 = _mm_max_ps(_mm_andnot_ps(signBits, y0), peakB0);
        peakB1 = _mm_max_ps(_mm_andnot_ps(signBits, y1), peakB1);
    }
    alignas(16) float lanes[2][4];
    _mm_store_ps(lanes[0], _mm_max_ps(peakA0, peakA1));
    _mm_store_ps(lanes[1], _mm_max_ps(peakB0, peakB1));
    largestA = std::max(std::max(lanes[0][0], lanes[0][1]), std::max(lanes[0][2], lanes[0][3]));
    largestB = std::max(std::max(lanes[1][0], lanes[1][1]), std::max(lanes[1][2], lanes[1][3]));
#endif
    for (; k < count; ++k) {
        mix[k] += (a[k] + b[k]) * 0.5f;
        largestA = std::max(largestA, std::fabs(a[k]));
        largestB = std::max(largestB, std::fabs(b[k]));
    }
    peakA = largestA;
    peakB = largestB;
}

}  // namespace skinthunder::block
