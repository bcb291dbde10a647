#include "engine/effects/RageclipEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::isSubnormal;

namespace {

constexpr double kTuneScale = 0.025;
constexpr double kTuneOffset = 0.001700675;
// The coefficient a new effect starts from: the construction tune 0.075 worked out in single
// precision (0.075f x 0.025f + 0.001700675f); a tune set later is worked out in double.
constexpr double kConstructionCoefficient = 0.0035756751894950867;
constexpr double kConstructionSmoother = -0.035618964582681656;  // -2 pi / 176.4

constexpr double kFlushBelow = 1e-30;
constexpr float kFlushBelowFloat = 1e-30f;

}  // namespace

RageclipEffect::RageclipEffect()
    : coefficient(kConstructionCoefficient),
      smoothA(static_cast<float>(std::exp(kConstructionSmoother))),
      smoothB(1.0f - smoothA) {}

void RageclipEffect::prepare(double rate, int) {
    sampleRate = rate > 0.0 ? rate : kDefaultRate;
    smoothA = static_cast<float>(std::exp(-6.2831855 / (sampleRate * 0.04)));
    smoothB = 1.0f - smoothA;
    smoothed = 0.0f;
    s1 = s2 = s3 = 0.0;
}

bool RageclipEffect::setParameter(int index, double value) {
    if (index == kDrive) {
        driveTarget = static_cast<float>(value);
    } else if (index == kTune) {
        tuneValue = static_cast<float>(value);
        coefficient = value * kTuneScale + kTuneOffset;
    }
    return false;
}

double RageclipEffect::stepCoefficient() const {
    const double r = fourTimes ? sampleRate * 4.0 : sampleRate;
    return kDefaultRate / r * coefficient;
}

void RageclipEffect::processChannel(float* buffer, int count) {
    if (s1 == 0.0 && s2 == 0.0 && s3 == 0.0 && effectmath::allZero(buffer, count)) {
        // Silence through resting filters stays exactly as it is; only the drive
        // smoother moves on.
        float b = smoothed;
        for (int n = 0; n < count; ++n)
            b = smoothA * b + smoothB * driveTarget;
        smoothed = effectmath::flushBelow(b, kFlushBelowFloat);
        return;
    }
    const double c = stepCoefficient();
    float b = smoothed;
    double f1 = s1, f2 = s2, f3 = s3;
    for (int n = 0; n < count; ++n) {
        b = smoothA * b + smoothB * driveTarget;
        const double x = buffer[n];
        f1 = (x - f1) * c + f1;
        f2 = (x - f1 - f2) * c + f2;
        const double r = x - f1 - f2;
        f3 = (r - f3) * c + f3;
        double y = r - f3;

        y = std::min(1.0, std::max(-1.0, y)) * std::max(4.0, 100.0 * static_cast<double>(b));

        const double g = std::fabs(y);
        const double y2 = y * y;
        const double den = std::fabs(y + 0.876604976262445 * y * g) * (y2 + 2.36431790907668) + 2.39707251423435;
        double z =
            ((0.88080249764587 * g + 0.940350192593669) * y2 + (2.42262961841169 * g + 2.39304178773957)) * y / den;
        z = std::min(0.8, std::max(-0.8, z));
        buffer[n] = static_cast<float>(z * kOutputGain);
    }
    // Silent tails: states this small are inaudible and would otherwise settle in the
    // slow sub-normal range (the one-pole decay per sample is below one rounding step).
    smoothed = effectmath::flushBelow(b, kFlushBelowFloat);
    s1 = effectmath::flushBelow(f1, kFlushBelow);
    s2 = effectmath::flushBelow(f2, kFlushBelow);
    s3 = effectmath::flushBelow(f3, kFlushBelow);
}

void RageclipEffect::process(const EffectBlock& block) {
    processChannel(block.left, block.count);
    if (block.right != nullptr && block.right != block.left)
        std::memcpy(block.right, block.left, sizeof(float) * static_cast<size_t>(std::max(0, block.count)));
}

bool RageclipEffect::hasSubnormalState() const {
    return isSubnormal(smoothed) || isSubnormal(s1) || isSubnormal(s2) || isSubnormal(s3);
}

}  // namespace skinthunder
