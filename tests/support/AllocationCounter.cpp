/*
 * Counts heap and mapped-memory requests made on the calling thread while an AllocationCounter
 * lives, so tests can prove a code path allocates nothing. In non-sanitizer builds malloc, calloc,
 * realloc, the aligned variants and mmap are replaced: each call adds to thread-local totals only
 * while counting is on, then goes on to glibc's internal functions or the raw mmap syscall. A
 * counter snapshots the totals when it is built and reports differences; building it turns
 * counting on and destroying it turns counting off. Other threads' allocations are never seen.
 * Sanitizer builds compile the replacements out, and isAvailable reports false.
 */
#include "tests/support/AllocationCounter.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

// Local-exec thread locals of the executable: reading them never allocates.
thread_local bool counting = false;
// Number of counted calls, mappings included.
thread_local std::size_t allocations = 0;
thread_local std::size_t allocatedBytes = 0;
// Bytes requested through mmap, kept apart from heap bytes.
thread_local std::size_t mapped = 0;

// Only counts while a counter is active on this thread.
inline void noteAllocation(std::size_t bytes) {
    if (counting) {
        ++allocations;
        allocatedBytes += bytes;
    }
}

inline void noteMapping(std::size_t bytes) {
    if (counting) {
        ++allocations;
        mapped += bytes;
    }
}

}  // namespace

#ifndef SKINTHUNDER_SANITIZER_BUILD

extern "C" {
// glibc's internal allocation entries, which the replacements below forward to.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    noteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    noteAllocation(count * size);
    return __libc_calloc(count, size);
}

// Every realloc counts as one allocation of the new size, even when it shrinks the block.
void* realloc(void* pointer, std::size_t size) {
    noteAllocation(size);
    return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

// Forwarded to the memalign entry, since glibc declares no separate internal aligned_alloc here.
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    noteAllocation(size);
    void* pointer = __libc_memalign(alignment, size);
    // On failure *result is left untouched and the error code is returned, as posix_memalign
    // requires.
    if (!pointer)
        return 12;  // ENOMEM
    *result = pointer;
    return 0;
}

// Releasing memory is not counted; only requests are.
void free(void* pointer) {
    __libc_free(pointer);
}

// Memory mapped straight from the system (the engine reserves large zero-filled blocks
// so) is new memory as well; the call goes to the kernel unchanged.
void* mmap(void* address, std::size_t length, int protection, int flags, int descriptor, off_t offset) {
    noteMapping(length);
    // Goes straight to the syscall because this function replaces libc's own mmap wrapper.
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, descriptor, offset));
}

// Forwards to mmap above, so 64-bit mappings are counted the same way.
void* mmap64(void* address, std::size_t length, int protection, int flags, int descriptor, off_t offset) {
    return mmap(address, length, protection, flags, descriptor, offset);
}
}  // extern "C"

#endif  // SKINTHUNDER_SANITIZER_BUILD

namespace skinthunder::test {

// Snapshots the running totals, so count, bytes and mappedBytes report only what happens after
// construction.
AllocationCounter::AllocationCounter() : startCount(allocations), startBytes(allocatedBytes), startMapped(mapped) {
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
}

// Covers heap calls and mappings together; bytes and mappedBytes split the sizes between the two.
std::size_t AllocationCounter::count() const {
    return allocations - startCount;
}

std::size_t AllocationCounter::bytes() const {
    return allocatedBytes - startBytes;
}

std::size_t AllocationCounter::mappedBytes() const {
    return mapped - startMapped;
}

bool AllocationCounter::isAvailable() {
#ifdef SKINTHUNDER_SANITIZER_BUILD
    return false;
#else
    return true;
#endif
}

}  // namespace skinthunder::test
