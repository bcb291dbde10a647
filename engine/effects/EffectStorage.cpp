/*
 * Keeps one effect's zero-reading delay storage: resize reserves or reuses it, clear zeroes only
 * what was written, and populateIfUsed makes written storage resident just once.
 */
#include "engine/effects/EffectStorage.h"

#include <algorithm>
#include <utility>

namespace skinthunder {

EffectStorage::EffectStorage(std::size_t floats) {
    resize(floats);
}

void EffectStorage::resize(std::size_t floats) {
    // Same size keeps the reservation, and clear zeroes it only if written.
    if (floats == count && values) {
        clear();
        return;
    }
    os::ZeroedMemory fresh(floats * sizeof(float));
    memory = std::move(fresh);
    values = memory.as<float>();
    count = floats;
    // A fresh reservation reads as zeros, so both flags start over.
    used.store(false, std::memory_order_relaxed);
    populated = false;
}

void EffectStorage::clear() {
    if (!written())
        return;
    std::fill(values, values + count, 0.0f);
    used.store(false, std::memory_order_relaxed);
}

void EffectStorage::populateIfUsed() {
    if (populated || !written())
        return;
    memory.populate();
    populated = true;
}

}  // namespace skinthunder
