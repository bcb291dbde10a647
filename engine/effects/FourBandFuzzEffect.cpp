#include "engine/effects/FourBandFuzzEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    : input(levelFromSetting(0.8)), wet(levelFromSetting(0.8)), dry(levelFromSetting(0.0)), pre(levelFromSetting(0.8)) {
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
}

void FourBandFuzzEffect::processChunk(const float* in, float* out, int count) {
    const int highCount = count * kFactor;
    resampler.upsample(in, pre * input, count, upsampled.data());

    filterBands(highCount);

    for (int b = 0; b < kBands; ++b)
        bands[b].finishBlock(bandBuffers[b].data(), highCount);
    shapeAndSumBands(highCount);

    float decimated[kChunk];
    resampler.downsample(bandBuffers[0].data(), count, decimated);
    for (int i = 0; i < count; ++i)
        out[i] = decimated[i] * wet + input * in[i] * dry;
}

// The four band filters over the upsampled chunk, two samples per step: with
//   y[n] = f[n] - a1 y[n-1] - a2 y[n-2],  f[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2],
// the next output is also
//   y[n+1] = (f[n+1] - a1 f[n]) + (a1^2 - a2) y[n-1] + a1 a2 y[n-2],
// so both come from the outputs of the step before: the recursion's chain of dependent
// operations is walked once per two samples. Bands 0 and 1 run in one double pair, 2 and
// 3 in another. The rounding differs from the one-sample form by parts in 10^15.
void FourBandFuzzEffect::filterBands(int highCount) {
    using Pair = double __attribute__((vector_size(16)));
    using Float2 = float __attribute__((vector_size(8)));
    using Float4 = float __attribute__((vector_size(16)));
    const auto pair = [this](int first, double (Biquad::*get)() const) {
        return Pair{(bands[first].*get)(), (bands[first + 1].*get)()};
    };
    // Bands 0 and 1 run in the low pair (L), bands 2 and 3 in the high pair (H).
    const Pair b0L = pair(0, &Biquad::b0), b0H = pair(2, &Biquad::b0);
    const Pair b1L = pair(0, &Biquad::b1), b1H = pair(2, &Biquad::b1);
    const Pair b2L = pair(0, &Biquad::b2), b2H = pair(2, &Biquad::b2);
    const Pair a1L = pair(0, &Biquad::a1), a1H = pair(2, &Biquad::a1);
    const Pair a2L = pair(0, &Biquad::a2), a2H = pair(2, &Biquad::a2);
    const Pair c1L = a1L * a1L - a2L, c1H = a1H * a1H - a2H;
    const Pair c2L = a1L * a2L, c2H = a1H * a2H;
    Pair y1L{bands[0].outputState(1), bands[1].outputState(1)};
    Pair y2L{bands[0].outputState(2), bands[1].outputState(2)};
    Pair y1H{bands[2].outputState(1), bands[3].outputState(1)};
    Pair y2H{bands[2].outputState(2), bands[3].outputState(2)};
    // The input history is the same for every band.
    double x1 = bands[0].inputState(1);
    double x2 = bands[0].inputState(2);

    float* const out0 = bandBuffers[0].data();
    float* const out1 = bandBuffers[1].data();
    float* const out2 = bandBuffers[2].data();
    float* const out3 = bandBuffers[3].data();
    for (int j = 0; j < highCount; j += 4) {
        // Samples j, j + 1 (first step) and j + 2, j + 3 (second step).
        const double u0 = upsampled[j];
        const double u1 = upsampled[j + 1];
        const double u2 = upsampled[j + 2];
        const double u3 = upsampled[j + 3];

        const Pair f0L = b0L * u0 + b1L * x1 + b2L * x2;
        const Pair f1L = b0L * u1 + b1L * u0 + b2L * x1;
        const Pair y0L = f0L - a1L * y1L - a2L * y2L;
        const Pair y1nL = (f1L - a1L * f0L) + c1L * y1L + c2L * y2L;
        const Pair f0H = b0H * u0 + b1H * x1 + b2H * x2;
        const Pair f1H = b0H * u1 + b1H * u0 + b2H * x1;
        const Pair y0H = f0H - a1H * y1H - a2H * y2H;
        const Pair y1nH = (f1H - a1H * f0H) + c1H * y1H + c2H * y2H;

        const Pair f2L = b0L * u2 + b1L * u1 + b2L * u0;
        const Pair f3L = b0L * u3 + b1L * u2 + b2L * u1;
        const Pair y2nL = f2L - a1L * y1nL - a2L * y0L;
        const Pair y3nL = (f3L - a1L * f2L) + c1L * y1nL + c2L * y0L;
        const Pair f2H = b0H * u2 + b1H * u1 + b2H * u0;
        const Pair f3H = b0H * u3 + b1H * u2 + b2H * u1;
        const Pair y2nH = f2H - a1H * y1nH - a2H * y0H;
        const Pair y3nH = (f3H - a1H * f2H) + c1H * y1nH + c2H * y0H;

        y2L = y2nL;
        y1L = y3nL;
        y2H = y2nH;
        y1H = y3nH;
        x2 = u2;
        x1 = u3;

        // Each band's four samples as one float vector.
        const auto gather = [](Pair a, Pair b, Pair c, Pair d, int lane) {
            const Float2 first = __builtin_convertvector(
                lane == 0 ? __builtin_shufflevector(a, b, 0, 2) : __builtin_shufflevector(a, b, 1, 3), Float2);
            const Float2 second = __builtin_convertvector(
                lane == 0 ? __builtin_shufflevector(c, d, 0, 2) : __builtin_shufflevector(c, d, 1, 3), Float2);
            return Float4(__builtin_shufflevector(first, second, 0, 1, 2, 3));
        };
        const Float4 band0 = gather(y0L, y1nL, y2nL, y3nL, 0);
        const Float4 band1 = gather(y0L, y1nL, y2nL, y3nL, 1);
        const Float4 band2 = gather(y0H, y1nH, y2nH, y3nH, 0);
        const Float4 band3 = gather(y0H, y1nH, y2nH, y3nH, 1);
        std::memcpy(out0 + j, &band0, sizeof band0);
        std::memcpy(out1 + j, &band1, sizeof band1);
        std::memcpy(out2 + j, &band2, sizeof band2);
        std::memcpy(out3 + j, &band3, sizeof band3);
    }

    bands[0].setState(x1, x2, y1L[0], y2L[0]);
    bands[1].setState(x1, x2, y1L[1], y2L[1]);
    bands[2].setState(x1, x2, y1H[0], y2H[0]);
    bands[3].setState(x1, x2, y1H[1], y2H[1]);
}

