#pragma once

// A fixed-capacity queue from one producer thread to one consumer thread, without locks and
// without allocation after construction: how the host's main thread hands notes and edits to
// its audio thread.

#include <array>
#include <atomic>
#include <cstddef>

namespace skinthunder::vst3host {

template <class T, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    /** Producer: false (nothing queued) when the ring is full. */
    bool push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity)
            return false;
        slots_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    /** Consumer: the oldest item, left in the ring; false when it is empty. */
    bool peek(T& item) const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        item = slots_[head & (Capacity - 1)];
        return true;
    }

    /** Consumer: drops the oldest item (after `peek` answered true). */
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::array<T, Capacity> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace skinthunder::vst3host
