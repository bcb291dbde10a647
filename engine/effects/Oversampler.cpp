/*
 * Provides a kFactor-times polyphase interpolator and decimator whose tap sets both come from one
 * Kaiser-windowed sinc kernel, built once and shared. upsample scales its input into a history
 * buffer and computes kFactor outputs per input. downsample appends the high-rate block to its own
 * history and computes one output per kFactor samples. Both histories persist across calls, so
 * block splitting does not change results. A four-lane plain form and an eight-lane wide form do
 * the same lane arithmetic.
 */
#include "engine/effects/Oversampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectMath.h"
#include "engine/effects/WideForm.h"

namespace skinthunder {

namespace {

constexpr double kPi = 3.141592653589793;

// Dividing by the tap sum gives the decimator unit gain at DC. The interpolator taps are kFactor
// times larger because each output phase uses only one tap in kFactor, so a constant input comes
// out at about its own level.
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

// Approximates the modified Bessel function I0 by a polynomial in (x/3.75)^2 below 3.75. Above
// that it uses exp|x| / sqrt|x| times a polynomial in 3.75/|x|.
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

// Fills taps[i] with sin(a)/a, where a = (i - n/2) x step. Each sine comes from the recurrence
// sin(a + step) = 2 cos(step) sin(a) - sin(a - step), seeded with two values, so only three
// trigonometric calls are made. The centre tap takes the limit 1.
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
        // The window is 1 at the centre and 1/I0(beta) at both ends; max keeps rounding from
        // putting a negative value under the root.
        const double w = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - d * d))) / norm;
        taps[i] = static_cast<float>(taps[i] * w);
    }
}

const OversamplerKernel& Oversampler::kernel() {
    // A function-local static, built once on first call in a thread-safe way and then shared by
    // every Oversampler.
    static const OversamplerKernel shared = buildKernel();
    return shared;
}

// The decimator taps are stored reversed so that decimate can take a forward dot product over
// samples held oldest first.
Oversampler::Oversampler() : taps(&kernel()), wide(effectmath::wideFormAvailable()) {
    for (int m = 0; m < kTaps; ++m)
        reversed[m] = taps->decimator[kTaps - 1 - m];
}

void Oversampler::reset() {
    inputs.fill(0.0f);
    highs.fill(0.0f);
}

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));

// The two sums, written for vectors V of 4 lanes (the plain form, two vectors per eight
// values) or 8 lanes (the wide form, one): the same lane arithmetic either way.
template <typename V>
struct Kernels {
    // kGroups vectors hold eight floats: 2 for Float4, 1 for Float8.
    static constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(float));
    static constexpr int kGroups = 8 / kLanes;

    // out[8 i + j] = sum over k of x[i - k] h[j + 8k], the eight phases side by side.
    [[gnu::always_inline]] static void interpolate(const float* x, const float* taps, int count, float* out) {
        V h[Oversampler::kTaps / kLanes];
        std::memcpy(h, taps, sizeof h);
        for (int i = 0; i < count; ++i) {
            V sum[kGroups] = {};
            // Each input x[i - k] is broadcast against taps 8k..8k+7. For i = 0 this reads up to
            // kFactor - 1 values before x[0], which upsample keeps there as history.
            for (int k = 0; k < Oversampler::kFactor; ++k)
                for (int g = 0; g < kGroups; ++g)
                    sum[g] += x[i - k] * h[kGroups * k + g];
            std::memcpy(out + Oversampler::kFactor * i, sum, sizeof sum);
        }
    }

    // out[i] = the 64 samples ending at s[8 i], oldest first, times the reversed taps,
    // in eight partial sums over the samples 8q + l, combined pairwise.
    [[gnu::always_inline]] static void decimate(const float* highs, const float* reversed, int count, float* out) {
        V t[Oversampler::kTaps / kLanes];
        std::memcpy(t, reversed, sizeof t);
        for (int i = 0; i < count; ++i) {
            const float* s = highs + Oversampler::kFactor * i;
            V sum[kGroups] = {};
            for (int m = 0; m < Oversampler::kTaps / 8; ++m) {
                for (int g = 0; g < kGroups; ++g) {
                    V v;
                    std::memcpy(&v, s + 8 * m + kLanes * g, sizeof v);
                    sum[g] += v * t[kGroups * m + g];
                }
            }
            float p[8];
            std::memcpy(p, sum, sizeof p);
            // p[l] sums the samples at offset l mod 8. Float4 and Float8 lay these lanes out alike
            // and accumulate them in the same order, so with this fixed combination both forms add
            // the same products in the same order.
            out[i] = ((p[0] + p[4]) + (p[1] + p[5])) + ((p[2] + p[6]) + (p[3] + p[7]));
        }
    }
};

void interpolatePlain(const float* x, const float* taps, int count, float* out) {
    Kernels<Float4>::interpolate(x, taps, count, out);
}
SKINTHUNDER_TARGET_WIDE void interpolateWide(const float* x, const float* taps, int count, float* out) {
    Kernels<Float8>::interpolate(x, taps, count, out);
}
void decimatePlain(const float* highs, const float* reversed, int count, float* out) {
    Kernels<Float4>::decimate(highs, reversed, count, out);
}
SKINTHUNDER_TARGET_WIDE void decimateWide(const float* highs, const float* reversed, int count, float* out) {
    Kernels<Float8>::decimate(highs, reversed, count, out);
}

}  // namespace

void Oversampler::upsample(const float* in, float gain, int count, float* out) {
    float* const x = inputs.data() + kInputHistory;
    // The gain is applied as samples enter the buffer, so the kept history already carries it.
    for (int i = 0; i < count; ++i)
        x[i] = gain * in[i];
    if (wide)
        interpolateWide(x, taps->interpolator.data(), count, out);
    else
        interpolatePlain(x, taps->interpolator.data(), count, out);
    // Moves the newest kInputHistory scaled inputs to the front as the next call's history.
    std::memmove(inputs.data(), inputs.data() + count, sizeof(float) * kInputHistory);
}

void Oversampler::downsample(const float* in, int count, float* out) {
    const int highCount = kFactor * count;
    // The new block goes after the kept history so each output's window can reach back into the
    // previous call.
    std::memcpy(highs.data() + kHighHistory, in, sizeof(float) * static_cast<size_t>(highCount));
    if (wide)
        decimateWide(highs.data(), reversed.data(), count, out);
    else
        decimatePlain(highs.data(), reversed.data(), count, out);
    std::memmove(highs.data(), highs.data() + highCount, sizeof(float) * kHighHistory);
}

// Only the kept histories matter, because everything past them is overwritten by the next call.
bool Oversampler::resting() const {
    return effectmath::allZero(inputs.data(), kInputHistory) && effectmath::allZero(highs.data(), kHighHistory);
}

void Oversampler::allowWideForm(bool allow) {
    // A request is honoured only when the processor has the wide form.
    wide = allow && effectmath::wideFormAvailable();
}

bool Oversampler::hasSubnormalState() const {
    const auto subnormal = [](float v) { return effectmath::isSubnormal(v); };
    // Only the history regions persist between calls, so only they are checked.
    return std::any_of(inputs.begin(), inputs.begin() + kInputHistory, subnormal) ||
           std::any_of(highs.begin(), highs.begin() + kHighHistory, subnormal);
}

}  // namespace skinthunder
