#include "engine/effects/FourBandFuzzEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/effects/EffectMath.h"
#include "engine/effects/WideForm.h"

namespace skinthunder {

namespace {

// Level from a 0..1 setting: 10^((50 v - 40) / 20), so 0.8 is unity and 0 is -40 dB.
float levelFromSetting(double v) {
    return static_cast<float>(std::pow(10.0, (50.0 * v - 40.0) * 0.05));
}

constexpr double kLowCorner = 147.0;
constexpr double kLowMidCentre = 587.0;
constexpr double kHighMidCentre = 2490.0;
constexpr double kHighCorner = 4980.0;

}  // namespace

FourBandFuzzEffect::FourBandFuzzEffect()
    : input(levelFromSetting(0.8)),
      wet(levelFromSetting(0.8)),
      dry(levelFromSetting(0.0)),
      pre(levelFromSetting(0.8)),
      wide(effectmath::wideFormAvailable()) {
    drives = {0.6f, 0.6f, 0.4f, 0.6f};
}

bool FourBandFuzzEffect::setParameter(int index, double value) {
    if (index >= 0 && index < kBands)
        drives[index] = static_cast<float>(value);
    return false;
}

float FourBandFuzzEffect::bandDrive(int band) const {
    return band >= 0 && band < kBands ? drives[band] : 0.0f;
}

void FourBandFuzzEffect::designBands(int newFactor) {
    const double a = 1.0 / (newFactor * kReferenceRate * 0.5);
    bands[0].designLowPass(kLowCorner * a);
    bands[1].designBandPass(kLowMidCentre * a, kBandPassQ);
    bands[2].designBandPass(kHighMidCentre * a, kBandPassQ);
    bands[3].designHighPass(kHighCorner * a);
    for (Biquad& b : bands)
        b.clear();
    resampler.reset();
    designedFactor = newFactor;
}

void FourBandFuzzEffect::processChannel(float* samples, int count) {
    if (bypass)
        return;
    if (designedFactor != factor)
        designBands(factor);
    for (int start = 0; start < count; start += kChunk)
        processChunk(samples + start, samples + start, std::min(kChunk, count - start));
    // A NaN or an infinity in the input reaches every band filter: the filters and the
    // oversampler's histories start again from rest, so it never outlives its block.
    for (const Biquad& band : bands) {
        if (!std::isfinite(band.outputState(1)) || !std::isfinite(band.outputState(2))) {
            designBands(designedFactor);
            break;
        }
    }
}

void FourBandFuzzEffect::processChunk(const float* in, float* out, int count) {
    if (resting() && effectmath::allZero(in, count)) {
        // Silence into resting filters and histories gives zeros and leaves them resting.
        std::fill(out, out + count, 0.0f);
        return;
    }
    const int highCount = count * kFactor;
    resampler.upsample(in, pre * input, count, upsampled.data());

    if (wide)
        bandsWide(highCount);
    else
        bandsPlain(highCount);

    // A silent input leaves the filters' tails decaying below the smallest normal float:
    // their states end there, so the tail ends in exact zeros.
    for (Biquad& band : bands)
        band.endSilentTail();

    float decimated[kChunk];
    resampler.downsample(summed.data(), count, decimated);
    for (int i = 0; i < count; ++i)
        out[i] = decimated[i] * wet + input * in[i] * dry;
}

namespace {

using Pair = double __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));
using Float2 = float __attribute__((vector_size(8)));
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// The four bands' outputs at one sample as floats, from the double groups.
[[gnu::always_inline]] inline Float4 toFloats(const Pair* groups) {
    const Float2 low = __builtin_convertvector(groups[0], Float2);
    const Float2 high = __builtin_convertvector(groups[1], Float2);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}
[[gnu::always_inline]] inline Float4 toFloats(const Quad* groups) {
    return __builtin_convertvector(groups[0], Float4);
}

// The band filters, saturation curves and band sum over one upsampled chunk (see
// FourBandFuzzEffect::bands*), written for double vectors D of 2 lanes (the plain form:
// bands 0 and 1 in one vector, 2 and 3 in the other) or 4 lanes (the wide form): the
// same lane arithmetic either way.
template <typename D>
struct BandKernel {
    static constexpr int kLanes = static_cast<int>(sizeof(D) / sizeof(double));
    static constexpr int kGroups = 4 / kLanes;

    D b0[kGroups], b1[kGroups], b2[kGroups], a1[kGroups], a2[kGroups], c1[kGroups], c2[kGroups];
    D y1[kGroups], y2[kGroups];  // y[n-1], y[n-2] of each band
    double x1, x2;               // x[n-1], x[n-2], the same for every band
    Float4 gain, slope;

    // Band outputs below the smallest normal float become 0, then the curve
    // x (k + 3) pi/9 / (|x| k + pi) of each band's drive.
    [[gnu::always_inline]] Float4 shape(const D* y) const {
        const Float4 x = toFloats(y);
        const Float4 magnitude = reinterpret_cast<Float4>(reinterpret_cast<Int4>(x) & 0x7fffffff);
        const Float4 flushed = reinterpret_cast<Float4>(reinterpret_cast<Int4>(x) & (magnitude < FLT_MIN ? 0 : -1));
        return flushed * gain / (magnitude * slope + 3.1415927f);
    }

