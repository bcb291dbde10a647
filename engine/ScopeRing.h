#pragma once

#include <atomic>
#include <cstdint>

namespace skinthunder {

// A ring of signed 8-bit scope values with one producer (the audio thread, after the
// last bus of each block) and one consumer (the main thread's timer). A value arriving
// at a full ring is dropped; the consumer never blocks the producer.
class ScopeRing {
public:
    static constexpr int32_t kSize = 16384;

    // The scope value of a sample: the low 8 bits of trunc(x x 127) as a signed byte
    // (|x| <= 1 maps to -127..127; larger values wrap).
    static int8_t scopeValue(float x);

    // Audio thread: appends count values of samples (dropping what does not fit).
    void push(const float* samples, int32_t count);
    // Audio thread: appends count zeros (dropping what does not fit).
    void pushZeros(int32_t count);

    // Main thread: copies everything between the read and the write index into out
    // (room for kSize - 1 bytes) and returns the count; the read index catches up.
    int32_t read(int8_t* out);

    // Main thread, while no producer runs.
    void clear();

private:
    // samples null: count zeros.
    void append(const float* samples, int32_t count);

    int8_t data[kSize] = {};
    std::atomic<int32_t> writeIndex{0};
    std::atomic<int32_t> readIndex{0};
};

}  // namespace skinthunder
