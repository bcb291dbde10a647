#include "engine/effects/FourBandFuzzEffect.h"

#include <algorithm>
#include <cmath>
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
    const float inputGain = pre * input;
    for (int i = 0; i < count; ++i)
        resampler.upsample(inputGain * in[i], &upsampled[i * kFactor]);

    // The four filters run side by side: each keeps its own order of operations, and the
    // four independent recursions overlap in the processor.
    float* b0 = bandBuffers[0].data();
    float* b1 = bandBuffers[1].data();
    float* b2 = bandBuffers[2].data();
    float* b3 = bandBuffers[3].data();
    Biquad f0 = bands[0], f1 = bands[1], f2 = bands[2], f3 = bands[3];
    for (int j = 0; j < highCount; ++j) {
        const double x = upsampled[j];
        b0[j] = static_cast<float>(f0.tick(x));
        b1[j] = static_cast<float>(f1.tick(x));
        b2[j] = static_cast<float>(f2.tick(x));
        b3[j] = static_cast<float>(f3.tick(x));
    }
    bands[0] = f0;
    bands[1] = f1;
    bands[2] = f2;
    bands[3] = f3;

    for (int b = 0; b < kBands; ++b) {
        float* buffer = bandBuffers[b].data();
        bands[b].finishBlock(buffer, highCount);
        const float drive = drives[b];
        // In groups of eight (highCount is a multiple of eight) so the loop has a fixed
        // trip count the compiler can vectorise.
        for (int j = 0; j < highCount; j += kFactor)
            for (int l = 0; l < kFactor; ++l)
                buffer[j + l] = waveshape(buffer[j + l], drive);
    }

    // The band sum is formed in place in the first band buffer, then decimated.
    for (int j = 0; j < highCount; ++j)
        b0[j] = b0[j] + b1[j] + b2[j] + b3[j];

    for (int i = 0; i < count; ++i) {
        const float x = in[i];
        const float z = resampler.downsample(&b0[i * kFactor]);
        out[i] = z * wet + input * x * dry;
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