    [[gnu::always_inline]] void run(const float* upsampled, float* summed, int highCount) {
        for (int j = 0; j < highCount; j += 4) {
            const double u0 = upsampled[j];
            const double u1 = upsampled[j + 1];
            const double u2 = upsampled[j + 2];
            const double u3 = upsampled[j + 3];
            D out0[kGroups], out1[kGroups], out2[kGroups], out3[kGroups];
            for (int g = 0; g < kGroups; ++g) {
                const D f0 = b0[g] * u0 + b1[g] * x1 + b2[g] * x2;
                const D f1 = b0[g] * u1 + b1[g] * u0 + b2[g] * x1;
                out0[g] = f0 - a1[g] * y1[g] - a2[g] * y2[g];
                out1[g] = (f1 - a1[g] * f0) + c1[g] * y1[g] + c2[g] * y2[g];
                const D f2 = b0[g] * u2 + b1[g] * u1 + b2[g] * u0;
                const D f3 = b0[g] * u3 + b1[g] * u2 + b2[g] * u1;
                out2[g] = f2 - a1[g] * out1[g] - a2[g] * out0[g];
                out3[g] = (f3 - a1[g] * f2) + c1[g] * out1[g] + c2[g] * out0[g];
                y2[g] = out2[g];
                y1[g] = out3[g];
            }
            x2 = u2;
            x1 = u3;

            // Lanes are bands: turn the four samples' shaped bands round so each vector
            // holds one band at the four samples, then sum the bands.
            const Float4 s0 = shape(out0), s1 = shape(out1), s2 = shape(out2), s3 = shape(out3);
            const Float4 lo01 = __builtin_shufflevector(s0, s1, 0, 4, 1, 5);
            const Float4 hi01 = __builtin_shufflevector(s0, s1, 2, 6, 3, 7);
            const Float4 lo23 = __builtin_shufflevector(s2, s3, 0, 4, 1, 5);
            const Float4 hi23 = __builtin_shufflevector(s2, s3, 2, 6, 3, 7);
            const Float4 band0 = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
            const Float4 band1 = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
            const Float4 band2 = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
            const Float4 band3 = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
            const Float4 sum = band0 + band1 + band2 + band3;
            std::memcpy(summed + j, &sum, sizeof sum);
        }
    }
};

}  // namespace

// The four band filters, two samples per step: with
//   y[n] = f[n] - a1 y[n-1] - a2 y[n-2],  f[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2],
// the next output is also
//   y[n+1] = (f[n+1] - a1 f[n]) + (a1^2 - a2) y[n-1] + a1 a2 y[n-2],
// so both come from the outputs of the step before: the recursion's chain of dependent
// operations is walked once per two samples (the rounding differs from the one-sample
// form by parts in 10^15). The four bands run side by side, one per lane; each band's
// output goes through its saturation curve and the four are summed, four samples at a
// time.
template <typename D>
[[gnu::always_inline]] inline void FourBandFuzzEffect::runBands(int highCount) {
    BandKernel<D> kernel;
    for (int b = 0; b < kBands; ++b) {
        const int g = b / BandKernel<D>::kLanes;
        const int lane = b % BandKernel<D>::kLanes;
        kernel.b0[g][lane] = bands[b].b0();
        kernel.b1[g][lane] = bands[b].b1();
        kernel.b2[g][lane] = bands[b].b2();
        kernel.a1[g][lane] = bands[b].a1();
        kernel.a2[g][lane] = bands[b].a2();
        kernel.y1[g][lane] = bands[b].outputState(1);
        kernel.y2[g][lane] = bands[b].outputState(2);
        kernel.gain[b] = shapeGain(drives[b]);
        kernel.slope[b] = 150.0f * drives[b];
    }
    for (int g = 0; g < BandKernel<D>::kGroups; ++g) {
        kernel.c1[g] = kernel.a1[g] * kernel.a1[g] - kernel.a2[g];
        kernel.c2[g] = kernel.a1[g] * kernel.a2[g];
    }
    kernel.x1 = bands[0].inputState(1);
    kernel.x2 = bands[0].inputState(2);
    kernel.run(upsampled.data(), summed.data(), highCount);
    for (int b = 0; b < kBands; ++b) {
        const int g = b / BandKernel<D>::kLanes;
        const int lane = b % BandKernel<D>::kLanes;
        bands[b].setState(kernel.x1, kernel.x2, kernel.y1[g][lane], kernel.y2[g][lane]);
    }
}

void FourBandFuzzEffect::bandsPlain(int highCount) {
    runBands<Pair>(highCount);
}

SKINTHUNDER_TARGET_WIDE void FourBandFuzzEffect::bandsWide(int highCount) {
    runBands<Quad>(highCount);
}

void FourBandFuzzEffect::process(const EffectBlock& block) {
    processChannel(block.left, block.count);
    if (block.right != nullptr && block.right != block.left)
        std::memcpy(block.right, block.left, sizeof(float) * static_cast<size_t>(std::max(0, block.count)));
}

bool FourBandFuzzEffect::resting() const {
    for (const Biquad& band : bands)
        if (band.inputState(1) != 0.0 || band.inputState(2) != 0.0 || band.outputState(1) != 0.0 ||
            band.outputState(2) != 0.0)
            return false;
    return resampler.resting();
}

void FourBandFuzzEffect::allowWideForm(bool allow) {
    wide = allow && effectmath::wideFormAvailable();
    resampler.allowWideForm(allow);
}

bool FourBandFuzzEffect::hasSubnormalState() const {
    for (const Biquad& b : bands)
        if (b.hasSubnormalState())
            return true;
    return resampler.hasSubnormalState();
}

}  // namespace skinthunder
