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

InterpPack::InterpPack() {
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

    std::vector<double> row;
    for (const Kernel& kern : kernels) {
        row.assign(static_cast<size_t>(kern.nbrTaps), 0.0);
        for (int p = 0; p <= kNbrPhases; ++p) {
            const double frac = static_cast<double>(p) / kNbrPhases;
            double sum = 0.0;
            for (int i = 0; i < kern.nbrTaps; ++i) {
                // Tap i reads table[pos - halfLen + 1 + i], at offset t from pos + frac.
                const double t = static_cast<double>(i - kern.halfLen + 1) - frac;
                row[static_cast<size_t>(i)] = kernelValue(t, kern.cutoff, kKaiserBeta, kZeroCrossings, i0Beta);
                sum += row[static_cast<size_t>(i)];
            }
            float* const dst = coefs.data() + kern.rowsOffset + static_cast<long>(p) * kern.nbrTaps;
            for (int i = 0; i < kern.nbrTaps; ++i) {
                dst[i] = static_cast<float>(row[static_cast<size_t>(i)] / sum);
            }
        }
    }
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
