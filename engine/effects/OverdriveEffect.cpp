/*
 * Each block steps the gain and dry/wet smoothers once and derives the drive, mix and level target
 * from them. It then shapes the left channel while the level compensation advances every sample,
 * and mirrors the result to the right channel.
 */
#include "engine/effects/OverdriveEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectMath.h"

namespace skinthunder {

using effectmath::isSubnormal;

namespace {

constexpr double kSmootherExponent = -0.035618964582681656;  // -2 pi / 176.4
constexpr double kLevelKeep = 0.999;
constexpr float kFlushBelow = 1e-30f;

}  // namespace

// complement is declared after a, so its initializer reads the finished coefficient; reordering
// the two fields would break this.
OverdriveEffect::OverdriveEffect() : a(static_cast<float>(std::exp(kSmootherExponent))), complement(1.0f - a) {}

bool OverdriveEffect::setParameter(int index, double value) {
    if (index == kGain)
        gainValue = static_cast<float>(value);
    else if (index == kDryWet)
        dryWetValue = static_cast<float>(value);
    return false;
}

void OverdriveEffect::process(const EffectBlock& block) {
    float* const left = block.left;
    float* const right = block.right;
    const int count = block.count;

    // One smoother step per block: the gap to the target shrinks by a factor of 0.965 each block,
    // so about 20 blocks halve it (0.965^20 ≈ 0.49).
    gainState = gainValue * complement + a * gainState;
    mixState = a * mixState + dryWetValue * complement;
    // A smoother resting on a zero target would otherwise end in the sub-normal range.
    gainState = effectmath::flushBelow(gainState, kFlushBelow);
    mixState = effectmath::flushBelow(mixState, kFlushBelow);

    const double drive = 19.0 * gainState + 1.0;
    const double u = mixState;
    const double e = drive - 1.0;
    const double hundredU = 100.0 * u;
    const double v = hundredU * hundredU * 0.0001;
    // level = 0.999 level + target settles at 1000 x target = 10^(-D/40). Gain 0 (D 1) gives about
    // 0.944 and gain 1 (D 20) about 0.316. v is u squared.
    const double target = 0.001 * std::pow(10.0, -drive * 0.5 * 0.05);

    double level = previousLevel;
    if (effectmath::allZero(left, count)) {
        // The shaper scales each sample by a positive gain: silence stays exactly as it
        // is, and only the level compensation moves on.
        for (int n = 0; n < count; ++n)
            level = kLevelKeep * level + target;
    } else {
        for (int n = 0; n < count; ++n) {
            const double x = left[n];
            level = kLevelKeep * level + target;
            const double xu = std::fabs(x * u);
            const double y = ((xu + drive) * level / (x * x * v + xu * e + 1.0) * u + (1.0 - u)) * x;
            left[n] = static_cast<float>(y);
        }
    }
    currentLevel = level;
    previousLevel = level;

    // A missing right channel, or one aliased to the left, is left alone, and a negative count
    // copies nothing.
    if (right != nullptr && right != left)
        std::memcpy(right, left, sizeof(float) * static_cast<size_t>(std::max(0, count)));
}

bool OverdriveEffect::hasSubnormalState() const {
    return isSubnormal(gainState) || isSubnormal(mixState);
}

}  // namespace skinthunder
