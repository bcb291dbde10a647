#include "engine/effects/Oversampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

Oversampler::Oversampler() : taps(&kernel()) {}

void Oversampler::reset() {
    inputRing.fill(0.0f);
    decimatorRing.fill(0.0f);
    inputWrite = 0;
    decimatorWrite = 0;
}

bool Oversampler::hasSubnormalState() const {
    const auto subnormal = [](float v) { return effectmath::isSubnormal(v); };
    return std::any_of(inputRing.begin(), inputRing.end(), subnormal) ||
           std::any_of(decimatorRing.begin(), decimatorRing.end(), subnormal);
}

}  // namespace skinthunder
