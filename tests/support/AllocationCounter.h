#pragma once

#include <cstddef>

namespace skinthunder::test {

// Counts heap allocations (malloc, calloc, realloc, aligned allocations and every
// form of operator new) and memory mappings (mmap) made by the calling thread while a
// counter is armed.
// The counter interposes the C allocator in the test program itself, so it also
// sees allocations made inside shared libraries the program loads.
// Sanitizer builds bring their own allocator: there `isAvailable` is false and
// tests that rely on the counter skip themselves.
class AllocationCounter {
public:
    AllocationCounter();   // arms the counter for this thread
    ~AllocationCounter();  // disarms it

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Heap allocations and mappings.
    std::size_t count() const;
    // The bytes the heap allocations asked for, frees not subtracted: an upper bound of
    // what the armed code held on the heap at any one time.
    std::size_t bytes() const;
    // The bytes mapped, unmappings not subtracted.
    std::size_t mappedBytes() const;
    static bool isAvailable();

private:
    std::size_t startCount;
    std::size_t startBytes;
    std::size_t startMapped;
};

}  // namespace skinthunder::test
