/*
 * Implements the id set as an array of atomic 64-bit words. id / 64 picks the word and id % 64
 * picks the bit, and an invalid id touches no word.
 */
#include "vst2/ParameterMarks.h"

namespace skinthunder::nks {

namespace {

constexpr uint64_t bitOf(int32_t id) {
    // Example: id 70 is bit 6 of word 1.
    return uint64_t{1} << (static_cast<uint32_t>(id) % 64);
}

}  // namespace

void ParameterMarks::mark(int32_t id) {
    // fetch_or sets the bit without a lock, so concurrent marks within one word all survive.
    if (param::isValid(id))
        words[static_cast<std::size_t>(id) / 64].fetch_or(bitOf(id), std::memory_order_acq_rel);
}

void ParameterMarks::markAll() {
    for (int32_t id = 0; id < param::kCount; ++id)
        mark(id);
}

bool ParameterMarks::isMarked(int32_t id) const {
    return param::isValid(id) &&
           (words[static_cast<std::size_t>(id) / 64].load(std::memory_order_acquire) & bitOf(id)) != 0;
}

void ParameterMarks::clear() {
    for (auto& word : words)
        word.store(0, std::memory_order_release);
}

}  // namespace skinthunder::nks
