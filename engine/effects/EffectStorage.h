#pragma once

#include <cstddef>

#include "platform/os/ZeroedMemory.h"

namespace skinthunder {

// The delay storage of one effect instance (lines, combs, allpasses): floats that read as
// zeros from the start and take no memory until the effect writes them (os::ZeroedMemory).
// Every strip holds every effect from the engine's construction on, so switching a slot
// never allocates; storage no slot has used costs neither memory nor the time to zero it,
// because it is zeroed only once it has been written.
//
// Threads: construction and resize run on the main thread (they map memory); the effect
// marks the storage written before each block it writes (audio thread), and clear runs
// wherever the effect resets, writing only storage that was written before.
class EffectStorage {
public:
    EffectStorage() = default;
    // Reserves `floats` zeros.
    explicit EffectStorage(std::size_t floats);

    EffectStorage(const EffectStorage&) = delete;
    EffectStorage& operator=(const EffectStorage&) = delete;

    // Main thread: `floats` zeros. Storage of that size already is kept (and cleared);
    // another size gets a fresh reservation and gives the old one back.
    void resize(std::size_t floats);

    float* data() const { return values; }
    std::size_t size() const { return count; }

    // The effect is about to write its storage.
    void markWritten() { used = true; }
    // Whether anything was written since the storage was made or last cleared.
    bool written() const { return used; }

    // Zeroes written storage; untouched storage is zero already and is left untouched.
    void clear();

private:
    os::ZeroedMemory memory;
    float* values = nullptr;
    std::size_t count = 0;
    bool used = false;
};

}  // namespace skinthunder
