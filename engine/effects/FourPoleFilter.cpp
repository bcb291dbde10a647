/*
 * Out-of-line FourPoleFilter members that restart the filter and read its running state by index.
 */
#include "engine/effects/FourPoleFilter.h"

namespace skinthunder {

void FourPoleFilter::reset() {
    *this = FourPoleFilter();
}

float FourPoleFilter::state(int index) const {
    switch (index) {
        case 0:
            return previousInput;
        case 1:
            return y1;
        case 2:
            return y2;
        case 3:
            return y3;
        case 4:
            return y4;
        // Indices outside 0..4 read as 0 rather than failing.
        default:
            return 0.0f;
    }
}

}  // namespace skinthunder
