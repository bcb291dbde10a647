#pragma once

#include <cstdint>

namespace skinthunder {

// Three editor-only values outside the parameter list. The controller writes them as its own
// state (the count, then the three values) and never reads that state back, so every new
// controller starts them at 0.0.
struct HiddenValues {
    static constexpr int32_t kCount = 3;

    int32_t count = kCount;
    double values[kCount] = {0.0, 0.0, 0.0};
};

}  // namespace skinthunder
