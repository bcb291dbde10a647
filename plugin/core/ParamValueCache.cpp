/*
 * Filters repeated parameter values per id: `accept` compares each value with the id's stored last
 * value and stores it only when it differs enough.
 */
#include "plugin/core/ParamValueCache.h"

#include <cmath>

namespace skinthunder {

bool ParamValueCache::accept(uint32_t id, double value) {
    if (id >= static_cast<uint32_t>(kParameterIdCount))
        return true;
    double& last = values[id];
    // Example: last 0.5, value 0.5000005 gives a difference of 5e-7, below the tolerance, so the
    // value is rejected and 0.5 stays.
    if (std::fabs(value - last) < kTolerance)
        return false;
    last = value;
    return true;
}

double ParamValueCache::lastValue(uint32_t id) const {
    return id < static_cast<uint32_t>(kParameterIdCount) ? values[id] : 0.0;
}

}  // namespace skinthunder
