/*
 * Adds audio blocks into mix buffers: voices into a strip's buffers and scope, a strip's panned
 * output onto a bus with an optional midpoint and peaks, and also scales, adds scaled blocks and
 * checks a bound. Each public function turns its run-time flags into template arguments. It then
 * takes the 8-lane wide form when wideFormAvailable reports it, else the 4-lane SSE loop where
 * compiled, and finishes the leftover frames with the scalar code. A fresh destination is written
 * without being read. Every vector load and store is unaligned, so no pointer needs alignment.
 */
#include "engine/BlockMath.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/WideForm.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Defined where the compiler sets __SSE2__ or _M_X64; elsewhere only the scalar loops are
// compiled.
#define SKINTHUNDER_BLOCK_SSE 1
#endif
#if defined(SKINTHUNDER_WIDE_FORM)
#include <immintrin.h>
#endif

namespace skinthunder::block {

namespace {

// Asked at the start of each public call below; the bound check never asks, since it has only the
// plain form.
bool wide() {
    return effectmath::wideFormAvailable();
}

// What a destination holds before a value is added: its value, or 0 when it is fresh (holds
// nothing of the block yet, so it is written without being read).
template <bool Fresh>
inline float before(const float* destination, int32_t k) {
    // Fresh is a template argument, so the choice is made at compile time; a fresh destination's
    // old contents, even NaN or leftovers from an earlier block, never reach the sum.
    return Fresh ? 0.0f : destination[k];
}

#if defined(SKINTHUNDER_BLOCK_SSE)
template <bool Fresh>
inline __m128 before4(const float* destination) {
    // The four-frame counterpart: zeros instead of an unaligned load, so a fresh buffer is never
    // read.
    return Fresh ? _mm_setzero_ps() : _mm_loadu_ps(destination);
}
#endif
#if defined(SKINTHUNDER_WIDE_FORM)
template <bool Fresh>
SKINTHUNDER_TARGET_WIDE inline __m256 before8(const float* destination) {
    return Fresh ? _mm256_setzero_ps() : _mm256_loadu_ps(destination);
}
#endif

// ---- voices -----------------------------------------------------------------------------

// Frame k of a stereo stretch, the plain way: what every form gives for every frame.
template <bool FreshBuffers, bool FreshScope>
inline void stereoFrame(const VoiceMix& mix, const float* left, const float* right, int32_t k) {
    // Example with gain 2 and scopeWeight 0.5 into fresh buffers: left 0.5 and right -0.25 give
    // left 1, right -0.5 and scope 0.5 - 0.25 = 0.25.
    const float a = left[k] * mix.gain;
    const float b = right[k] * mix.gain;
    mix.left[k] = before<FreshBuffers>(mix.left, k) + a;
    mix.right[k] = before<FreshBuffers>(mix.right, k) + b;
    // The weighted shares are added one after the other, before + a x w and then + b x w, in the
    // same order as the vector loops use.
    mix.scope[k] = (before<FreshScope>(mix.scope, k) + a * mix.scopeWeight) + b * mix.scopeWeight;
}

template <bool FreshBuffers, bool FreshScope>
inline void monoFrame(const VoiceMix& mix, const float* source, int32_t k) {
    // A mono source goes to the left buffer only: mix.right is neither read nor written, and the
    // scope takes one weighted share.
    const float a = source[k] * mix.gain;
    mix.left[k] = before<FreshBuffers>(mix.left, k) + a;
    mix.scope[k] = before<FreshScope>(mix.scope, k) + a * mix.scopeWeight;
}


template <bool FreshBuffers, bool FreshScope>
void mixStereoPlain(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
    // k carries over from the vector loop into the scalar tail. With n = 10 the SSE loop covers
    // frames 0 to 7 and the tail covers frames 8 and 9; an n of 0 or less runs neither loop.
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(mix.gain);
    const __m128 w = _mm_set1_ps(mix.scopeWeight);
    for (; k + 4 <= n; k += 4) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(left + k), g);
        const __m128 b = _mm_mul_ps(_mm_loadu_ps(right + k), g);
        _mm_storeu_ps(mix.left + k, _mm_add_ps(before4<FreshBuffers>(mix.left + k), a));
        _mm_storeu_ps(mix.right + k, _mm_add_ps(before4<FreshBuffers>(mix.right + k), b));
        const __m128 scope = _mm_add_ps(before4<FreshScope>(mix.scope + k), _mm_mul_ps(a, w));
        _mm_storeu_ps(mix.scope + k, _mm_add_ps(scope, _mm_mul_ps(b, w)));
    }
#endif
    for (; k < n; ++k)
        stereoFrame<FreshBuffers, FreshScope>(mix, left, right, k);
}

