/*
 * Reports memory as the kernel counts it for this process: the resident size now from
 * /proc/self/statm, the peak from the VmHWM line of /proc/self/status, and the residency of one
 * address range through mincore. Page-based figures use pageBytes, which is computed once. Each
 * function gives 0 when its source cannot be read.
 */
#include "platform/os/ProcessMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace skinthunder::os {

std::size_t pageBytes() {
    // The function-local static is set once, on the first call; 4096 stands in when sysconf
    // reports no size.
    static const std::size_t size = [] {
        const long reported = ::sysconf(_SC_PAGESIZE);
        return reported > 0 ? static_cast<std::size_t>(reported) : std::size_t{4096};
    }();
    return size;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0, residentPages = 0;
    // statm's first field is the total program size and its second the resident size, both in
    // pages.
    if (!(statm >> totalPages >> residentPages))
        return 0;
    return residentPages * pageBytes();
}

std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(6));
        std::size_t kilobytes = 0;
        // The value is in kB. For "VmHWM:    2048 kB", substr(6) drops the tag, >> skips the
        // spaces and stops at "kB", and 2048 becomes 2097152.
        return fields >> kilobytes ? kilobytes * 1024 : 0;
    }
    return 0;
}

std::size_t residentBytesOf(const void* data, std::size_t bytes) {
    if (!data || bytes == 0)
        return 0;
    const std::size_t page = pageBytes();
    // Example with 4096-byte pages, data 0x1010 and 0x2000 bytes: first is 0x1000, end is (0x3010
    // + 0xFFF) rounded down to 0x4000, so mincore checks 3 pages.
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) / page * page;
    std::vector<unsigned char> pages((end - first) / page);
    if (::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char flags : pages)
        resident += (flags & 1) ? page : 0;
    return resident;
}

}  // namespace skinthunder::os
