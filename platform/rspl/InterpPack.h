#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RSPL_INTERP_SSE2 1
#endif

// The wide form: AVX2 with fused multiply-adds, compiled for those functions only and
// chosen at run time where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RSPL_INTERP_WIDE 1
#define RSPL_TARGET_WIDE __attribute__((target("avx2,fma")))
#endif

namespace rspl {

// The interpolators shared (read-only) by every ResamplerFlt.
//
// A family of Kaiser-windowed sinc kernels stored as polyphase tables. Kernel 0 is a
// Nyquist kernel (cut-off at half the table's rate, 20 taps): it passes up to
// 0.40 of the table rate within 0.03 dB and rejects everything from 0.62 up by about
// 72 dB, so the images of a signal played slower are removed. Kernels 1 .. N-1 have
// their cut-off (and stop band) lowered by the factor 2^(-k / (N - 1)), down to one half
// for the last kernel, with proportionally longer support (up to 40 taps): a table read
// with a step s between 1 and 2 uses the kernel findKernel(s) so that what would fold
// back above the output Nyquist is removed before it can alias.
//
// Each kernel has kNbrPhases + 1 phase rows; between rows the coefficients are
// interpolated linearly. Every row sums to 1 (exact DC gain), and phase 0 of kernel 0 is
// a unit impulse: reading at an integer position returns the table value exactly.
//
// All tables are built by the constructor; nothing allocates afterwards. The tables are
// the same for every user, so one process needs only one set (`shared`).
class InterpPack {
public:
    // allowWide false keeps to the plain form even where the processor has the wide one.
    explicit InterpPack(bool allowWide = true);

    // The process's one set, built on first use (thread-safe).
    static const InterpPack& shared();

    // Value of table[pos + frac] through kernel 0. frac is normally in [0, 1); other
    // values are folded into pos. Reads table[pos - getKernelHalfLen(0) + 1] up to
    // table[pos + getKernelHalfLen(0)].
    float interpolate(const float* table, long pos, float frac) const;
    // The same through a given kernel (clamped to the valid range).
    float interpolate(const float* table, long pos, float frac, int kernel) const;
    // The same with the fraction as 32-bit fixed point (frac32 / 2^32); this is the form
    // the resampler uses. kernel must be valid.
    float interpolateFix(const float* table, long pos, uint32_t frac32, int kernel) const;
    // Two tables read at the same position with the same kernel (the two channels of a
    // sample) in one pass; each result equals interpolateFix of its table.
    void interpolateFix2(const float* table1, const float* table2, long pos, uint32_t frac32, int kernel, float& out1,
                         float& out2) const;

    // A run of frames read at positions pos, pos + step, ... (32.32 fixed point in frames
    // of level 0; the table is that level shifted down by `level`): dest[i] (and dest2[i]
    // from table2 when given) for up to count frames, stopping before the first frame whose
    // whole position exceeds lastPos. Every kernel window read must lie in the tables'
    // readable memory. Returns the frames written. The plain form gives exactly what
    // interpolateFix gives; the wide form (where wideAvailable) the same but for rounding.
    long interpolateRun(const float* table, const float* table2, int64_t pos, int64_t step, int level, long lastPos,
                        int kernel, float* dest, float* dest2, long count) const;

    // Whether this processor takes the wide form of interpolateRun: eight taps at a time
    // with fused multiply-adds (AVX2 and FMA, chosen at run time). It sums the same
    // products in another order, so its results differ from the plain form's by rounding.
    bool wideAvailable() const { return wide; }

    int getNbrKernels() const { return kNbrKernels; }
    // Frames read on each side: from pos - halfLen + 1 to pos + halfLen.
    int getKernelHalfLen(int kernel) const;
    int getMaxKernelHalfLen() const;
    // Cut-off of a kernel relative to kernel 0 (1 for kernel 0, 0.5 for the last one).
    double getKernelCutoff(int kernel) const;
    // Kernel for reading a table with the given step (table frames per output frame):
    // the widest-band kernel whose cut-off is at or below 1 / step. Steps up to 1 give
    // kernel 0; steps of 2 and more give the last kernel.
    int findKernel(double step) const;

    static constexpr int kNbrKernels = 17;  // cut-offs in 1/16-octave steps
    static constexpr int kPhaseBits = 8;
    static constexpr int kNbrPhases = 1 << kPhaseBits;
    static constexpr double kZeroCrossings = 10;  // half-width of kernel 0, in table frames
    static constexpr double kKaiserBeta = 7;

private:
    static float dot2(const float* x, const float* a, const float* b, int n, float frac);
    static void dot2x2(const float* x, const float* y, const float* a, const float* b, int n, float frac, float& outX,
                       float& outY);
    // The two phase rows around frac32 and the fraction between them.
    const float* rows(uint32_t frac32, int kernel, float& phaseFrac) const;

    struct Kernel {
        int halfLen;
        int nbrTaps;      // 2 * halfLen, a multiple of 4
        long rowsOffset;  // into coefs: (kNbrPhases + 1) rows of nbrTaps
        double cutoff;
    };

    void storeRow(const std::vector<double>& row, const Kernel& kern, int phase);