template <bool FreshBuffers, bool FreshScope>
void mixMonoPlain(const VoiceMix& mix, const float* source, int32_t n) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(mix.gain);
    const __m128 w = _mm_set1_ps(mix.scopeWeight);
    for (; k + 4 <= n; k += 4) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(source + k), g);
        _mm_storeu_ps(mix.left + k, _mm_add_ps(before4<FreshBuffers>(mix.left + k), a));
        _mm_storeu_ps(mix.scope + k, _mm_add_ps(before4<FreshScope>(mix.scope + k), _mm_mul_ps(a, w)));
    }
#endif
    for (; k < n; ++k)
        monoFrame<FreshBuffers, FreshScope>(mix, source, k);
}

#if defined(SKINTHUNDER_WIDE_FORM)

template <bool FreshBuffers, bool FreshScope>
SKINTHUNDER_TARGET_WIDE void mixStereoWide(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(mix.gain);
    const __m256 w = _mm256_set1_ps(mix.scopeWeight);
    // Eight frames per step: n = 10 gives one wide step, and stereoFrame handles the two frames
    // left, not the SSE loop.
    for (; k + 8 <= n; k += 8) {
        const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(left + k), g);
        const __m256 b = _mm256_mul_ps(_mm256_loadu_ps(right + k), g);
        _mm256_storeu_ps(mix.left + k, _mm256_add_ps(before8<FreshBuffers>(mix.left + k), a));
        _mm256_storeu_ps(mix.right + k, _mm256_add_ps(before8<FreshBuffers>(mix.right + k), b));
        const __m256 scope = _mm256_add_ps(before8<FreshScope>(mix.scope + k), _mm256_mul_ps(a, w));
        _mm256_storeu_ps(mix.scope + k, _mm256_add_ps(scope, _mm256_mul_ps(b, w)));
    }
    for (; k < n; ++k)
        stereoFrame<FreshBuffers, FreshScope>(mix, left, right, k);
}

template <bool FreshBuffers, bool FreshScope>
SKINTHUNDER_TARGET_WIDE void mixMonoWide(const VoiceMix& mix, const float* source, int32_t n) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(mix.gain);
    const __m256 w = _mm256_set1_ps(mix.scopeWeight);
    for (; k + 8 <= n; k += 8) {
        const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(source + k), g);
        _mm256_storeu_ps(mix.left + k, _mm256_add_ps(before8<FreshBuffers>(mix.left + k), a));
        _mm256_storeu_ps(mix.scope + k, _mm256_add_ps(before8<FreshScope>(mix.scope + k), _mm256_mul_ps(a, w)));
    }
    for (; k < n; ++k)
        monoFrame<FreshBuffers, FreshScope>(mix, source, k);
}
#endif

// The form and the fresh destinations chosen once per stretch.
template <bool FreshBuffers, bool FreshScope>
void mixStereoAs(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
#if defined(SKINTHUNDER_WIDE_FORM)
    // The form is chosen once for the whole stretch, so one voice's frames never switch between
    // the wide and the plain loops.
    if (wide()) {
        mixStereoWide<FreshBuffers, FreshScope>(mix, left, right, n);
        return;
    }
#endif
    mixStereoPlain<FreshBuffers, FreshScope>(mix, left, right, n);
}

