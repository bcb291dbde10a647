#include "engine/effects/Oversampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

namespace {

constexpr double kPi = 3.141592653589793;

OversamplerKernel buildKernel() {
    OversamplerKernel k;
    // Cut-off at a quarter of the 44100 Hz reference rate: a zero crossing every 16
    // taps at the eight-times rate.
    windowedSinc(k.windowed.data(), OversamplerKernel::kTaps, 0.5 * kPi * 0.125);
    kaiserWindow(k.windowed.data(), OversamplerKernel::kTaps, OversamplerKernel::kBeta);
    double sum = 0.0;
    for (float w : k.windowed)
        sum += w;
    k.windowedSum = sum;
    for (int i = 0; i < OversamplerKernel::kTaps; ++i) {
        k.decimator[i] = static_cast<float>(k.windowed[i] / sum);
        k.interpolator[i] = static_cast<float>(k.windowed[i] / sum * OversamplerKernel::kFactor);
    }
    return k;
}

}  // namespace

double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return 1.0 +
               y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }
    const double z = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) *
           (0.39894228 +
            z * (0.01328592 +
                 z * (0.00225319 +
                      z * (-0.00157565 +
                           z * (0.00916281 +
                                z * (-0.02057706 + z * (0.02635537 + z * (-0.01647633 + z * 0.00392377))))))));
}

void windowedSinc(float* taps, int n, double step) {
    const int centre = n / 2;
    const double a0 = -centre * step;
    const double twoCos = 2.0 * std::cos(step);
    double previous = std::sin(a0 - step);              // s(-1)
    double beforePrevious = std::sin(a0 - 2.0 * step);  // s(-2)
    for (int i = 0; i < n; ++i) {
        const double s = twoCos * previous - beforePrevious;
        beforePrevious = previous;
        previous = s;
        const double a = (i - centre) * step;
        taps[i] = std::fabs(a) < 1e-9 ? 1.0f : static_cast<float>(s / a);
    }
}

void kaiserWindow(float* taps, int n, double beta) {
    const double half = 0.5 * (n - 1);
    const double norm = besselI0(beta);
    for (int i = 0; i < n; ++i) {
        const double d = (i - half) / half;  // 2 (i - 31.5) / 63 for 64 taps
        const double w = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - d * d))) / norm;
        taps[i] = static_cast<float>(taps[i] * w);
    }
}

const OversamplerKernel& Oversampler::kernel() {
    static const OversamplerKernel shared = buildKernel();
    return shared;
}

Oversampler::Oversampler() : taps(&kernel()) {
    for (int m = 0; m < kTaps; ++m)
        reversed[m] = taps->decimator[kTaps - 1 - m];
}

void Oversampler::reset() {
    inputs.fill(0.0f);
    highs.fill(0.0f);
}

void Oversampler::upsample(const float* in, float gain, int count, float* out) {
    using Float4 = float __attribute__((vector_size(16)));
    float* const x = inputs.data() + kInputHistory;
    for (int i = 0; i < count; ++i)
        x[i] = gain * in[i];
    Float4 h[2 * kFactor];
    std::memcpy(h, taps->interpolator.data(), sizeof h);
    for (int i = 0; i < count; ++i) {
        Float4 low{}, high{};
        for (int k = 0; k < kFactor; ++k) {
            const float sample = x[i - k];
            low += sample * h[2 * k];
            high += sample * h[2 * k + 1];
        }
        std::memcpy(out + kFactor * i, &low, sizeof low);
        std::memcpy(out + kFactor * i + 4, &high, sizeof high);
    }
    std::memmove(inputs.data(), inputs.data() + count, sizeof(float) * kInputHistory);
}

void Oversampler::downsample(const float* in, int count, float* out) {
    using Float4 = float __attribute__((vector_size(16)));
    const int highCount = kFactor * count;
    std::memcpy(highs.data() + kHighHistory, in, sizeof(float) * static_cast<size_t>(highCount));
    Float4 t[kTaps / 4];
    std::memcpy(t, reversed.data(), sizeof t);
    for (int i = 0; i < count; ++i) {
        // The 64 samples ending at s[8 i], the oldest first.
        const float* s = highs.data() + kFactor * i;
        Float4 a{}, b{};
        for (int m = 0; m < kTaps / 4; m += 2) {
            Float4 u, v;
            std::memcpy(&u, s + 4 * m, sizeof u);
            std::memcpy(&v, s + 4 * m + 4, sizeof v);
            a += u * t[m];
            b += v * t[m + 1];
        }
        const Float4 sum = a + b;
        out[i] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }
    std::memmove(highs.data(), highs.data() + highCount, sizeof(float) * kHighHistory);
}

bool Oversampler::hasSubnormalState() const {
    const auto subnormal = [](float v) { return effectmath::isSubnormal(v); };
    return std::any_of(inputs.begin(), inputs.begin() + kInputHistory, subnormal) ||
           std::any_of(highs.begin(), highs.begin() + kHighHistory, subnormal);
}

}  // namespace skinthunder
