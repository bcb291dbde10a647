#pragma once

#include <array>
#include <atomic>

#include "engine/ParameterIds.h"

namespace skinthunder {

// The 1184 normalised parameter values. The audio thread applies host changes while the
// main thread reads them for displays and state chunks (and writes them when it restores
// a state while no audio runs), so each value is a relaxed atomic: plain loads and stores
// on x86-64, but never a torn or undefined read.
class ParameterValues {
public:
    ParameterValues() {
        for (auto& value : values)
            value.store(0.0, std::memory_order_relaxed);
    }

    double operator[](int id) const { return values[id].load(std::memory_order_relaxed); }
    void set(int id, double value) { values[id].store(value, std::memory_order_relaxed); }

private:
    std::array<std::atomic<double>, param::kCount> values;
};

}  // namespace skinthunder