template <bool FreshBuffers, bool FreshScope>
void mixMonoAs(const VoiceMix& mix, const float* source, int32_t n) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (wide()) {
        mixMonoWide<FreshBuffers, FreshScope>(mix, source, n);
        return;
    }
#endif
    mixMonoPlain<FreshBuffers, FreshScope>(mix, source, n);
}


// ---- the plain forms ------------------------------------------------------------------

void addScaledPlain(float* out, const float* src, float gain, int32_t count) {
    // out[k] += src[k] x gain; the destination is always read, because this function has no fresh
    // form.
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(out + k), _mm_mul_ps(_mm_loadu_ps(src + k), g)));
#endif
    for (; k < count; ++k)
        out[k] += src[k] * gain;
}

void scalePlain(float* buffer, float gain, int32_t count) {
    // Scales in place; a gain of 0 gives zeros, except that an infinite or NaN sample gives NaN.
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 g = _mm_set1_ps(gain);
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps(buffer + k, _mm_mul_ps(_mm_loadu_ps(buffer + k), g));
#endif
    for (; k < count; ++k)
        buffer[k] *= gain;
}

// A check needs no wide form: the plain one reads a block faster than it is rendered.
bool withinBoundPlain(const float* x, int32_t count, float bound) {
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 limit = _mm_set1_ps(bound);
    // Clearing the sign bit gives each lane's magnitude without a branch.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // All bits set means every lane is within the bound so far; each group of four can only clear
    // lanes.
    __m128 within = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (; k + 4 <= count; k += 4)  // an ordered comparison: false for NaN
        within = _mm_and_ps(within, _mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(x + k), magnitude), limit));
    // All four mask bits must still be set; a lane that failed in any group, NaN included, ends
    // the check here before the tail is read.
    if (_mm_movemask_ps(within) != 0xF)
        return false;
#endif
    // The negated test fails NaN as well as values above the bound: with bound 1, -1 passes while
    // 1.0001 and NaN fail; a count of 0 gives true.
    for (; k < count; ++k)
        if (!(std::fabs(x[k]) <= bound))
            return false;
    return true;
}

// The strip's pan and mix, and with Midpoint the bus's midpoint and peaks, per frame k.
template <bool FreshBus, bool Midpoint, bool FreshMix>
inline void panAndMixFrame(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1,
                           float gain, BusMidpoint* midpoint, int32_t k) {
    // Example on a fresh bus, with pan0 1, pan1 0.5, gain 2 and both inputs 0.5: out0 = 1 and out1
    // = 0.5, the midpoint gains 0.75, and the peaks become at least 1 and 0.5.
    const float l = left[k] * pan0;
    const float r = right[k] * pan1;
    out0[k] = before<FreshBus>(out0, k) + gain * l;
    out1[k] = before<FreshBus>(out1, k) + gain * r;
    if (Midpoint) {
        // The midpoint and the peaks read the bus as it stands after this strip is added, which
        // includes what was already there when the bus is not fresh.
        midpoint->mix[k] = before<FreshMix>(midpoint->mix, k) + (out0[k] + out1[k]) * 0.5f;
        // std::max keeps the running peak when the magnitude is NaN, as the vector max does.
        midpoint->peaks[0] = std::max(midpoint->peaks[0], std::fabs(out0[k]));
        midpoint->peaks[1] = std::max(midpoint->peaks[1], std::fabs(out1[k]));
    }
}

