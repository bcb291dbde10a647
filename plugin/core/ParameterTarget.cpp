#include "plugin/core/ParameterTarget.h"

#include <cmath>

#include "engine/ParameterIds.h"

namespace skinthunder {

void deliverParameterChange(ParameterTarget& target, int32_t id, double value) {
    if (!target.isOpen() || !param::isValid(id))
        return;
    target.parameterChanged(id, static_cast<float>(value));

    if (id == param::kKnobSpeed) {
        target.setKnobDragRange(value);
    } else if (id == param::kWavDisplay) {
        // A NaN (which a parameter's clamp lets through) selects mode 0 rather than an
        // undefined conversion.
        const float mode = std::roundf(static_cast<float>(value) * 3.0f);
        target.setWaveformDisplayMode(std::isfinite(mode) ? static_cast<int32_t>(mode) : 0);
    } else if (id >= param::kOutIndex && id < param::kOutIndex + kStripCount) {
        target.setOutputMenuValue(static_cast<float>(value));
    }
}

}  // namespace skinthunder
