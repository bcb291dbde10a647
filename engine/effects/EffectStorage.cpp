#include "engine/effects/EffectStorage.h"

#include <algorithm>
#include <utility>

namespace skinthunder {

EffectStorage::EffectStorage(std::size_t floats) {
    resize(floats);
}

void EffectStorage::resize(std::size_t floats) {
    if (floats == count && values) {
        clear();
        return;
    }
    os::ZeroedMemory fresh(floats * sizeof(float));
    memory = std::move(fresh);
    values = memory.as<float>();
    count = floats;
    used = false;
}

void EffectStorage::clear() {
    if (!used)
        return;
    std::fill(values, values + count, 0.0f);
    used = false;
}

}  // namespace skinthunder
