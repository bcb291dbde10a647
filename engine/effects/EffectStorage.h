#pragma once

#include <atomic>
#include <cstddef>

#include "platform/os/ZeroedMemory.h"

namespace skinthunder {

// The delay storage of one effect instance (lines, combs, allpasses): floats that read as
// zeros from the start and take no memory until the effect writes them (os::ZeroedMemory).
// Every strip holds every effect from the engine's construction on, so switching a slot
// never allocates; storage no slot has used costs neither memory nor the time to zero it,
// because it is zeroed only once it has been written.
//
// Threads: construction, resize and populateIfUsed run on the main thread (they map
// memory); the effect marks the storage written before each block it writes (audio
// thread), and clear runs wherever the effect resets, writing only storage that was
// written before.
//
// Storage that is being used takes its pages one at a time as the effect first writes
// them (a delay line over its first seconds); populateIfUsed, from the main thread's
// regular tasks, makes the rest resident at once, so the audio thread stops taking page
// faults for it within a timer tick of the first use.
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
    void markWritten() { used.store(true, std::memory_order_relaxed); }
    // Whether anything was written since the storage was made or last cleared.
    bool written() const { return used.load(std::memory_order_relaxed); }

    // Zeroes written storage; untouched storage is zero already and is left untouched.
    void clear();

    // Main thread, also while audio runs: once the storage has been written, makes all of
    // it resident (once; the values do not change). Storage never used stays untouched.
    void populateIfUsed();

private:
    os::ZeroedMemory memory;
    float* values = nullptr;
    std::size_t count = 0;
    std::atomic<bool> used{false};
    bool populated = false;  // main thread
};

}  // namespace skinthunder
