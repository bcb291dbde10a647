// The rule every reader of preset files applies to a chunk list before it takes anything:
// how many entries a real preset can have, and which component states can all be taken (each
// inside the file, no larger than a state can be, none sharing a byte with another).

#include "engine/presets/PresetChunkList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace skinthunder {
namespace {

TEST(PresetChunkList, EntriesReadAsLittleEndianFields) {
    const uint8_t raw[20] = {'C', 'o', 'm',  'p',  0x30, 0,    0,    0,    0,    0,
                             0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const PresetChunkEntry entry = readPresetChunkEntry(raw);
    EXPECT_TRUE(entry.is("Comp"));
    EXPECT_FALSE(entry.is("Cont"));
    EXPECT_EQ(entry.offset, 48);
    EXPECT_EQ(entry.size, -1);
    const uint8_t count[4] = {0xA0, 0x86, 0x01, 0x00};
    EXPECT_EQ(readPresetInt32(count), 100000);
}

TEST(PresetChunkList, AtMostSixtyFourEntriesThatTheFileHolds) {
    // A list at byte 100: its header takes 8 bytes, each entry 20.
    const struct {
        int32_t count;
        int64_t listOffset;
        int64_t fileSize;
        bool sound;
    } cases[] = {
        {0, 100, 108, true},
        {2, 100, 148, true},
        {2, 100, 147, false},  // the second entry is cut
        {64, 100, 108 + 64 * 20, true},
        {65, 100, 108 + 65 * 20, false},  // room for them, but no real preset names 65 chunks
        {100000, 100, 108 + 100000 * 20, false},
        {-1, 100, 108, false},
        {1, -1, 200, false},
        {0, 101, 108, false},  // no room for the list's header
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetChunkCountIsSound(c.count, c.listOffset, c.fileSize), c.sound)
            << c.count << " entries at " << c.listOffset << " of " << c.fileSize;
}

PresetChunkEntry entry(const char (&id)[5], int64_t offset, int64_t size) {
    PresetChunkEntry e;
    std::memcpy(e.id, id, 4);
    e.offset = offset;
    e.size = size;
    return e;
}

TEST(PresetChunkList, ComponentStatesLieInsideTheFileAndShareNoByte) {
    constexpr int64_t kFile = 1000;
    const struct {
        const char* what;
        std::vector<PresetChunkEntry> entries;
        bool sound;
    } cases[] = {
        {"one state", {entry("Comp", 48, 900), entry("Cont", 948, 32)}, true},
        {"no state", {entry("Cont", 48, 32)}, true},
        {"two states side by side", {entry("Comp", 48, 100), entry("Comp", 148, 100)}, true},
        {"listed in any order", {entry("Comp", 148, 100), entry("Comp", 48, 100)}, true},
        {"two states sharing a byte", {entry("Comp", 48, 101), entry("Comp", 148, 100)}, false},
        {"one state named twice", {entry("Comp", 48, 100), entry("Comp", 48, 100)}, false},
        {"a state inside another", {entry("Comp", 48, 500), entry("Comp", 100, 10)}, false},
        {"empty states share nothing", {entry("Comp", 48, 0), entry("Comp", 48, 0)}, true},
        {"other chunks may overlap anything",
         {entry("Comp", 48, 100), entry("Info", 48, 100), entry("Info", 0, 999)},
         true},
        {"a state reaching past the end", {entry("Comp", 48, kFile - 47)}, false},
        {"a state ending at the end", {entry("Comp", 48, kFile - 48)}, true},
        {"a state starting past the end", {entry("Comp", kFile + 1, 0)}, false},
        {"a negative offset", {entry("Comp", -1, 10)}, false},
        {"a negative size", {entry("Comp", 48, -1)}, false},
        {"offset and size that wrap around", {entry("Comp", 48, INT64_MAX)}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetComponentStatesAreSound(c.entries, kFile), c.sound) << c.what;

    // A state larger than any the engine takes, in a file large enough to hold it.
    const int64_t huge = kMaxStateChunkSize + 1;
    EXPECT_FALSE(presetComponentStatesAreSound({entry("Comp", 48, huge)}, huge + 128));
    EXPECT_TRUE(presetComponentStatesAreSound({entry("Comp", 48, huge - 1)}, huge + 128));
}

}  // namespace
}  // namespace skinthunder
