#include "engine/ScopeRing.h"

#include <cmath>

namespace skinthunder {

int8_t ScopeRing::scopeValue(float x) {
    const double scaled = std::trunc(static_cast<double>(x) * 127.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0)
        return 0;
    const auto wide = static_cast<int64_t>(scaled);
    return static_cast<int8_t>(static_cast<uint8_t>(wide & 0xFF));
}

void ScopeRing::push(const float* samples, int32_t count) {
    int32_t write = writeIndex.load(std::memory_order_relaxed);
    const int32_t read = readIndex.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t next = (write + 1) % kSize;
        if (next == read)
            break;  // full: the rest of the block is dropped
        data[write] = scopeValue(samples[i]);
        write = next;
    }
    writeIndex.store(write, std::memory_order_release);
}

int32_t ScopeRing::read(int8_t* out) {
    const int32_t write = writeIndex.load(std::memory_order_acquire);
    int32_t read = readIndex.load(std::memory_order_relaxed);
    int32_t count = 0;
    while (read != write) {
        out[count++] = data[read];
        read = (read + 1) % kSize;
    }
    readIndex.store(read, std::memory_order_release);
    return count;
}

void ScopeRing::clear() {
    readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace skinthunder
