/*
 * Out-of-line LadderFilter members that set the defaults for a sample rate, clear the running
 * state and read it by index.
 */
#include "engine/effects/LadderFilter.h"

namespace skinthunder {

void LadderFilter::init(float newRate) {
    rate = newRate;
    quarterPeriod = 1.0f / (4.0f * newRate);
    feedbackShare = 0.5f;
    inputGain = 0.5f;
    k = 0.8f;
    previousInput = 0.0f;
    mode = 0;
    // This comes last because the coefficients are derived from the rate and quarter period set
    // above.
    setCutoff(5000.0f);
}

void LadderFilter::clearState() {
    stages = Stages();
    previousInput = 0.0f;
}

float LadderFilter::state(int index) const {
    switch (index) {
        case 0:
            return previousInput;
        case 1:
            return stages.y1;
        case 2:
            return stages.y2;
        case 3:
            return stages.y3;
        case 4:
            return stages.y4;
        case 5:
            return stages.p0;
        // Any other index reads as 0.
        default:
            return 0.0f;
    }
}

}  // namespace skinthunder
