#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineLimits.h"

namespace skinthunder {

// Little-endian writer of the engine state chunk: a growing byte buffer with the field
// encodings the chunk uses (texts are an int32 byte length and the UTF-8 bytes).
class ChunkWriter {
public:
    void putInt32(int32_t value);
    void putInt64(int64_t value);
    void putDouble(double value);
    void putFloats(const float* values, int32_t count);
    void putText(const std::string& text);
    void putBytes(const void* data, size_t size);
    // Room for this many bytes in all, so that a chunk of known size is written without
    // growing (and copying) its buffer again and again.
    void reserve(size_t size) { bytes.reserve(size); }
    std::vector<uint8_t> take() { return std::move(bytes); }

private:
    std::vector<uint8_t> bytes;
};

// Reader of the same encodings that never reads past the end: every get reports whether
// the field was complete, and once a field fails the reader stays failed.
class ChunkReader {
public:
    ChunkReader(const uint8_t* data, size_t size) : bytes(data), size(size) {}

    bool getInt32(int32_t& value);
    bool getInt64(int64_t& value);
    bool getDouble(double& value);
    // Points at count floats in place (the chunk need not be aligned: copy them out).
    bool getFloats(int32_t count, const uint8_t*& values);
    bool getText(std::string& text);
    bool getBytes(void* out, size_t count) { return take(out, count); }
    bool ok() const { return good; }
    size_t remaining() const { return size - position; }

private:
    bool take(void* out, size_t count);
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;
    bool good = true;
};

}  // namespace skinthunder
