#include "engine/Envelope.h"

#include <cmath>

namespace skinthunder {

EnvelopeStage::EnvelopeStage(double samples, double ratio) {
    coefficient = samples > 0.0 ? std::exp(-std::log((1.0 + ratio) / ratio) / samples) : 0.0;
    base = -ratio * (1.0 - coefficient);
}

void Envelope::setReleaseStage(double samples) {
    const EnvelopeStage stage(samples, releaseTargetRatio);
    releaseCoefficient = stage.coefficient;
    releaseBase = stage.base;
    releaseSamples = samples;
}

bool Envelope::advance() {
    switch (state) {
        case kIdle:
            return false;
        case kAttack:
            value = attackCoefficient * value + attackBase;
            if (value >= 1.0) {
                value = 1.0;
                state = kDecay;
            }
            break;
        case kDecay:
            value = decayCoefficient * value + decayBase;
            if (sustainLevel >= value) {
                value = sustainLevel;
                state = kSustain;
            }
            break;
        case kSustain:
            break;
        case kRelease:
            value = releaseCoefficient * value + releaseBase;
            if (value <= 0.0) {
                value = 0.0;
                state = kIdle;
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace skinthunder
