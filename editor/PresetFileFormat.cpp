/*
 * Reads, checks and writes VST3 preset files of one component state. parsePresetFile checks the
 * header, the chunk list and each chunk's bounds before it keeps any layout, and readPresetFile
 * adds the class-id check and copies out the "Comp" chunk. buildPresetFile writes the mirror
 * image: a header, the state, a controller block and a two-entry list. savePresetFile and
 * saveDefaultPreset add the extension and the folders, then replace the file's contents, and
 * report failures as errno-style codes.
 */
#include "editor/PresetFileFormat.h"

#include "editor/PresetTree.h"
#include "platform/os/FileSystem.h"
#include "platform/os/StringFunctions.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace skinthunder {

namespace {

// Little-endian: the lowest byte first, so 1 is written as 01 00 00 00.
void appendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void appendInt64(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void appendText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}


// Two hex digits per byte, high digit first, so "47" gives 4 * 16 + 7 = 71; a wrong length or any
// character that is not a digit rejects the whole id.
bool decodeClassId(std::string_view text, std::array<std::uint8_t, 16>& out) {
    if (text.size() != kPresetClassIdLength)
        return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = os::hexDigitValue(text[2 * i]);
        const int low = os::hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace

// The first entry with the name wins, so a duplicate later in the list is never returned.
const PresetChunkEntry* PresetFileLayout::find(const char (&name)[5]) const {
    for (const PresetChunkEntry& entry : entries)
        if (entry.is(name))
            return &entry;
    return nullptr;
}

const char* describe(PresetFileError error) {
    switch (error) {
        case PresetFileError::none:
            return "no error";
        case PresetFileError::unreadable:
            return "the file cannot be read";
        case PresetFileError::notAPresetFile:
            return "not a VST3 preset file";
        case PresetFileError::otherPlugin:
            return "a preset of another plug-in";
        case PresetFileError::badChunkList:
            return "damaged chunk list";
        case PresetFileError::chunkOutsideFile:
            return "a chunk lies outside the file";
        case PresetFileError::missingComponentState:
            return "no component state";
        case PresetFileError::missingControllerState:
            return "no controller state";
    }
    // Reached only for a value outside the enumeration.
    return "unknown error";
}

PresetFileError parsePresetFile(const std::uint8_t* data, std::size_t size, PresetFileLayout& out) {
    // Reset at once, so every failure leaves an empty layout behind.
    out = PresetFileLayout{};
    if (!data || size < kPresetFileOverhead || std::memcmp(data, "VST3", 4) != 0)
        return PresetFileError::notAPresetFile;

    // Sizes are compared as signed 64-bit numbers; a file is far below that range.
    const auto fileSize = static_cast<std::int64_t>(size);
    const std::int64_t listOffset = readPresetInt64(data + kPresetListOffsetField);
    // The list must start after the header and leave room for its own header, which keeps the
    // reads at `list` and `list + 4` inside the data.
    if (listOffset < static_cast<std::int64_t>(kPresetHeaderSize) || listOffset > fileSize - kPresetListHeaderSize)
        return PresetFileError::badChunkList;
    const std::uint8_t* list = data + listOffset;
    if (std::memcmp(list, "List", 4) != 0)
        return PresetFileError::badChunkList;
    const std::int32_t count = readPresetInt32(list + 4);
    // A count below one, or one that presetChunkCountIsSound rejects for this offset and file
    // size, is a damaged list.
    if (count < 1 || !presetChunkCountIsSound(count, listOffset, fileSize))
        return PresetFileError::badChunkList;

    PresetFileLayout layout;
    // The class id follows the 4-byte tag and the 4-byte version, as buildPresetFile writes it.
    layout.classId.assign(reinterpret_cast<const char*>(data) + 8, kPresetClassIdLength);
    layout.chunkListOffset = listOffset;
    layout.entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const PresetChunkEntry entry =
            readPresetChunkEntry(list + kPresetListHeaderSize + kPresetChunkEntrySize * static_cast<std::int64_t>(i));
        // Inside the data area: after the header and before the chunk list.
        if (entry.offset < static_cast<std::int64_t>(kPresetHeaderSize) || entry.size < 0 ||
            entry.offset > listOffset || entry.size > listOffset - entry.offset)
            return PresetFileError::chunkOutsideFile;
        layout.entries.push_back(entry);
    }
    if (!presetComponentStatesAreSound(layout.entries, fileSize))
        return PresetFileError::badChunkList;

    const PresetChunkEntry* component = layout.find("Comp");
    // The component state must be non-empty and fit in 32 bits; its length is later sent as a
    // uint32_t.
    if (!component || component->size == 0 || component->size > INT32_MAX)
        return PresetFileError::missingComponentState;
    if (component->size > fileSize - static_cast<std::int64_t>(kPresetFileOverhead))
        return PresetFileError::chunkOutsideFile;
    if (!layout.find("Cont"))
        return PresetFileError::missingControllerState;
    out = std::move(layout);
    return PresetFileError::none;
}

// sameText needs identical text of the right length; sameValue compares the decoded bytes, so
// texts that differ but decode to equal bytes still match.
bool presetClassIdMatches(std::string_view fromFile, std::string_view expected, ClassIdMatch match) {
    if (match == ClassIdMatch::sameText)
        return fromFile.size() == kPresetClassIdLength && fromFile == expected;
    std::array<std::uint8_t, 16> a{};
    std::array<std::uint8_t, 16> b{};
    return decodeClassId(fromFile, a) && decodeClassId(expected, b) && a == b;
}

PresetFileError readPresetFile(const std::string& path, std::string_view expectedClassId,
                               std::vector<std::uint8_t>& componentState) {
    componentState.clear();
    std::string bytes;
    // Any non-zero result of os::readFile, including a file over kMaxPresetFileSize, reports the
    // file as unreadable.
    if (os::readFile(path, bytes, kMaxPresetFileSize) != 0)
        return PresetFileError::unreadable;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    PresetFileLayout layout;
    const PresetFileError error = parsePresetFile(data, bytes.size(), layout);
    if (error != PresetFileError::none)
        return error;
    if (!presetClassIdMatches(layout.classId, expectedClassId, ClassIdMatch::sameValue))
        return PresetFileError::otherPlugin;
    // Cannot be null here: parsePresetFile has already refused layouts without "Comp".
    const PresetChunkEntry& component = *layout.find("Comp");
    componentState.assign(data + component.offset, data + component.offset + component.size);
    return PresetFileError::none;
}

std::vector<std::uint8_t> buildPresetFile(std::string_view classId, const std::uint8_t* state, std::size_t size) {
    std::vector<std::uint8_t> out;
    // Any input that fails these checks returns an empty vector, which savePresetFile turns into
    // EINVAL.
    if (!state || size == 0 || size > INT32_MAX || classId.size() != kPresetClassIdLength)
        return out;
    const auto n = static_cast<std::int64_t>(size);
    out.reserve(size + kPresetFileOverhead);
    appendText(out, "VST3");
    appendInt32(out, 1);
    appendText(out, classId);
    // The list offset: a 100-byte state gives 180, where "List" follows the state and the
    // controller block.
    appendInt64(out, n + 80);
    out.insert(out.end(), state, state + size);
    // The controller block is the value 3 in 8 bytes, then zeros up to kPresetControllerStateSize.
    appendInt64(out, 3);
    out.insert(out.end(), kPresetControllerStateSize - 8, 0);
    appendText(out, "List");
    appendInt32(out, 2);
    // "Comp" starts right after the header and holds n bytes, and "Cont" follows it directly, so
    // both chunks pass the bounds check in parsePresetFile.
    appendText(out, "Comp");
    appendInt64(out, static_cast<std::int64_t>(kPresetHeaderSize));
    appendInt64(out, n);
    appendText(out, "Cont");
    appendInt64(out, static_cast<std::int64_t>(kPresetHeaderSize) + n);
    appendInt64(out, static_cast<std::int64_t>(kPresetControllerStateSize));
    return out;
}

std::string presetPathWithExtension(const std::string& path) {
    // The test is case-sensitive and looks only after the last dot: "a/b.txt" becomes
    // "a/b.txt.vstpreset", while "a/b.vstpreset" is kept as it is.
    const std::size_t dot = path.rfind('.');
    const std::string_view after =
        dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
    if (after == "vstpreset")
        return path;
    return path + ".vstpreset";
}

int savePresetFile(const std::string& path, std::string_view classId, const std::uint8_t* state, std::size_t size,
                   std::string* savedPath) {
    if (path.empty())
        return EINVAL;
    const std::vector<std::uint8_t> bytes = buildPresetFile(classId, state, size);
    if (bytes.empty())
        return EINVAL;
    const std::string target = presetPathWithExtension(path);
    // Filled before the write, so it names the target even when the write fails.
    if (savedPath)
        *savedPath = target;
    return os::replaceFileContents(target, bytes.data(), bytes.size());
}

int saveDefaultPreset(const std::string& settingsFolder, std::string_view classId, const std::uint8_t* state,
                      std::size_t size) {
    // ENOENT when there is no settings folder.
    if (settingsFolder.empty())
        return ENOENT;
    const std::string path = defaultPresetPath(settingsFolder);
    const std::string folder = path.substr(0, path.rfind('/'));
    // errno is cleared first, so a failure that sets no errno is reported as ENOTDIR rather than
    // as a stale code.
    errno = 0;
    if (!os::makeDirectoryPath(folder))
        return errno != 0 ? errno : ENOTDIR;
    return savePresetFile(path, classId, state, size);
}

}  // namespace skinthunder
