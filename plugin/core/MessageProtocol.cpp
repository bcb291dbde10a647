/*
 * Builds and reads the byte layouts of the text payloads: strip records behind a little-endian
 * two-int32 header, zero-terminated texts and the fixed 24-byte preset name.
 */
#include "plugin/core/MessageProtocol.h"

#include <algorithm>

namespace skinthunder {

namespace {

// Writes the value's bits low byte first; the vector must already hold offset + 4 bytes.
void putInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<uint8_t>(bits >> (8 * k));
}

// Reassembles four little-endian bytes, so FF FF FF FF reads as -1.
int32_t getInt32(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(bytes[k]) << (8 * k);
    return static_cast<int32_t>(bits);
}

}  // namespace

std::vector<uint8_t> StripTextRecord::encode() const {
    // The zero fill leaves the byte after the text as its terminator: "ab" gives 8 + 2 + 1 = 11
    // bytes.
    std::vector<uint8_t> bytes(kHeaderSize + text.size() + 1, 0);
    putInt32(bytes, 0, strip);
    putInt32(bytes, 4, flag);
    std::copy(text.begin(), text.end(), bytes.begin() + kHeaderSize);
    return bytes;
}

bool StripTextRecord::decode(const void* bytes, size_t size, StripTextRecord& out) {
    if (!bytes || size < kHeaderSize)
        return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.strip = getInt32(p);
    out.flag = getInt32(p + 4);
    // An 8-byte payload passes the size check and yields an empty text.
    out.text = decodeText(p + kHeaderSize, size - kHeaderSize);
    return true;
}

std::string decodeText(const void* bytes, size_t size) {
    if (!bytes || size == 0)
        return {};
    const auto* text = static_cast<const char*>(bytes);
    const auto* end = static_cast<const char*>(std::memchr(text, '\0', size));
    return std::string(text, end ? end : text + size);
}

std::vector<uint8_t> encodeTerminatedText(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::array<uint8_t, payload::kPresetNameSize> encodePresetName(const std::string& name) {
    std::array<uint8_t, payload::kPresetNameSize> bytes{};
    // Copies at most 24 bytes; the rest stay zero from the braced initialization.
    std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
    return bytes;
}

}  // namespace skinthunder
