#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/EngineLimits.h"

// The chunk list of a VST3 preset file (the whole layout is in editor/PresetFileFormat.h)
// and the rule that every reader of preset files applies to it before anything is taken
// from the file: the engine's start-up preset, the editor's preset loading and the native
// VST2 effect's preset import.
//
// At the list offset (int64 at byte 40): 4 bytes of list id, an int32 entry count, then per
// entry 4 bytes of chunk id, an int64 offset and an int64 size (little-endian).
//
// The rule. A real preset names a handful of chunks (this program writes "Comp" and "Cont",
// hosts add an "Info" or two): a list of more than kMaxPresetChunkEntries entries, or of
// more than the file holds after the list's header, cannot be one. Every component state
// ("Comp", the engine's state chunk) lies inside the file, is no larger than the largest
// state the engine takes, and shares no byte with another component state, so that taking
// all of them reads each byte of the file at most once: the work a preset file can cause is
// bounded by its size, and a file that breaks the rule is refused before any state is taken.
// No valid preset file is larger than kMaxPresetFileSize; larger files are refused unread.
namespace skinthunder {

// The processor's class id as preset files of this instrument carry it: the upper-case
// hexadecimal of "VSTskntSkinthund", free of the SDK for every reader.
inline constexpr const char* kSkinthunderPresetClassId = "565354736B6E74536B696E7468756E64";

inline constexpr std::int64_t kPresetListOffsetField = 40;  // int64 at this byte of the header
inline constexpr std::int64_t kPresetListHeaderSize = 8;    // list id, int32 entry count
inline constexpr std::int64_t kPresetChunkEntrySize = 20;   // chunk id, int64 offset, int64 size
inline constexpr std::int32_t kMaxPresetChunkEntries = 64;
// One state of the largest size, and room for the header, the list, the controller's block
// and whatever small chunks a host adds.
inline constexpr std::int64_t kMaxPresetFileSize = kMaxStateChunkSize + (std::int64_t{1} << 20);

struct PresetChunkEntry {
    char id[4] = {0, 0, 0, 0};
    std::int64_t offset = 0;
    std::int64_t size = 0;

    bool is(const char (&name)[5]) const { return std::string_view(id, 4) == std::string_view(name, 4); }
};

// Little-endian fields of preset files.
std::int32_t readPresetInt32(const std::uint8_t* bytes);
std::int64_t readPresetInt64(const std::uint8_t* bytes);
// One entry from its kPresetChunkEntrySize bytes.
PresetChunkEntry readPresetChunkEntry(const std::uint8_t* bytes);

// Whether a list at `listOffset` of a file of `fileSize` bytes can hold `count` entries of
// a real preset: 0..kMaxPresetChunkEntries, all inside the file.
bool presetChunkCountIsSound(std::int32_t count, std::int64_t listOffset, std::int64_t fileSize);

// Whether the component states the entries name can all be taken (see the rule above).
// Entries of other ids are not looked at.
bool presetComponentStatesAreSound(const std::vector<PresetChunkEntry>& entries, std::int64_t fileSize);

}  // namespace skinthunder
