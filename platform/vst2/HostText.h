#pragma once

// Texts that cross the VST2 interface: written into buffers of a fixed capacity, read from
// pointers whose length nobody vouches for.

#include <cstddef>

namespace vst2 {

// Copies `source` into `destination`, which holds `capacity` bytes: at most capacity - 1
// characters and always a terminating zero. Nothing happens for a null destination or a
// capacity of 0; a null source writes an empty text. Returns the number of characters written.
size_t copyText(char* destination, const char* source, size_t capacity);

// The length of `text`, looking at no more than `limit` bytes (limit when no zero came).
// A null text has length 0.
size_t boundedLength(const char* text, size_t limit);

}  // namespace vst2
