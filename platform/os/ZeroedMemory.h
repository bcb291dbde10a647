#pragma once

#include <cstddef>

namespace skinthunder::os {

// Memory that reads as zeros from the start and takes no physical memory until it is
// written: an anonymous private mapping. The kernel supplies each page, zero-filled, at
// the first write to it; a read of a page never written sees the kernel's shared zero
// page and costs no memory either. So state that may never be used (an effect's delay
// lines, a sample's zero tail) is reserved whole and paid for only as far as it is used.
//
// Threads: making, moving and destroying a block, and `release`, are system calls (main
// thread). Reading and writing it are plain memory accesses that any thread may make,
// the audio thread included: they never allocate or lock in the program; the first write
// to a page costs one page fault (the kernel zeroing and mapping that page). The block
// is never backed by huge pages, so a first write never zeroes more than one page.
class ZeroedMemory {
public:
    ZeroedMemory() = default;
    // Reserves `bytes` (rounded up to whole pages; none for 0). Throws std::bad_alloc when
    // the system gives no mapping.
    explicit ZeroedMemory(std::size_t bytes);
    ~ZeroedMemory();

    ZeroedMemory(ZeroedMemory&& other) noexcept;
    ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    template <typename T>
    T* as() const {
        return static_cast<T*>(base);
    }
    void* data() const { return base; }
    std::size_t size() const { return length; }
    bool empty() const { return base == nullptr; }

    // Main thread: hands every page back to the system. The block reads as zeros again
    // and holds no memory until it is written anew.
    void release();

    // Main thread, also while another thread reads and writes the block: makes every page
    // resident and writable now, so that no later access faults; the contents do not
    // change. False where the system cannot (then pages keep arriving on first write).
    bool populate();

private:
    void unmap();

    void* base = nullptr;
    std::size_t length = 0;
};

}  // namespace skinthunder::os
