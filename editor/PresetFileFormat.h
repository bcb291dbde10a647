#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/presets/PresetChunkList.h"

// VST3 preset files as this program writes and reads them. All integers little-endian;
// N is the size of the component state (one engine state chunk):
//
//   offset   size  content
//   0        4     "VST3"
//   4        4     int32 version, 1
//   8        32    the processor's class id as 32 upper-case hexadecimal characters
//   40       8     int64 offset of the chunk list, N + 80
//   48       N     component state
//   48 + N   32    controller state: int64 3, then 24 zero bytes
//   N + 80   4     "List"
//   N + 84   4     int32 entry count, 2
//   N + 88   20    "Comp", int64 offset 48, int64 size N
//   N + 108  20    "Cont", int64 offset 48 + N, int64 size 32
//
// The file is N + 128 bytes long. Readers validate the whole file before anything is
// taken from it, so a damaged file is refused with nothing changed; the chunk list follows
// the rule every reader of preset files shares (engine/presets/PresetChunkList.h).
namespace skinthunder {

inline constexpr std::size_t kPresetHeaderSize = 48;
inline constexpr std::size_t kPresetControllerStateSize = 32;
inline constexpr std::size_t kPresetFileOverhead = 128;  // bytes besides the component state
inline constexpr std::size_t kPresetClassIdLength = 32;
// What a validated preset file holds. The chunk list keeps the shared rule; every entry
// lies inside the file's data area (after the header, before the chunk list); "Comp" and
// "Cont" both exist, the first "Comp" is not empty, and N + 128 <= file size.
struct PresetFileLayout {
    std::string classId;  // the 32 characters of the header, as stored
    std::int64_t chunkListOffset = 0;
    std::vector<PresetChunkEntry> entries;  // in file order

    // The first entry with that id, or null.
    const PresetChunkEntry* find(const char (&name)[5]) const;
};

enum class PresetFileError {
    none,
    unreadable,              // missing, no regular file, or a read error
    notAPresetFile,          // too short for the layout, or no "VST3" header
    otherPlugin,             // the class id is not the expected one
    badChunkList,            // list offset, "List" id or entry count unusable, or component
                             // states that overlap
    chunkOutsideFile,        // an entry reaches outside the data area
    missingComponentState,   // no "Comp" entry, or an empty one
    missingControllerState,  // no "Cont" entry
};

// A short English description of the error, for traces.
const char* describe(PresetFileError error);

// Checks the file's structure (not its class id) and fills `out` when it holds.
PresetFileError parsePresetFile(const std::uint8_t* data, std::size_t size, PresetFileLayout& out);

// How a class id read from a file is compared with the expected one: by value, as a
// 16-byte number written in hexadecimal digits of either case, or as the exact text.
enum class ClassIdMatch { sameValue, sameText };
bool presetClassIdMatches(std::string_view fromFile, std::string_view expected, ClassIdMatch match);

// Reads and validates a whole preset file and copies its first "Comp" chunk into
// `componentState` (left empty on any error). The class id must match `expectedClassId`
// by value. A pipe or device at the path is refused without blocking, a file larger than
// kMaxPresetFileSize before a byte is read.
PresetFileError readPresetFile(const std::string& path, std::string_view expectedClassId,
                               std::vector<std::uint8_t>& componentState);

// The bytes of a preset file holding the component state (N + 128 bytes); `classId`
// must be 32 characters. Empty when the state is empty or the class id has another
// length.
std::vector<std::uint8_t> buildPresetFile(std::string_view classId, const std::uint8_t* state, std::size_t size);

// The path a preset is saved to: ".vstpreset" is appended unless the text after the
// path's last "." is exactly "vstpreset".
std::string presetPathWithExtension(const std::string& path);

// Saves a preset file: the path gets its extension (presetPathWithExtension), the bytes
// go to a temporary file in the same folder, every write is checked, and the temporary
// file then replaces the old file by rename, so an existing preset is never lost or
// half-written. Returns 0 or an errno value: EINVAL for an empty path, an empty state or
// a class id of the wrong length. The final path goes to `savedPath` when given.
int savePresetFile(const std::string& path, std::string_view classId, const std::uint8_t* state, std::size_t size,
                   std::string* savedPath = nullptr);

// Saves the user's start-up preset (defaultPresetPath), creating the Presets and
// Default folders first. Returns 0 or an errno value (ENOENT without a settings folder).
int saveDefaultPreset(const std::string& settingsFolder, std::string_view classId, const std::uint8_t* state,
                      std::size_t size);

}  // namespace skinthunder