// Each band through its saturation curve, and the four results summed in place in the
// first band buffer, four samples per step.
void FourBandFuzzEffect::shapeAndSumBands(int highCount) {
    using Float4 = float __attribute__((vector_size(16)));
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    const auto load = [](const float* p) {
        Float4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    Float4 gain[kBands];
    Float4 slope[kBands];
    for (int b = 0; b < kBands; ++b) {
        gain[b] = Float4{} + shapeGain(drives[b]);
        slope[b] = Float4{} + 150.0f * drives[b];
    }
    const auto shape = [&](const float* p, int b) {
        const Float4 x = load(p);
        const Float4 magnitude = reinterpret_cast<Float4>(reinterpret_cast<Int4>(x) & 0x7fffffff);
        return x * gain[b] / (magnitude * slope[b] + 3.1415927f);
    };
    float* const b0 = bandBuffers[0].data();
    const float* const b1 = bandBuffers[1].data();
    const float* const b2 = bandBuffers[2].data();
    const float* const b3 = bandBuffers[3].data();
    for (int j = 0; j < highCount; j += 4) {
        const Float4 sum = shape(b0 + j, 0) + shape(b1 + j, 1) + shape(b2 + j, 2) + shape(b3 + j, 3);
        std::memcpy(b0 + j, &sum, sizeof sum);
    }
}

void FourBandFuzzEffect::process(const EffectBlock& block) {
    processChannel(block.left, block.count);
    if (block.right != nullptr && block.right != block.left)
        std::memcpy(block.right, block.left, sizeof(float) * static_cast<size_t>(std::max(0, block.count)));
}

bool FourBandFuzzEffect::hasSubnormalState() const {
    for (const Biquad& b : bands)
        if (b.hasSubnormalState())
            return true;
    return resampler.hasSubnormalState();
}

}  // namespace skinthunder
