#include "vst2/PresetFileImport.h"

#include <cinttypes>
#include <climits>
#include <cstring>
#include <vector>

#include "editor/PresetFileFormat.h"
#include "platform/os/FileStatus.h"
#include "platform/os/FileSystem.h"

namespace skinthunder::nks {

namespace {

// No preset this effect can take is larger: one component state is at most an int32 long.
constexpr int64_t kLargestFile = int64_t{INT32_MAX} + (int64_t{1} << 20);
constexpr size_t kClassIdOffset = 8;
constexpr size_t kListOffsetField = kClassIdOffset + kPresetClassIdLength;  // 40
constexpr size_t kListHeaderSize = 8;                                       // id, count
constexpr size_t kEntrySize = 20;                                           // id, offset, size

int32_t readInt32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int32_t>(v);
}

int64_t readInt64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// The trace: fixed texts around ids of exactly 4 bytes.
class Trace {
public:
    explicit Trace(std::FILE* out) : out(out) {}
    ~Trace() {
        if (out)
            std::fflush(out);
    }

    void id(const char* before, const uint8_t* id, const char* after) {
        if (!out)
            return;
        std::fputs(before, out);
        std::fwrite(id, 1, 4, out);
        std::fputs(after, out);
    }
    template <typename... Args>
    void line(const char* format, Args... args) {
        if (out)
            std::fprintf(out, format, args...);
    }

private:
    std::FILE* out;
};

}  // namespace

PresetImportResult importPresetFile(const std::string& path, std::string_view expectedClassId, std::FILE* traceOut,
                                    const std::function<bool(const uint8_t* bytes, int32_t size)>& applyState) {
    PresetImportResult result;
    const os::FileStatus status = os::fileStatus(path);
    if (status.kind != os::FileKind::regular || status.size > kLargestFile)
        return result;
    std::string file;
    if (os::readFile(path, file) != 0)
        return result;
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    const auto size = static_cast<int64_t>(file.size());
    Trace trace(traceOut);

    if (size < 4)
        return result;
    trace.id("header ID = ", data, " \n");
    if (std::memcmp(data, "VST3", 4) != 0)
        return result;

    if (size < static_cast<int64_t>(kListOffsetField + 8))
        return result;
    const std::string_view classId(reinterpret_cast<const char*>(data + kClassIdOffset), kPresetClassIdLength);
    if (!presetClassIdMatches(classId, expectedClassId, ClassIdMatch::sameText))
        return result;

    const int64_t listOffset = readInt64(data + kListOffsetField);
    if (listOffset < 0 || listOffset > size - static_cast<int64_t>(kListHeaderSize))
        return result;
    const uint8_t* list = data + listOffset;
    trace.id("ChUnK List : ", list, " \n");
    const int32_t count = readInt32(list + 4);
    trace.line("entry count = %d \n", count);
    const int64_t room = (size - listOffset - static_cast<int64_t>(kListHeaderSize)) / static_cast<int64_t>(kEntrySize);
    if (count < 0 || count > room)
        return result;

    std::vector<PresetChunkEntry> entries(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* raw = list + kListHeaderSize + kEntrySize * static_cast<size_t>(i);
        PresetChunkEntry& entry = entries[static_cast<size_t>(i)];
        std::memcpy(entry.id.data(), raw, 4);
        entry.offset = readInt64(raw + 4);
        entry.size = readInt64(raw + 12);
        trace.line("index=%d \n", i);
        trace.id("chunk id = ", raw, " \n");
        trace.line("offset to chunk data = %" PRId64 " \n", entry.offset);
        trace.line("chunk size = %" PRId64 "\n", entry.size);
    }

    // Every component state must lie inside the file before the first one is taken.
    for (const PresetChunkEntry& entry : entries) {
        if (!entry.is("Comp"))
            continue;
        if (entry.offset < 0 || entry.size < 0 || entry.size > INT32_MAX || entry.offset > size ||
            entry.size > size - entry.offset)
            return result;
    }
    for (const PresetChunkEntry& entry : entries) {
        if (!entry.is("Comp"))
            continue;
        result.loaded = applyState(data + entry.offset, static_cast<int32_t>(entry.size));
        result.anyApplied = result.anyApplied || result.loaded;
    }
    return result;
}

}  // namespace skinthunder::nks