template <bool FreshBus, bool Midpoint, bool FreshMix>
void panAndMixPlain(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1,
                    float gain, int32_t count, BusMidpoint* midpoint) {
    int32_t k = 0;
    // The peaks restart at 0 on every call, so they cover only this call's frames; the midpoint's
    // mix keeps adding up unless it is fresh.
    if (Midpoint)
        midpoint->peaks[0] = midpoint->peaks[1] = 0.0f;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 p0 = _mm_set1_ps(pan0);
    const __m128 p1 = _mm_set1_ps(pan1);
    const __m128 g = _mm_set1_ps(gain);
    const __m128 half = _mm_set1_ps(0.5f);
    // -0.0f has only the sign bit set, and andnot with it clears that bit, which gives |o0| and
    // |o1|.
    const __m128 signBits = _mm_set1_ps(-0.0f);
    __m128 peak0 = _mm_setzero_ps(), peak1 = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        const __m128 l = _mm_mul_ps(_mm_loadu_ps(left + k), p0);
        const __m128 r = _mm_mul_ps(_mm_loadu_ps(right + k), p1);
        const __m128 o0 = _mm_add_ps(before4<FreshBus>(out0 + k), _mm_mul_ps(g, l));
        const __m128 o1 = _mm_add_ps(before4<FreshBus>(out1 + k), _mm_mul_ps(g, r));
        _mm_storeu_ps(out0 + k, o0);
        _mm_storeu_ps(out1 + k, o1);
        // Midpoint is a template argument, so without a midpoint this work is left out of the
        // loop.
        if (Midpoint) {
            float* const m = midpoint->mix + k;
            // o0 and o1 are the bus values just stored, the same values the scalar frame reads
            // back.
            _mm_storeu_ps(m, _mm_add_ps(before4<FreshMix>(m), _mm_mul_ps(_mm_add_ps(o0, o1), half)));
            // maxps gives its second operand (the running peak) when either is NaN.
            peak0 = _mm_max_ps(_mm_andnot_ps(signBits, o0), peak0);
            peak1 = _mm_max_ps(_mm_andnot_ps(signBits, o1), peak1);
        }
    }
    if (Midpoint) {
        // The four lanes of each peak vector are folded into the stored peaks, and the scalar tail
        // then continues from them.
        alignas(16) float lanes[2][4];
        _mm_store_ps(lanes[0], peak0);
        _mm_store_ps(lanes[1], peak1);
        for (int lane = 0; lane < 4; ++lane) {
            midpoint->peaks[0] = std::max(midpoint->peaks[0], lanes[0][lane]);
            midpoint->peaks[1] = std::max(midpoint->peaks[1], lanes[1][lane]);
        }
    }
#endif
    for (; k < count; ++k)
        panAndMixFrame<FreshBus, Midpoint, FreshMix>(out0, out1, left, right, pan0, pan1, gain, midpoint, k);
}

