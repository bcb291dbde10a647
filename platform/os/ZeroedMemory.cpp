#include "platform/os/ZeroedMemory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

#include "platform/os/ProcessMemory.h"

namespace skinthunder::os {

ZeroedMemory::ZeroedMemory(std::size_t bytes) {
    if (bytes == 0)
        return;
    const std::size_t page = pageBytes();
    if (bytes > static_cast<std::size_t>(-1) - page)
        throw std::bad_alloc();
    const std::size_t rounded = (bytes + page - 1) / page * page;
    // No swap is reserved for the untouched pages: they exist only once written.
    void* mapped = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_NOHUGEPAGE)
    // A huge page would make the first write zero 2 MB at once (and keep it resident).
    ::madvise(mapped, rounded, MADV_NOHUGEPAGE);
#endif
    base = mapped;
    length = rounded;
}

ZeroedMemory::~ZeroedMemory() {
    unmap();
}

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : base(std::exchange(other.base, nullptr)), length(std::exchange(other.length, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
    if (this != &other) {
        unmap();
        base = std::exchange(other.base, nullptr);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

void ZeroedMemory::release() {
    // A private anonymous mapping reads as zeros again after MADV_DONTNEED.
    if (base)
        ::madvise(base, length, MADV_DONTNEED);
}

bool ZeroedMemory::populate() {
#if defined(MADV_POPULATE_WRITE)
    return base && ::madvise(base, length, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

void ZeroedMemory::unmap() {
    if (base)
        ::munmap(base, length);
    base = nullptr;
    length = 0;
}

}  // namespace skinthunder::os
