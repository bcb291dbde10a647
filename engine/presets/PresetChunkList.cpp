/*
 * Decodes the little-endian fields and 20-byte chunk entries of a preset file's chunk list, and
 * checks that the entry count fits the file and that the component-state ranges lie inside it
 * without overlap.
 */
#include "engine/presets/PresetChunkList.h"

#include <algorithm>
#include <cstring>

namespace skinthunder {

std::int32_t readPresetInt32(const std::uint8_t* bytes) {
    std::uint32_t v = 0;
    // Bytes are shifted in from the last to the first, so byte 0 ends least significant: 01 02 00
    // 00 gives 513.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return static_cast<std::int32_t>(v);
}

std::int64_t readPresetInt64(const std::uint8_t* bytes) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return static_cast<std::int64_t>(v);
}

PresetChunkEntry readPresetChunkEntry(const std::uint8_t* bytes) {
    PresetChunkEntry entry;
    std::memcpy(entry.id, bytes, 4);
    // The id takes bytes 0..3, the offset 4..11 and the size 12..19, which makes
    // kPresetChunkEntrySize bytes.
    entry.offset = readPresetInt64(bytes + 4);
    entry.size = readPresetInt64(bytes + 12);
    return entry;
}

bool presetChunkCountIsSound(std::int32_t count, std::int64_t listOffset, std::int64_t fileSize) {
    if (count < 0 || count > kMaxPresetChunkEntries || listOffset < 0 || fileSize < 0)
        return false;
    // For example, a file of 200 bytes with the list at 100 leaves 92 bytes, room for 92 / 20 = 4
    // entries.
    const std::int64_t room = fileSize - listOffset - kPresetListHeaderSize;
    return room >= 0 && count <= room / kPresetChunkEntrySize;
}

bool presetComponentStatesAreSound(const std::vector<PresetChunkEntry>& entries, std::int64_t fileSize) {
    // At most kMaxPresetChunkEntries ranges: sorted by offset, each must end before the next
    // one starts.
    std::vector<std::pair<std::int64_t, std::int64_t>> states;
    for (const PresetChunkEntry& entry : entries) {
        if (!entry.is("Comp"))
            continue;
        // Testing offset <= fileSize first lets size be compared with fileSize - offset, a
        // subtraction that cannot overflow where offset + size could.
        if (entry.offset < 0 || entry.size < 0 || entry.size > kMaxStateChunkSize || entry.offset > fileSize ||
            entry.size > fileSize - entry.offset)
            return false;
        states.emplace_back(entry.offset, entry.size);
    }
    // Pairs sort by offset, then size. Touching ranges such as (0,10),(10,5) pass, (0,10),(9,5)
    // fails, and empty states at one offset pass.
    std::sort(states.begin(), states.end());
    for (std::size_t i = 1; i < states.size(); ++i)
        if (states[i - 1].first + states[i - 1].second > states[i].first)
            return false;
    return true;
}

}  // namespace skinthunder
