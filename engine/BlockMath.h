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

// a = src[k] x gain; out[k] += a; scope[k] += a x scopeWeight
inline void addScaledWithScope(float* out, float* scope, const float* src, float gain, float scopeWeight,
                               int32_t count) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(gain);
    const __m128 w = _mm_set1_ps(scopeWeight);
    for (; k + 4 <= count; k += 4) {
        const __m128 added = _mm_mul_ps(_mm_loadu_ps(src + k), g);
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(out + k), added));
        _mm_storeu_ps(scope + k, _mm_add_ps(_mm_loadu_ps(scope + k), _mm_mul_ps(added, w)));
    }
#endif
    for (; k < count; ++k) {
        const float added = src[k] * gain;
        out[k] += added;
        scope[k] += added * scopeWeight;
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

// mix[k] += (a[k] + b[k]) x 0.5
inline void addMidpoint(float* mix, const float* a, const float* b, int32_t count) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 half = _mm_set1_ps(0.5f);
    for (; k + 4 <= count; k += 4) {
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(a + k), _mm_loadu_ps(b + k));
        _mm_storeu_ps(mix + k, _mm_add_ps(_mm_loadu_ps(mix + k), _mm_mul_ps(sum, half)));
    }
#endif
    for (; k < count; ++k)
        mix[k] += (a[k] + b[k]) * 0.5f;
}

// The largest |x| of the block; NaN values are passed over, as std::max passes them over.
inline float largestMagnitude(const float* samples, int32_t count) {
    float peak = 0.0f;
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 signBits = _mm_set1_ps(-0.0f);
    __m128 peaks = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        // maxps gives its second operand when either is NaN: the running peak.
        peaks = _mm_max_ps(_mm_andnot_ps(signBits, _mm_loadu_ps(samples + k)), peaks);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, peaks);
    peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; k < count; ++k)
        peak = std::max(peak, std::fabs(samples[k]));
    return peak;
}

}  // namespace skinthunder::block
