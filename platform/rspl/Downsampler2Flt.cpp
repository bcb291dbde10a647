#include "platform/rspl/Downsampler2Flt.h"

#include <algorithm>
#include <cstring>

namespace rspl {

void Downsampler2Flt::setCoefs(const double* newCoefs, int newNbrCoefs) {
    coefs.clear();
    tapOffsets.clear();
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
}

void Downsampler2Flt::clearBuffers() {
    std::fill(work.begin(), work.end(), 0.0f);
}

void Downsampler2Flt::downsampleBlock(float* dest, const float* src, long nbrSpl) {
    if (nbrCoefs == 0 || nbrSpl <= 0) {
        return;
    }
    const long hist = nbrCoefs - 1;
    float* const w = work.data();
    const float* const c = coefs.data();
    const int* const off = tapOffsets.data();
    const size_t nbrTaps = coefs.size();

    while (nbrSpl > 0) {
        const long n = std::min(nbrSpl, kChunk);
        std::memcpy(w + hist, src, sizeof(float) * static_cast<size_t>(2 * n));
        for (long m = 0; m < n; ++m) {
            // w[hist + 2m] is input x[2m] of this chunk; tap j reads x[2m - j].
            const float* const newest = w + hist + 2 * m;
            float acc = 0.0f;
            for (size_t t = 0; t < nbrTaps; ++t) {
                acc += c[t] * newest[-off[t]];
            }
            dest[m] = acc;
        }
        // Keep the last (nbrCoefs - 1) inputs as history for the next chunk.
        std::memmove(w, w + 2 * n, sizeof(float) * static_cast<size_t>(hist));
        src += 2 * n;
        dest += n;
        nbrSpl -= n;
    }
}

}  // namespace rspl
