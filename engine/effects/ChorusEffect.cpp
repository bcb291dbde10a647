/*
 * Runs a stereo chorus in place, sample by sample: the smoothed depth and mix are updated, each
 * input is written into its channel's delay line, the LFO phase advances, and a delay time in
 * samples is read back with linear interpolation and mixed onto the dry input. A mid/side stage
 * then widens the pair. The lines are sized by sizeLines before restart builds a mask from their
 * capacity, so both the constructor and prepare call them in that order. Phase, write index and
 * smoothers persist between blocks.
 */
#include "engine/effects/ChorusEffect.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::clamp01;
using effectmath::flushDenormal;

namespace {

using SineTable = std::array<float, ChorusEffect::kTableSize>;

// Entries are computed in double and stored as float; sineTable's function-local static builds the
// table once, and C++ makes that first initialisation thread-safe.
SineTable buildSineTable() {
    SineTable t{};
    for (int i = 0; i < ChorusEffect::kTableSize; ++i)
        t[i] = static_cast<float>(std::sin(static_cast<double>(i) * 9.58738e-5));
    return t;
}

// Longest read-back at working rate c is trunc(2 x 0.152 x c / 2) + 1 samples; the line
// in use must be longer than that so the oldest read never reaches the newest write.
int lineLengthFor(double c) {
    // At c = 44100, ceil(6707.61) + 4 = 6712 rounds up to 8192; at c = 192000 it needs 29208,
    // giving 32768. Doubling stops at kLineSize, so a line never outgrows the storage maximum.
    const int needed = static_cast<int>(std::ceil(0.1521 * c)) + 4;
    int length = 1;
    while (length < needed && length < ChorusEffect::kLineSize)
        length <<= 1;
    return length;
}

constexpr int kTableMask = ChorusEffect::kTableSize - 1;

// Linear interpolation in the sine table at phase p in [0, 1).
inline float tableSine(const float* table, double p) {
    // Taking p - floor(p) wraps any phase into [0, 1), which lets the right channel pass phase +
    // 0.25 unwrapped.
    const double position = (p - std::floor(p)) * ChorusEffect::kTableSize;
    const int i = static_cast<int>(position);
    const float frac = static_cast<float>(position - i);
    const float rest = static_cast<float>((i + 1) - position);
    // Masking sends index 65536 back to entry 0, so the last interval interpolates across the
    // table's wrap.
    return frac * table[(i + 1) & kTableMask] + rest * table[i & kTableMask];
}

}  // namespace

const float* ChorusEffect::sineTable() {
    static const SineTable table = buildSineTable();
    return table.data();
}

ChorusEffect::ChorusEffect() : table(sineTable()) {
    sizeLines(44100);
    restart(44100);
    // Before the first prepare the smoothers use the engine's fixed 4 ms coefficient.
    coefficient = std::exp(-0.035618964582681656);
}

void ChorusEffect::prepare(double rate, int) {
    // The rate is truncated to whole Hz before both calls, so 44100.7 is treated as 44100.
    sizeLines(static_cast<int>(rate));
    restart(static_cast<int>(rate));
}

void ChorusEffect::sizeLines(int rate) {
    const int length = lineLengthFor(std::min(std::max(static_cast<double>(rate), 1.0), kMaxRate));
    // Rates that map to the same power of two keep the buffer without reallocating.
    if (length == lineCapacity)
        return;
    lines.resize(2 * static_cast<size_t>(length));
    lineCapacity = length;
}

void ChorusEffect::reset() {
    // Passes the unclamped stored rate; restart clamps it again.
    restart(static_cast<int>(sampleRate));
}

void ChorusEffect::restart(int rate) {
    sampleRate = static_cast<double>(rate);
    clampedRate = std::min(std::max(sampleRate, 1.0), kMaxRate);
    inverseRate = 1.0 / clampedRate;
    halfRate = static_cast<float>(clampedRate / 2.0);

    // A valid mask only because lineCapacity is a power of two from lineLengthFor.
    lineMask = lineCapacity - 1;
    writeIndex = 0;
    lines.clear();

    lfoPhase = 0.0;
    delaySmoothed = 0.0f;

    // A rate below 1 Hz would make the coefficient meaningless; use 1 Hz then.
    coefficient = std::exp(-6.2831855 / (std::max(sampleRate, 1.0) * 0.02));
    depthSmoothed = 0.0;
    mixSmoothed = 0.0;
    spreadSmoothed = 0.0;
}

