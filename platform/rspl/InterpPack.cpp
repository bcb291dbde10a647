#include "platform/rspl/InterpPack.h"

#include <algorithm>
#include <cmath>

namespace rspl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0 (power series).
double besselI0(double x) {
    const double q = 0.25 * x * x;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 100; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17) {
            break;
        }
    }
    return sum;
}

// Windowed sinc with cut-off factor c (1 = Nyquist of the table) at offset t frames.
// The window spans |c * t| < kZeroCrossings, so the kernel scales as a whole with c.
double kernelValue(double t, double c, double beta, double zeroCrossings, double i0Beta) {
    const double u = c * t;
    const double x = u / zeroCrossings;
    if (std::fabs(x) >= 1.0) {
        return 0.0;
    }
    double sinc = 1.0;
    if (u != 0.0) {
        const double r = u - std::round(u);
        // Exact zeros at whole multiples keep phase 0 of kernel 0 a clean impulse.
        sinc = (r == 0.0) ? 0.0 : std::sin(kPi * u) / (kPi * u);
    }
    const double window = besselI0(beta * std::sqrt(1.0 - x * x)) / i0Beta;
    return c * sinc * window;
}

}  // namespace

InterpPack::InterpPack(bool allowWide) {
#if defined(RSPL_INTERP_WIDE)
    wide = allowWide && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    (void)allowWide;
#endif
    const double i0Beta = besselI0(kKaiserBeta);
    long total = 0;
    for (int k = 0; k < kNbrKernels; ++k) {
        Kernel& kern = kernels[k];
        kern.cutoff = std::exp2(-static_cast<double>(k) / (kNbrKernels - 1));
        int half = static_cast<int>(std::ceil(kZeroCrossings / kern.cutoff - 1e-9));
        half += half & 1;  // even half length: tap count is a multiple of 4
        kern.halfLen = half;
        kern.nbrTaps = 2 * half;
        kern.rowsOffset = total;
        total += static_cast<long>(kNbrPhases + 1) * kern.nbrTaps;
    }
    coefs.assign(static_cast<size_t>(total), 0.0f);

    // Tap i of phase p lies at offset t = (i - halfLen + 1) - p / kNbrPhases, and tap
    // nbrTaps - 1 - i of phase kNbrPhases - p at exactly -t (both offsets are exact in
    // double precision); the kernel is even, so the two phases hold the same values in
    // opposite order and each value is worked out once. Every row is still summed in its
    // own tap order.
    std::vector<double> row;
    std::vector<double> mirrored;
    for (const Kernel& kern : kernels) {
        const auto taps = static_cast<size_t>(kern.nbrTaps);
        row.assign(taps, 0.0);
        mirrored.assign(taps, 0.0);
        for (int p = 0; 2 * p <= kNbrPhases; ++p) {
            const double frac = static_cast<double>(p) / kNbrPhases;
            for (size_t i = 0; i < taps; ++i) {
                const double t = static_cast<double>(static_cast<int>(i) - kern.halfLen + 1) - frac;
                row[i] = kernelValue(t, kern.cutoff, kKaiserBeta, kZeroCrossings, i0Beta);
                mirrored[taps - 1 - i] = row[i];
            }
            storeRow(row, kern, p);
            if (2 * p != kNbrPhases)
                storeRow(mirrored, kern, kNbrPhases - p);
        }
    }
}

// The row of phase p of a kernel, normalised to a sum of 1 (summed in tap order).
void InterpPack::storeRow(const std::vector<double>& row, const Kernel& kern, int phase) {
    double sum = 0.0;
    for (const double value : row)
        sum += value;
    float* const dst = coefs.data() + kern.rowsOffset + static_cast<long>(phase) * kern.nbrTaps;
    for (size_t i = 0; i < row.size(); ++i)
        dst[i] = static_cast<float>(row[i] / sum);
}

const InterpPack& InterpPack::shared() {
    static const InterpPack pack;
    return pack;
}

float InterpPack::interpolate(const float* table, long pos, float frac) const {
    return interpolate(table, pos, frac, 0);
}

float InterpPack::interpolate(const float* table, long pos, float frac, int kernel) const {
    kernel = std::clamp(kernel, 0, kNbrKernels - 1);
    if (!(frac >= 0.0f && frac < 1.0f)) {
        if (!std::isfinite(frac)) {
            frac = 0.0f;
        }
        const float whole = std::floor(frac);
        pos += static_cast<long>(whole);
        frac -= whole;
    }
    double f32 = std::floor(static_cast<double>(frac) * 4294967296.0);
    f32 = std::min(f32, 4294967295.0);
    return interpolateFix(table, pos, static_cast<uint32_t>(f32), kernel);
}

namespace {

constexpr int kFracBits = 32 - InterpPack::kPhaseBits;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kFracBits);

// Where frame `pos` of a run reads: its whole position at the level, the kernel's phase
// row and the fraction between that row and the next.
struct Place {
    long whole;
    uint32_t phase;
    float fraction;
};

inline Place place(int64_t pos, int level) {
    const int64_t levelPos = pos >> level;
    const auto frac32 = static_cast<uint32_t>(levelPos & 0xFFFFFFFF);
    return {static_cast<long>(levelPos >> 32), frac32 >> kFracBits,
            static_cast<float>(frac32 & ((1u << kFracBits) - 1u)) * kFracScale};
}

