#pragma once

// The AAX deliverable's filter in front of the controller's parameter values: a value within
// 0.000001 of the last value set for the same id is ignored. Every id starts at 0.0, so the
// first attempt to set a parameter to 0.0 is ignored too. The format glue decides whether a
// controller has one (`SkinthunderController::createAaxInstance`). Main thread only.

#include <array>
#include <cstdint>

#include "engine/EngineLimits.h"

namespace skinthunder {

class ParamValueCache {
public:
    static constexpr double kTolerance = 0.000001;

    // False, changing nothing, when the id is below 1184 and the value lies within the
    // tolerance of the id's last value; otherwise remembers the value and answers true.
    // Ids of 1184 and more are not cached and always pass.
    bool accept(uint32_t id, double value);

    double lastValue(uint32_t id) const;

private:
    std::array<double, kParameterIdCount> values{};
};

}  // namespace skinthunder
