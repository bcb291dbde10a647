/*
 * Derives envelope stage coefficients and sets the release stage.
 */
#include "engine/Envelope.h"

#include <cmath>

namespace skinthunder {

EnvelopeStage::EnvelopeStage(double samples, double ratio) {
    coefficient = samples > 0.0 ? std::exp(-std::log((1.0 + ratio) / ratio) / samples) : 0.0;
    // With samples 0 the coefficient is 0 and base is -ratio, so one release step goes below 0 and
    // the voice goes idle at once.
    base = -ratio * (1.0 - coefficient);
}

void Envelope::setReleaseStage(double samples) {
    const EnvelopeStage stage(samples, releaseTargetRatio);
    releaseCoefficient = stage.coefficient;
    releaseBase = stage.base;
    releaseSamples = samples;
}

}  // namespace skinthunder