template <bool Fresh>
void addMidpointWithPeaksPlain(float* mix, const float* a, const float* b, int32_t count, float& peakA,
                               float& peakB) {
    // Both peaks start at 0, so a count of 0 or less leaves the mix untouched and reports 0 and 0.
    float largestA = 0.0f, largestB = 0.0f;
    int32_t k = 0;
#if defined(SKINTHUNDER_BLOCK_SSE)
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 signBits = _mm_set1_ps(-0.0f);
    // Two running peaks per channel, so that the maxima do not wait for each other; maxps
    // gives its second operand (the running peak) when either is NaN.
    __m128 peakA0 = _mm_setzero_ps(), peakA1 = _mm_setzero_ps();
    __m128 peakB0 = _mm_setzero_ps(), peakB1 = _mm_setzero_ps();
    // Eight frames per step, two vectors per channel: a count of 10 runs one step and leaves
    // frames 8 and 9 to the scalar loop.
    for (; k + 8 <= count; k += 8) {
        const __m128 x0 = _mm_loadu_ps(a + k), x1 = _mm_loadu_ps(a + k + 4);
        const __m128 y0 = _mm_loadu_ps(b + k), y1 = _mm_loadu_ps(b + k + 4);
        const __m128 m0 = before4<Fresh>(mix + k);
        const __m128 m1 = before4<Fresh>(mix + k + 4);
        // Half of a + b is added to the mix. Unlike panAndMix, the peaks come from the inputs a
        // and b, not from the mix.
        _mm_storeu_ps(mix + k, _mm_add_ps(m0, _mm_mul_ps(_mm_add_ps(x0, y0), half)));
        _mm_storeu_ps(mix + k + 4, _mm_add_ps(m1, _mm_mul_ps(_mm_add_ps(x1, y1), half)));
        peakA0 = _mm_max_ps(_mm_andnot_ps(signBits, x0), peakA0);
        peakA1 = _mm_max_ps(_mm_andnot_ps(signBits, x1), peakA1);
        peakB0 = _mm_max_ps(_mm_andnot_ps(signBits, y0), peakB0);
        peakB1 = _mm_max_ps(_mm_andnot_ps(signBits, y1), peakB1);
    }
    alignas(16) float lanes[2][4];
    _mm_store_ps(lanes[0], _mm_max_ps(peakA0, peakA1));
    _mm_store_ps(lanes[1], _mm_max_ps(peakB0, peakB1));
    // A pairwise fold of the four lanes.
    largestA = std::max(std::max(lanes[0][0], lanes[0][1]), std::max(lanes[0][2], lanes[0][3]));
    largestB = std::max(std::max(lanes[1][0], lanes[1][1]), std::max(lanes[1][2], lanes[1][3]));
#endif
    for (; k < count; ++k) {
        mix[k] = before<Fresh>(mix, k) + (a[k] + b[k]) * 0.5f;
        largestA = std::max(largestA, std::fabs(a[k]));
        largestB = std::max(largestB, std::fabs(b[k]));
    }
    // The peaks are overwritten, not merged with their earlier values.
    peakA = largestA;
    peakB = largestB;
}

// ---- the wide forms -------------------------------------------------------------------

#if defined(SKINTHUNDER_WIDE_FORM)
SKINTHUNDER_TARGET_WIDE void addScaledWide(float* out, const float* src, float gain, int32_t count) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(gain);
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(out + k, _mm256_add_ps(_mm256_loadu_ps(out + k), _mm256_mul_ps(_mm256_loadu_ps(src + k), g)));
    for (; k < count; ++k)
        out[k] += src[k] * gain;
}

SKINTHUNDER_TARGET_WIDE void scaleWide(float* buffer, float gain, int32_t count) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(gain);
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(buffer + k, _mm256_mul_ps(_mm256_loadu_ps(buffer + k), g));
    for (; k < count; ++k)
        buffer[k] *= gain;
}