#if defined(RSPL_INTERP_WIDE)
// One or two channels of a run, eight taps at a time with fused multiply-adds.
template <bool kStereo>
RSPL_TARGET_WIDE long runWide(const float* table, const float* table2, int64_t pos, int64_t step, int level,
                              long lastPos, const float* rows, int taps, long halfLen, float* dest, float* dest2,
                              long count) {
    const int eights = taps & ~7;
    const bool four = (taps & 4) != 0;
    long i = 0;
    for (; i < count; ++i, pos += step) {
        const Place at = place(pos, level);
        if (at.whole > lastPos)
            break;
        const float* const a = rows + static_cast<long>(at.phase) * taps;
        const float* const b = a + taps;
        const long first = at.whole - halfLen + 1;
        const float* const x = table + first;
        const float* const y = kStereo ? table2 + first : nullptr;
        __m256 xa = _mm256_setzero_ps(), xb = _mm256_setzero_ps();
        __m256 ya = _mm256_setzero_ps(), yb = _mm256_setzero_ps();
        for (int k = 0; k < eights; k += 8) {
            const __m256 rowA = _mm256_loadu_ps(a + k);
            const __m256 rowB = _mm256_loadu_ps(b + k);
            const __m256 vx = _mm256_loadu_ps(x + k);
            xa = _mm256_fmadd_ps(vx, rowA, xa);
            xb = _mm256_fmadd_ps(vx, rowB, xb);
            if (kStereo) {
                const __m256 vy = _mm256_loadu_ps(y + k);
                ya = _mm256_fmadd_ps(vy, rowA, ya);
                yb = _mm256_fmadd_ps(vy, rowB, yb);
            }
        }
        __m128 sxa = _mm_add_ps(_mm256_castps256_ps128(xa), _mm256_extractf128_ps(xa, 1));
        __m128 sxb = _mm_add_ps(_mm256_castps256_ps128(xb), _mm256_extractf128_ps(xb, 1));
        __m128 sya = _mm_add_ps(_mm256_castps256_ps128(ya), _mm256_extractf128_ps(ya, 1));
        __m128 syb = _mm_add_ps(_mm256_castps256_ps128(yb), _mm256_extractf128_ps(yb, 1));
        if (four) {
            const __m128 rowA = _mm_loadu_ps(a + eights);
            const __m128 rowB = _mm_loadu_ps(b + eights);
            const __m128 vx = _mm_loadu_ps(x + eights);
            sxa = _mm_fmadd_ps(vx, rowA, sxa);
            sxb = _mm_fmadd_ps(vx, rowB, sxb);
            if (kStereo) {
                const __m128 vy = _mm_loadu_ps(y + eights);
                sya = _mm_fmadd_ps(vy, rowA, sya);
                syb = _mm_fmadd_ps(vy, rowB, syb);
            }
        }
        const __m128 f = _mm_set1_ps(at.fraction);
        const __m128 sx = _mm_fmadd_ps(f, _mm_sub_ps(sxb, sxa), sxa);
        if (kStereo) {
            const __m128 sy = _mm_fmadd_ps(f, _mm_sub_ps(syb, sya), sya);
            __m128 both = _mm_hadd_ps(sx, sy);  // x0+x1, x2+x3, y0+y1, y2+y3
            both = _mm_hadd_ps(both, both);     // x, y, x, y
            dest[i] = _mm_cvtss_f32(both);
            dest2[i] = _mm_cvtss_f32(_mm_shuffle_ps(both, both, 1));
        } else {
            __m128 sum = _mm_add_ps(sx, _mm_movehl_ps(sx, sx));
            sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
            dest[i] = _mm_cvtss_f32(sum);
        }
    }
    return i;
}
#endif

}  // namespace

long InterpPack::interpolateRun(const float* table, const float* table2, int64_t pos, int64_t step, int level,
                                long lastPos, int kernel, float* dest, float* dest2, long count) const {
    const Kernel& kern = kernels[kernel];
    const float* const rows = coefs.data() + kern.rowsOffset;
    const int taps = kern.nbrTaps;
    const long halfLen = kern.halfLen;
#if defined(RSPL_INTERP_WIDE)
    if (wide)
        return table2 != nullptr
                   ? runWide<true>(table, table2, pos, step, level, lastPos, rows, taps, halfLen, dest, dest2, count)
                   : runWide<false>(table, nullptr, pos, step, level, lastPos, rows, taps, halfLen, dest, nullptr,
                                    count);
#endif
    long i = 0;
    for (; i < count; ++i, pos += step) {
        const Place at = place(pos, level);
        if (at.whole > lastPos)
            break;
        const float* const rowA = rows + static_cast<long>(at.phase) * taps;
        const long first = at.whole - halfLen + 1;
        if (table2 != nullptr)
            dot2x2(table + first, table2 + first, rowA, rowA + taps, taps, at.fraction, dest[i], dest2[i]);
        else
            dest[i] = dot2(table + first, rowA, rowA + taps, taps, at.fraction);
    }
    return i;
}

int InterpPack::getKernelHalfLen(int kernel) const {
    return kernels[std::clamp(kernel, 0, kNbrKernels - 1)].halfLen;
}

int InterpPack::getMaxKernelHalfLen() const {
    return kernels[kNbrKernels - 1].halfLen;
}

double InterpPack::getKernelCutoff(int kernel) const {
    return kernels[std::clamp(kernel, 0, kNbrKernels - 1)].cutoff;
}

int InterpPack::findKernel(double step) const {
    if (!(step > 1.0)) {
        return 0;
    }
    const double octaves = std::log2(step);
    const double k = std::ceil(octaves * (kNbrKernels - 1) - 1e-9);
    if (!(k < kNbrKernels - 1)) {
        return kNbrKernels - 1;
    }
    return std::max(0, static_cast<int>(k));
}

}  // namespace rspl
