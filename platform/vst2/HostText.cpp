/*
 * Copies and measures texts with a hard bound: copyText sizes the source with boundedLength, so it
 * reads at most capacity - 1 source bytes.
 */
#include "platform/vst2/HostText.h"

#include <cstring>

namespace vst2 {

size_t copyText(char* destination, const char* source, size_t capacity) {
    if (!destination || capacity == 0)
        return 0;
    // Capacity 8 and a ten-character source give length 7, then a zero at index 7.
    const size_t length = boundedLength(source, capacity - 1);
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
    return length;
}

size_t boundedLength(const char* text, size_t limit) {
    if (!text)
        return 0;
    const void* zero = std::memchr(text, '\0', limit);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : limit;
}

}  // namespace vst2
