#pragma once

#include <cstddef>

// What this process holds in memory, as the kernel counts it (benchmarks and tests).
namespace skinthunder::os {

// The size of a page of this system.
std::size_t pageBytes();

// Bytes of this process's memory resident right now, as the kernel counts them
// (/proc/self/statm); 0 when it cannot be read.
std::size_t residentBytes();

// The most bytes of this process's memory that were resident at once so far (VmHWM of
// /proc/self/status); 0 when it cannot be read.
std::size_t peakResidentBytes();

// Bytes of the pages overlapping [data, data + bytes) that are resident right now (mincore):
// memory never written is not, however much of it was reserved.
std::size_t residentBytesOf(const void* data, std::size_t bytes);

}  // namespace skinthunder::os