bool ChorusEffect::setParameter(int index, double value) {
    const double v = clamp01(value);
    switch (index) {
        case kMix:
            mixValue = v;
            break;
        case kDelay: {
            const float d = static_cast<float>(v);
            // chorusdelay 0.5 gives 0.25 x 0.15 + 0.002 = 0.0395 s; the range is 0.002 to 0.152 s.
            delaySeconds = static_cast<double>(d * d) * 0.15 + 0.002;
            break;
        }
        case kRate:
            lfoRate = v * 10.0;
            break;
        case kDepth:
            depthValue = v;
            break;
        case kSpread:
            spreadValue = static_cast<float>(v);
            break;
        default:
            break;
    }
    return false;
}

void ChorusEffect::process(const EffectBlock& block) {
    const float* const in[2] = {block.left, block.right};
    float* const out[2] = {block.left, block.right};
    const int count = block.count;
    lines.markWritten();
    float* const lineL = lines.data();
    // The right line starts lineCapacity floats after the left, and masking with lineCapacity - 1
    // keeps every index inside its own half.
    float* const lineR = lines.data() + lineCapacity;
    const int mask = lineMask;
    const double a = coefficient;
    const double ac = 1.0 - coefficient;
    const double spreadTarget = spreadValue;
    const float delayTarget = static_cast<float>(delaySeconds);
    const double phaseStep = lfoRate * inverseRate;

    for (int n = 0; n < count; ++n) {
        const float inL = in[0][n];
        const float inR = in[1][n];

        depthSmoothed = flushDenormal(depthValue * ac + a * depthSmoothed);
        mixSmoothed = flushDenormal(a * mixSmoothed + mixValue * ac);
        const float depth = static_cast<float>(depthSmoothed);
        const float mix = static_cast<float>(mixSmoothed);

        lineL[writeIndex] = inL;
        // The phase advances before it is read, so the first sample after a restart uses one step,
        // not 0.
        double phase = lfoPhase + phaseStep;
        phase -= std::floor(phase);

        const float sinL = tableSine(table, phase);
        // A fixed per-sample glide, independent of rate and coefficient; it starts at 0 after a
        // restart, so the delay rises from zero.
        const float v = delaySmoothed * 0.999f + delayTarget * 0.001f;

        // Example: depth 0.12, v 0.026 s, c 44100: 0.026 x 22050 = 573.3, and at sinL = 1, 1.12 x
        // 573.3 gives 642.1 samples. At most depth 1 and v 0.152 give 0.152 x c, the read-back
        // lineLengthFor allows for.
        const float dL = (sinL * depth + 1.0f) * v * halfRate;
        const int jL = static_cast<int>(dL);
        // Weights frac on the sample jL + 1 back and 1 - frac on jL back; when dL < 1, jL is 0 and
        // the sample just written is read.
        const float wetL = (dL - static_cast<float>(jL)) * lineL[(writeIndex - jL - 1) & mask] +
                           (static_cast<float>(jL + 1) - dL) * lineL[(writeIndex - jL) & mask];
        const float b = wetL * mix + lineL[writeIndex];

        lineR[writeIndex] = inR;
        const float sinR = tableSine(table, phase + 0.25);
        const float dR = (sinR * depth + 1.0f) * v * halfRate;
        const int jR = static_cast<int>(dR);
        const float wetR = (dR - static_cast<float>(jR)) * lineR[(writeIndex - jR - 1) & mask] +
                           (static_cast<float>(jR + 1) - dR) * lineR[(writeIndex - jR) & mask];
        const float c = wetR * mix + lineR[writeIndex];

        // Advanced only after both channels have read, so left and right share one write position.
        writeIndex = (writeIndex + 1) & mask;
        delaySmoothed = v;
        lfoPhase = phase;

        spreadSmoothed = flushDenormal(a * spreadSmoothed + ac * spreadTarget);
        const float spread = static_cast<float>(spreadSmoothed);
        // Side gain runs from 1 at spread 0 to 2.05 at spread 1. At spread 0 the left output is b
        // x gain and the right c x gain; mix 0.7 gives gain 0.825.
        const float side = (spread * 1.05f + 1.0f) * (b - c);
        const float gain = 1.0f - mix * 0.25f;
        out[0][n] = flushDenormal((side + (b + c)) * gain * 0.5f);
        out[1][n] = flushDenormal(((b + c) - side) * gain * 0.5f);
    }
}

}  // namespace skinthunder
