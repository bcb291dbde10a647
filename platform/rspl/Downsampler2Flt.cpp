#include "platform/rspl/Downsampler2Flt.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RSPL_DOWNSAMPLER_SSE2 1
#endif

namespace rspl {

void Downsampler2Flt::setCoefs(const double* newCoefs, int newNbrCoefs) {
    coefs.clear();
    tapOffsets.clear();
    tapParity.clear();
    tapBase.clear();
    nbrCoefs = 0;
    work.clear();
    if (newCoefs == nullptr || newNbrCoefs <= 0 || (newNbrCoefs & 1) == 0) {
        return;
    }
    nbrCoefs = newNbrCoefs;
    for (int j = 0; j < nbrCoefs; ++j) {
        if (newCoefs[j] != 0.0) {
            coefs.push_back(static_cast<float>(newCoefs[j]));
            tapOffsets.push_back(j);
        }
    }
    work.assign(static_cast<size_t>(nbrCoefs - 1 + 2 * kChunk), 0.0f);
    evens.assign(work.size() / 2 + 1, 0.0f);
    odds.assign(work.size() / 2 + 1, 0.0f);
    // Output m reads work[hist + 2m - j] = (even or odd values)[(hist - j) / 2 + m].
    const int hist = nbrCoefs - 1;
    for (const int j : tapOffsets) {
        tapParity.push_back((hist - j) & 1);
        tapBase.push_back((hist - j) >> 1);
    }
}

void Downsampler2Flt::clearBuffers() {
    std::fill(work.begin(), work.end(), 0.0f);
}

void Downsampler2Flt::outputsOneByOne(float* dest, long from, long to) const {
    const long hist = nbrCoefs - 1;
    const float* const w = work.data();
    for (long m = from; m < to; ++m) {
        // w[hist + 2m] is input x[2m] of this chunk; tap j reads x[2m - j].
        const float* const newest = w + hist + 2 * m;
        float acc = 0.0f;
        for (size_t t = 0; t < coefs.size(); ++t)
            acc += coefs[t] * newest[-tapOffsets[t]];
        dest[m] = acc;
    }
}

// Every output sums its products in tap order, as outputsOneByOne does; with SSE2 four
// neighbouring outputs (eight, in two independent sums) take each tap together, which
// gives each of them exactly the same operations.
void Downsampler2Flt::downsampleBlock(float* dest, const float* src, long nbrSpl) {
    if (nbrCoefs == 0 || nbrSpl <= 0) {
        return;
    }
    const long hist = nbrCoefs - 1;
    float* const w = work.data();
    const size_t nbrTaps = coefs.size();

    while (nbrSpl > 0) {
        const long n = std::min(nbrSpl, kChunk);
        std::memcpy(w + hist, src, sizeof(float) * static_cast<size_t>(2 * n));
        long m = 0;
#if defined(RSPL_DOWNSAMPLER_SSE2)
        const long values = hist + 2 * n;
        for (long i = 0; 2 * i < values; ++i) {
            evens[static_cast<size_t>(i)] = w[2 * i];
            odds[static_cast<size_t>(i)] = 2 * i + 1 < values ? w[2 * i + 1] : 0.0f;
        }
        const float* const parts[2] = {evens.data(), odds.data()};
        for (; m + 8 <= n; m += 8) {
            __m128 first = _mm_setzero_ps();
            __m128 second = _mm_setzero_ps();
            for (size_t t = 0; t < nbrTaps; ++t) {
                const __m128 c = _mm_set1_ps(coefs[t]);
                const float* const x = parts[tapParity[t]] + tapBase[t] + m;
                first = _mm_add_ps(first, _mm_mul_ps(c, _mm_loadu_ps(x)));
                second = _mm_add_ps(second, _mm_mul_ps(c, _mm_loadu_ps(x + 4)));
            }
            _mm_storeu_ps(dest + m, first);
            _mm_storeu_ps(dest + m + 4, second);
        }
#endif
        outputsOneByOne(dest, m, n);
        // Keep the last (nbrCoefs - 1) inputs as history for the next chunk.
        std::memmove(w, w + 2 * n, sizeof(float) * static_cast<size_t>(hist));
        src += 2 * n;
        dest += n;
        nbrSpl -= n;
    }
}

}  // namespace rspl
