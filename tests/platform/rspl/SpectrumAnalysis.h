#pragma once

// Small spectral analysis helpers for the resampler tests: a radix-2 FFT with a
// 4-term Blackman-Harris window (side lobes about -92 dB) and sine-amplitude estimates
// from the energy of the window's main lobe, so that a component's level does not
// depend on where it falls between two bins.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace rspltest {

constexpr double kPi = 3.14159265358979323846;

inline void fftInPlace(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * kPi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Power spectrum (bins 0 .. N/2) of a windowed block, scaled so that summing the bins of
// one component's main lobe and taking the square root gives its sine amplitude.
class Spectrum {
public:
    explicit Spectrum(const std::vector<float>& block)
    {
        const size_t n = block.size();  // a power of two
        std::vector<std::complex<double>> a(n);
        double windowEnergy = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
            const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x)
                - 0.01168 * std::cos(3 * x);
            a[i] = block[i] * w;
            windowEnergy += w * w;
        }
        fftInPlace(a);
        power.resize(n / 2 + 1);
        for (size_t k = 0; k <= n / 2; ++k) {
            const double scale = (k == 0 || k == n / 2) ? 2.0 : 4.0;
            power[k] = scale * std::norm(a[k]) / (static_cast<double>(n) * windowEnergy);
        }
    }

    size_t nbrBins() const { return power.size(); }

    // Amplitude of the component whose main lobe is centred on bin k.
    double amplitudeAt(size_t k) const
    {
        double sum = 0.0;
        const size_t lo = k >= kLobe ? k - kLobe : 0;
        const size_t hi = std::min(power.size() - 1, k + kLobe);
        for (size_t j = lo; j <= hi; ++j) {
            sum += power[j];
        }
        return std::sqrt(sum);
    }

    // Bin with the most energy near bin k.
    size_t peakNear(size_t k, size_t range) const
    {
        size_t best = k;
        const size_t lo = k >= range ? k - range : 0;
        const size_t hi = std::min(power.size() - 1, k + range);
        for (size_t j = lo; j <= hi; ++j) {
            if (power[j] > power[best]) {
                best = j;
            }
        }
        return best;
    }

    // Largest component amplitude anywhere, ignoring bins within `guard` of `exclude`
    // (pass a negative exclude to scan everything).
    double worstAmplitudeExcept(long exclude, long guard) const
    {
        std::vector<double> masked = power;
        if (exclude >= 0) {
            for (long j = exclude - guard; j <= exclude + guard; ++j) {
                if (j >= 0 && j < static_cast<long>(masked.size())) {
                    masked[static_cast<size_t>(j)] = 0.0;
                }
            }
        }
        double worst = 0.0;
        for (size_t k = 0; k < masked.size(); ++k) {
            double sum = 0.0;
            const size_t lo = k >= kLobe ? k - kLobe : 0;
            const size_t hi = std::min(masked.size() - 1, k + kLobe);
            for (size_t j = lo; j <= hi; ++j) {
                sum += masked[j];
            }
            worst = std::max(worst, std::sqrt(sum));
        }
        return worst;
    }

    static constexpr size_t kLobe = 4;  // main-lobe half width of the window, in bins

private:
    std::vector<double> power;
};

inline double toDb(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

}  // namespace rspltest
