/*
 * Writes and reads the engine's state chunk. ChunkWriter appends the raw bytes of each value, in
 * the machine's byte order, to a growing vector, and a text goes out as an int32 byte count
 * followed by its bytes. ChunkReader copies fields out of a borrowed buffer and advances a
 * position. Any short or malformed field clears `good`, so every later read fails too and a caller
 * can check ok() once after a run of reads.
 */
#include "engine/StateChunk.h"

#include <cstring>

namespace skinthunder {

// Values are copied as raw memory, so this check ties the machine's order to the chunk's
// little-endian layout: a big-endian build fails to compile instead of writing swapped values.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the chunk is written in the machine's byte order");

void ChunkWriter::putBytes(const void* data, size_t size) {
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

void ChunkWriter::putInt32(int32_t value) { putBytes(&value, sizeof value); }
void ChunkWriter::putInt64(int64_t value) { putBytes(&value, sizeof value); }
void ChunkWriter::putDouble(double value) { putBytes(&value, sizeof value); }

void ChunkWriter::putFloats(const float* values, int32_t count) {
    putBytes(values, sizeof(float) * static_cast<size_t>(count));
}

void ChunkWriter::putText(const std::string& text) {
    putInt32(static_cast<int32_t>(text.size()));
    putBytes(text.data(), text.size());
}

bool ChunkReader::take(void* out, size_t count) {
    // Once `good` is false, every later take fails even when bytes remain.
    if (!good || count > remaining()) {
        good = false;
        return false;
    }
    std::memcpy(out, bytes + position, count);
    position += count;
    return true;
}

bool ChunkReader::getInt32(int32_t& value) { return take(&value, sizeof value); }
bool ChunkReader::getInt64(int64_t& value) { return take(&value, sizeof value); }
bool ChunkReader::getDouble(double& value) { return take(&value, sizeof value); }

bool ChunkReader::getFloats(int32_t count, const uint8_t*& values) {
    // A negative count is refused in the check below before its length is used; a count of 3 needs
    // 12 bytes.
    const size_t length = sizeof(float) * static_cast<size_t>(count);
    if (!good || count < 0 || length > remaining()) {
        good = false;
        return false;
    }
    // The pointer aims into the caller's buffer, which must outlive its use.
    values = bytes + position;
    position += length;
    return true;
}

bool ChunkReader::getText(std::string& text) {
    int32_t length = 0;
    if (!getInt32(length))
        return false;
    // The length is checked against what is left after its own prefix was taken: with 10 bytes
    // left, a length of 11 fails.
    if (length < 0 || static_cast<size_t>(length) > remaining()) {
        good = false;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes + position), static_cast<size_t>(length));
    position += static_cast<size_t>(length);
    return true;
}


}  // namespace skinthunder