template <bool FreshBus, bool Midpoint, bool FreshMix>
SKINTHUNDER_TARGET_WIDE void panAndMixWide(float* out0, float* out1, const float* left, const float* right, float pan0,
                                           float pan1, float gain, int32_t count, BusMidpoint* midpoint) {
    int32_t k = 0;
    if (Midpoint)
        midpoint->peaks[0] = midpoint->peaks[1] = 0.0f;
    const __m256 p0 = _mm256_set1_ps(pan0);
    const __m256 p1 = _mm256_set1_ps(pan1);
    const __m256 g = _mm256_set1_ps(gain);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 signBits = _mm256_set1_ps(-0.0f);
    __m256 peak0 = _mm256_setzero_ps(), peak1 = _mm256_setzero_ps();
    for (; k + 8 <= count; k += 8) {
        const __m256 l = _mm256_mul_ps(_mm256_loadu_ps(left + k), p0);
        const __m256 r = _mm256_mul_ps(_mm256_loadu_ps(right + k), p1);
        const __m256 o0 = _mm256_add_ps(before8<FreshBus>(out0 + k), _mm256_mul_ps(g, l));
        const __m256 o1 = _mm256_add_ps(before8<FreshBus>(out1 + k), _mm256_mul_ps(g, r));
        _mm256_storeu_ps(out0 + k, o0);
        _mm256_storeu_ps(out1 + k, o1);
        if (Midpoint) {
            float* const m = midpoint->mix + k;
            _mm256_storeu_ps(m, _mm256_add_ps(before8<FreshMix>(m), _mm256_mul_ps(_mm256_add_ps(o0, o1), half)));
            // vmaxps gives its second operand (the running peak) when either is NaN.
            peak0 = _mm256_max_ps(_mm256_andnot_ps(signBits, o0), peak0);
            peak1 = _mm256_max_ps(_mm256_andnot_ps(signBits, o1), peak1);
        }
    }
    if (Midpoint) {
        // alignas(32) meets the aligned 256-bit store's requirement.
        alignas(32) float lanes[2][8];
        _mm256_store_ps(lanes[0], peak0);
        _mm256_store_ps(lanes[1], peak1);
        for (int lane = 0; lane < 8; ++lane) {
            midpoint->peaks[0] = std::max(midpoint->peaks[0], lanes[0][lane]);
            midpoint->peaks[1] = std::max(midpoint->peaks[1], lanes[1][lane]);
        }
    }
    for (; k < count; ++k)
        panAndMixFrame<FreshBus, Midpoint, FreshMix>(out0, out1, left, right, pan0, pan1, gain, midpoint, k);
}

template <bool Fresh>
SKINTHUNDER_TARGET_WIDE void addMidpointWithPeaksWide(float* mix, const float* a, const float* b, int32_t count,
                                                      float& peakA, float& peakB) {
    float largestA = 0.0f, largestB = 0.0f;
    int32_t k = 0;
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 signBits = _mm256_set1_ps(-0.0f);
    __m256 peakA0 = _mm256_setzero_ps(), peakA1 = _mm256_setzero_ps();
    __m256 peakB0 = _mm256_setzero_ps(), peakB1 = _mm256_setzero_ps();
    // Sixteen frames per step; a count below 16, such as 10, runs entirely in the scalar tail.
    for (; k + 16 <= count; k += 16) {
        const __m256 x0 = _mm256_loadu_ps(a + k), x1 = _mm256_loadu_ps(a + k + 8);
        const __m256 y0 = _mm256_loadu_ps(b + k), y1 = _mm256_loadu_ps(b + k + 8);
        const __m256 m0 = before8<Fresh>(mix + k);
        const __m256 m1 = before8<Fresh>(mix + k + 8);
        _mm256_storeu_ps(mix + k, _mm256_add_ps(m0, _mm256_mul_ps(_mm256_add_ps(x0, y0), half)));
        _mm256_storeu_ps(mix + k + 8, _mm256_add_ps(m1, _mm256_mul_ps(_mm256_add_ps(x1, y1), half)));
        // vmaxps gives its second operand (the running peak) when either is NaN.
        peakA0 = _mm256_max_ps(_mm256_andnot_ps(signBits, x0), peakA0);
        peakA1 = _mm256_max_ps(_mm256_andnot_ps(signBits, x1), peakA1);
        peakB0 = _mm256_max_ps(_mm256_andnot_ps(signBits, y0), peakB0);
        peakB1 = _mm256_max_ps(_mm256_andnot_ps(signBits, y1), peakB1);
    }
    alignas(32) float lanes[2][8];
    _mm256_store_ps(lanes[0], _mm256_max_ps(peakA0, peakA1));
    _mm256_store_ps(lanes[1], _mm256_max_ps(peakB0, peakB1));
    for (int lane = 0; lane < 8; ++lane) {
        largestA = std::max(largestA, lanes[0][lane]);
        largestB = std::max(largestB, lanes[1][lane]);
    }
    for (; k < count; ++k) {
        mix[k] = before<Fresh>(mix, k) + (a[k] + b[k]) * 0.5f;
        largestA = std::max(largestA, std::fabs(a[k]));
        largestB = std::max(largestB, std::fabs(b[k]));
    }
    peakA = largestA;
    peakB = largestB;
}
#endif

}  // namespace