    Kernel kernels[kNbrKernels];
    std::vector<float> coefs;
    bool wide = false;
};

// Two dot products of x with neighbouring phase rows a and b (n a multiple of 4), then
// the linear interpolation between them.
inline float InterpPack::dot2(const float* x, const float* a, const float* b, int n, float frac) {
#if defined(RSPL_INTERP_SSE2)
    __m128 accA = _mm_setzero_ps();
    __m128 accB = _mm_setzero_ps();
    for (int k = 0; k < n; k += 4) {
        const __m128 v = _mm_loadu_ps(x + k);
        accA = _mm_add_ps(accA, _mm_mul_ps(v, _mm_loadu_ps(a + k)));
        accB = _mm_add_ps(accB, _mm_mul_ps(v, _mm_loadu_ps(b + k)));
    }
    // acc = accA + frac * (accB - accA), then a horizontal sum of the four lanes.
    __m128 acc = _mm_add_ps(accA, _mm_mul_ps(_mm_set1_ps(frac), _mm_sub_ps(accB, accA)));
    acc = _mm_add_ps(acc, _mm_movehl_ps(acc, acc));
    acc = _mm_add_ss(acc, _mm_shuffle_ps(acc, acc, 1));
    return _mm_cvtss_f32(acc);
#else
    // Four partial sums per row keep several multiply-adds in flight.
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    for (int k = 0; k < n; k += 4) {
        a0 += x[k] * a[k];
        a1 += x[k + 1] * a[k + 1];
        a2 += x[k + 2] * a[k + 2];
        a3 += x[k + 3] * a[k + 3];
        b0 += x[k] * b[k];
        b1 += x[k + 1] * b[k + 1];
        b2 += x[k + 2] * b[k + 2];
        b3 += x[k + 3] * b[k + 3];
    }
    const float sa = (a0 + a1) + (a2 + a3);
    const float sb = (b0 + b1) + (b2 + b3);
    return sa + frac * (sb - sa);
#endif
}

// The same arithmetic as dot2, for two inputs sharing the rows: each result is bit for bit
// what dot2 gives for its input.
inline void InterpPack::dot2x2(const float* x, const float* y, const float* a, const float* b, int n, float frac,
                               float& outX, float& outY) {
#if defined(RSPL_INTERP_SSE2)
    __m128 accXA = _mm_setzero_ps();
    __m128 accXB = _mm_setzero_ps();
    __m128 accYA = _mm_setzero_ps();
    __m128 accYB = _mm_setzero_ps();
    for (int k = 0; k < n; k += 4) {
        const __m128 rowA = _mm_loadu_ps(a + k);
        const __m128 rowB = _mm_loadu_ps(b + k);
        const __m128 vx = _mm_loadu_ps(x + k);
        const __m128 vy = _mm_loadu_ps(y + k);
        accXA = _mm_add_ps(accXA, _mm_mul_ps(vx, rowA));
        accXB = _mm_add_ps(accXB, _mm_mul_ps(vx, rowB));
        accYA = _mm_add_ps(accYA, _mm_mul_ps(vy, rowA));
        accYB = _mm_add_ps(accYB, _mm_mul_ps(vy, rowB));
    }
    const __m128 f = _mm_set1_ps(frac);
    __m128 accX = _mm_add_ps(accXA, _mm_mul_ps(f, _mm_sub_ps(accXB, accXA)));
    __m128 accY = _mm_add_ps(accYA, _mm_mul_ps(f, _mm_sub_ps(accYB, accYA)));
    accX = _mm_add_ps(accX, _mm_movehl_ps(accX, accX));
    accY = _mm_add_ps(accY, _mm_movehl_ps(accY, accY));
    accX = _mm_add_ss(accX, _mm_shuffle_ps(accX, accX, 1));
    accY = _mm_add_ss(accY, _mm_shuffle_ps(accY, accY, 1));
    outX = _mm_cvtss_f32(accX);
    outY = _mm_cvtss_f32(accY);
#else
    outX = dot2(x, a, b, n, frac);
    outY = dot2(y, a, b, n, frac);
#endif
}

inline const float* InterpPack::rows(uint32_t frac32, int kernel, float& phaseFrac) const {
    const Kernel& kern = kernels[kernel];
    constexpr int kFracBits = 32 - kPhaseBits;
    const uint32_t phase = frac32 >> kFracBits;
    phaseFrac = static_cast<float>(frac32 & ((1u << kFracBits) - 1u)) * (1.0f / static_cast<float>(1u << kFracBits));
    return coefs.data() + kern.rowsOffset + static_cast<long>(phase) * kern.nbrTaps;
}

// Inline: the resampler calls these once per output frame.
inline float InterpPack::interpolateFix(const float* table, long pos, uint32_t frac32, int kernel) const {
    const Kernel& kern = kernels[kernel];
    float phaseFrac;
    const float* const rowA = rows(frac32, kernel, phaseFrac);
    return dot2(table + pos - kern.halfLen + 1, rowA, rowA + kern.nbrTaps, kern.nbrTaps, phaseFrac);
}

inline void InterpPack::interpolateFix2(const float* table1, const float* table2, long pos, uint32_t frac32, int kernel,
                                        float& out1, float& out2) const {
    const Kernel& kern = kernels[kernel];
    float phaseFrac;
    const float* const rowA = rows(frac32, kernel, phaseFrac);
    const long first = pos - kern.halfLen + 1;
    dot2x2(table1 + first, table2 + first, rowA, rowA + kern.nbrTaps, kern.nbrTaps, phaseFrac, out1, out2);
}

}  // namespace rspl
