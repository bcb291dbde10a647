/*
 * Adds one voice's steady stretch of n frames into the strip's left, right and scope buffers,
 * choosing per call between an eight-frame AVX form, a four-frame SSE2 form and a frame-by-frame
 * loop. Each vector form runs whole groups of frames and then hands the remaining frames to the
 * same per-frame helpers, so every frame gets the same sequence of multiplies and adds whichever
 * form runs. All loads and stores are unaligned, so the VoiceMix pointers need only point at the
 * stretch's first frame. An n of zero or less writes nothing.
 */
#include "engine/VoiceMix.h"

#include "engine/effects/WideForm.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Any x64 build has SSE2, so the four-frame form is compiled there even when the compiler does not
// define __SSE2__.
#define SKINTHUNDER_VOICE_MIX_SSE 1
#endif
#if defined(SKINTHUNDER_WIDE_FORM)
#include <immintrin.h>
#endif

namespace skinthunder {

namespace {

// Frame k of a stereo stretch, the plain way: what every form gives for every frame.
inline void stereoFrame(const VoiceMix& mix, const float* left, const float* right, int32_t k) {
    const float a = left[k] * mix.gain;
    const float b = right[k] * mix.gain;
    mix.left[k] += a;
    mix.right[k] += b;
    // The scope gets two separate additions, left term first, matching the two vector adds in the
    // wide and SSE2 loops; a single (a + b) x weight would round differently and make the forms
    // disagree.
    mix.scope[k] = (mix.scope[k] + a * mix.scopeWeight) + b * mix.scopeWeight;
}

inline void monoFrame(const VoiceMix& mix, const float* source, int32_t k) {
    const float a = source[k] * mix.gain;
    mix.left[k] += a;
    mix.scope[k] += a * mix.scopeWeight;
}

void mixStereoPlain(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
    int32_t k = 0;
#if defined(SKINTHUNDER_VOICE_MIX_SSE)
    const __m128 g = _mm_set1_ps(mix.gain);
    const __m128 w = _mm_set1_ps(mix.scopeWeight);
    // Whole groups of four frames only; for n = 11 this covers frames 0 to 7, and the scalar loop
    // below does frames 8 to 10.
    for (; k + 4 <= n; k += 4) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(left + k), g);
        const __m128 b = _mm_mul_ps(_mm_loadu_ps(right + k), g);
        _mm_storeu_ps(mix.left + k, _mm_add_ps(_mm_loadu_ps(mix.left + k), a));
        _mm_storeu_ps(mix.right + k, _mm_add_ps(_mm_loadu_ps(mix.right + k), b));
        const __m128 scope = _mm_add_ps(_mm_loadu_ps(mix.scope + k), _mm_mul_ps(a, w));
        _mm_storeu_ps(mix.scope + k, _mm_add_ps(scope, _mm_mul_ps(b, w)));
    }
#endif
    // Without SSE2 k is still 0 here, so this loop does every frame.
    for (; k < n; ++k)
        stereoFrame(mix, left, right, k);
}

// A mono bus has no right buffer: only mix.left and mix.scope are written, and mix.right is never
// read.
void mixMonoPlain(const VoiceMix& mix, const float* source, int32_t n) {
    int32_t k = 0;
#if defined(SKINTHUNDER_VOICE_MIX_SSE)
    const __m128 g = _mm_set1_ps(mix.gain);
    const __m128 w = _mm_set1_ps(mix.scopeWeight);
    for (; k + 4 <= n; k += 4) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(source + k), g);
        _mm_storeu_ps(mix.left + k, _mm_add_ps(_mm_loadu_ps(mix.left + k), a));
        _mm_storeu_ps(mix.scope + k, _mm_add_ps(_mm_loadu_ps(mix.scope + k), _mm_mul_ps(a, w)));
    }
#endif
    for (; k < n; ++k)
        monoFrame(mix, source, k);
}

#if defined(SKINTHUNDER_WIDE_FORM)
SKINTHUNDER_TARGET_WIDE void mixStereoWide(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(mix.gain);
    const __m256 w = _mm256_set1_ps(mix.scopeWeight);
    // Eight frames per step; for n = 20 this covers frames 0 to 15 and stereoFrame does 16 to 19.
    for (; k + 8 <= n; k += 8) {
        const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(left + k), g);
        const __m256 b = _mm256_mul_ps(_mm256_loadu_ps(right + k), g);
        _mm256_storeu_ps(mix.left + k, _mm256_add_ps(_mm256_loadu_ps(mix.left + k), a));
        _mm256_storeu_ps(mix.right + k, _mm256_add_ps(_mm256_loadu_ps(mix.right + k), b));
        const __m256 scope = _mm256_add_ps(_mm256_loadu_ps(mix.scope + k), _mm256_mul_ps(a, w));
        _mm256_storeu_ps(mix.scope + k, _mm256_add_ps(scope, _mm256_mul_ps(b, w)));
    }
    for (; k < n; ++k)
        stereoFrame(mix, left, right, k);
}

// Reached only through mixMono after voiceMixIsWide has returned true.
SKINTHUNDER_TARGET_WIDE void mixMonoWide(const VoiceMix& mix, const float* source, int32_t n) {
    int32_t k = 0;
    const __m256 g = _mm256_set1_ps(mix.gain);
    const __m256 w = _mm256_set1_ps(mix.scopeWeight);
    for (; k + 8 <= n; k += 8) {
        const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(source + k), g);
        _mm256_storeu_ps(mix.left + k, _mm256_add_ps(_mm256_loadu_ps(mix.left + k), a));
        _mm256_storeu_ps(mix.scope + k, _mm256_add_ps(_mm256_loadu_ps(mix.scope + k), _mm256_mul_ps(a, w)));
    }
    for (; k < n; ++k)
        monoFrame(mix, source, k);
}
#endif

}  // namespace

bool voiceMixIsWide() {
    return effectmath::wideFormAvailable();
}

void mixStereo(const VoiceMix& mix, const float* left, const float* right, int32_t n) {
#if defined(SKINTHUNDER_WIDE_FORM)
    // Checked on every call; the plain form runs both when the build has no wide form and when
    // this processor lacks it.
    if (voiceMixIsWide()) {
        mixStereoWide(mix, left, right, n);
        return;
    }
#endif
    mixStereoPlain(mix, left, right, n);
}

void mixMono(const VoiceMix& mix, const float* source, int32_t n) {
#if defined(SKINTHUNDER_WIDE_FORM)
    if (voiceMixIsWide()) {
        mixMonoWide(mix, source, n);
        return;
    }
#endif
    mixMonoPlain(mix, source, n);
}

}  // namespace skinthunder
