#pragma once

// Preset files built byte by byte for the reader's tests: "VST3", version 1, a class id, the
// list offset, then the chunks' bytes one after the other, then "List", the entry count and
// the entries (id, int64 offset, int64 size), all little-endian. Fields can be spoilt after.

#include <cstdint>
#include <string>
#include <vector>

namespace skinthunder::nkstest {

// The class id of this instrument's preset files, upper case.
inline const std::string kClassId = "565354736B6E74536B696E7468756E64";

struct FixtureChunk {
    std::string id;
    std::vector<uint8_t> bytes;
};

struct PresetFixture {
    std::vector<uint8_t> bytes;
    int64_t listOffset = 0;
    std::vector<int64_t> offsets;  // of each chunk's bytes

    // Where entry i's fields are.
    size_t entryAt(size_t i) const { return static_cast<size_t>(listOffset) + 8 + 20 * i; }

    void putInt32(size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    void putInt64(size_t at, int64_t value) {
        for (int i = 0; i < 8; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

inline PresetFixture buildFixture(const std::vector<FixtureChunk>& chunks, const std::string& classId = kClassId) {
    PresetFixture f;
    const auto append = [&](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        f.bytes.insert(f.bytes.end(), p, p + size);
    };
    append("VST3", 4);
    f.bytes.insert(f.bytes.end(), {1, 0, 0, 0});
    append(classId.data(), classId.size());
    f.bytes.resize(48);  // the list offset goes in below
    for (const FixtureChunk& chunk : chunks) {
        f.offsets.push_back(static_cast<int64_t>(f.bytes.size()));
        append(chunk.bytes.data(), chunk.bytes.size());
    }
    f.listOffset = static_cast<int64_t>(f.bytes.size());
    f.putInt64(40, f.listOffset);
    append("List", 4);
    f.bytes.resize(f.bytes.size() + 4 + 20 * chunks.size());
    f.putInt32(static_cast<size_t>(f.listOffset) + 4, static_cast<int32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        std::copy(chunks[i].id.begin(), chunks[i].id.end(),
                  f.bytes.begin() + static_cast<std::ptrdiff_t>(f.entryAt(i)));
        f.putInt64(f.entryAt(i) + 4, f.offsets[i]);
        f.putInt64(f.entryAt(i) + 12, static_cast<int64_t>(chunks[i].bytes.size()));
    }
    return f;
}

}  // namespace skinthunder::nkstest