// Reports whether the dispatches would take the wide forms now, through the same check they use.
bool wideFormsRun() {
    return wide();
}

void mixVoiceStereo(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
    // Two run-time flags choose one of four instantiations, so the fresh tests are not repeated
    // for each frame.
    if (mix.freshBuffers)
        mix.freshScope ? mixStereoAs<true, true>(mix, left, right, n) : mixStereoAs<true, false>(mix, left, right, n);
    else
        mix.freshScope ? mixStereoAs<false, true>(mix, left, right, n) : mixStereoAs<false, false>(mix, left, right, n);
}

void mixVoiceMono(const VoiceMix& mix, const float* source, int32_t n) {
    // The same four-way choice for a mono source, which feeds only mix.left and the scope.
    if (mix.freshBuffers)
        mix.freshScope ? mixMonoAs<true, true>(mix, source, n) : mixMonoAs<true, false>(mix, source, n);
    else
        mix.freshScope ? mixMonoAs<false, true>(mix, source, n) : mixMonoAs<false, false>(mix, source, n);
}

void addScaled(float* out, const float* src, float gain, int32_t count) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (wide())
        return addScaledWide(out, src, gain, count);
#endif
    addScaledPlain(out, src, gain, count);
}

void scale(float* buffer, float gain, int32_t count) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (wide())
        return scaleWide(buffer, gain, count);
#endif
    scalePlain(buffer, gain, count);
}

// Both channels are checked against the same bound; the right channel is read only if the left one
// passes.
bool withinBound(const float* left, const float* right, int32_t count, float bound) {
    return withinBoundPlain(left, count, bound) && withinBoundPlain(right, count, bound);
}

namespace {

// One form with its fresh and midpoint choices made.
template <bool FreshBus, bool Midpoint, bool FreshMix>
void panAndMixAs(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1, float gain,
                 int32_t count, BusMidpoint* midpoint) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (wide())
        return panAndMixWide<FreshBus, Midpoint, FreshMix>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
#endif
    panAndMixPlain<FreshBus, Midpoint, FreshMix>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
}

template <bool FreshBus>
void panAndMixOnto(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1,
                   float gain, int32_t count, BusMidpoint* midpoint) {
    // A null midpoint leaves the midpoint work out of the loop; otherwise its fresh flag decides
    // whether its mix is overwritten or added to.
    if (!midpoint)
        panAndMixAs<FreshBus, false, false>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
    else if (midpoint->fresh)
        panAndMixAs<FreshBus, true, true>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
    else
        panAndMixAs<FreshBus, true, false>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
}

}  // namespace

void panAndMix(float* out0, float* out1, const float* left, const float* right, float pan0, float pan1, float gain,
               int32_t count, bool fresh, BusMidpoint* midpoint) {
    // fresh concerns only out0 and out1; the midpoint carries its own fresh flag.
    if (fresh)
        panAndMixOnto<true>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
    else
        panAndMixOnto<false>(out0, out1, left, right, pan0, pan1, gain, count, midpoint);
}

void addMidpointWithPeaks(float* mix, const float* a, const float* b, int32_t count, bool fresh, float& peakA,
                          float& peakB) {
#if defined(SKINTHUNDER_WIDE_FORM)
    // fresh concerns only the mix; a and b are always read.
    if (wide())
        return fresh ? addMidpointWithPeaksWide<true>(mix, a, b, count, peakA, peakB)
                     : addMidpointWithPeaksWide<false>(mix, a, b, count, peakA, peakB);
#endif
    fresh ? addMidpointWithPeaksPlain<true>(mix, a, b, count, peakA, peakB)
          : addMidpointWithPeaksPlain<false>(mix, a, b, count, peakA, peakB);
}

}  // namespace skinthunder::block
