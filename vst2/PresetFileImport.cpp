/*
 * Reads a whole preset file into memory and checks its header, class id and chunk list in order.
 * It then hands each component-state chunk to the caller's callback. The first failed check
 * returns an empty result. The Trace helper prints each item as it is read, so the trace ends
 * where the reading stopped. No state is applied until every entry has passed the shared soundness
 * check.
 */
#include "vst2/PresetFileImport.h"

#include <cinttypes>
#include <cstring>
#include <vector>

#include "editor/PresetFileFormat.h"
#include "platform/os/FileSystem.h"

namespace skinthunder::nks {

namespace {

// The class id follows the 4-byte header id and the 4-byte version.
constexpr size_t kClassIdOffset = 8;

// The trace: fixed texts around ids of exactly 4 bytes.
class Trace {
public:
    // With a null stream, every call does nothing.
    explicit Trace(std::FILE* out) : out(out) {}
    // The flush happens once, whichever path the import returns by.
    ~Trace() {
        if (out)
            std::fflush(out);
    }

    void id(const char* before, const uint8_t* id, const char* after) {
        if (!out)
            return;
        std::fputs(before, out);
        // Exactly 4 raw bytes are written, with no terminator, so the pointer must have 4 readable
        // bytes behind it.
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
    std::string file;
    // Any nonzero status from the read leaves both result flags false.
    if (os::readFile(path, file, kMaxPresetFileSize) != 0)
        return result;
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    const auto size = static_cast<int64_t>(file.size());
    Trace trace(traceOut);

    // Each length check comes right before the bytes it guards, so the trace never reads past the
    // file.
    if (size < 4)
        return result;
    trace.id("header ID = ", data, " \n");
    if (std::memcmp(data, "VST3", 4) != 0)
        return result;

    // This check covers the 8-byte int64 read at the list offset field.
    if (size < kPresetListOffsetField + 8)
        return result;
    const std::string_view classId(reinterpret_cast<const char*>(data + kClassIdOffset), kPresetClassIdLength);
    // The class id must match the expected text exactly, not just ignoring case.
    if (!presetClassIdMatches(classId, expectedClassId, ClassIdMatch::sameText))
        return result;

    const int64_t listOffset = readPresetInt64(data + kPresetListOffsetField);
    // With a list header size of h, offsets from 0 to size - h pass, so the whole list header lies
    // inside the file.
    if (listOffset < 0 || listOffset > size - kPresetListHeaderSize)
        return result;
    const uint8_t* list = data + listOffset;
    trace.id("ChUnK List : ", list, " \n");
    // The count is traced before it is checked, so a refused count still shows up, but no entries
    // are traced after it.
    const int32_t count = readPresetInt32(list + 4);
    trace.line("entry count = %d \n", count);
    if (!presetChunkCountIsSound(count, listOffset, size))
        return result;

    std::vector<PresetChunkEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        // Entries follow the list header at a fixed stride. This loop relies on the count check
        // above to keep every entry inside the file.
        const uint8_t* raw = list + kPresetListHeaderSize + kPresetChunkEntrySize * i;
        const PresetChunkEntry entry = readPresetChunkEntry(raw);
        trace.line("index=%d \n", i);
        trace.id("chunk id = ", raw, " \n");
        trace.line("offset to chunk data = %" PRId64 " \n", entry.offset);
        trace.line("chunk size = %" PRId64 "\n", entry.size);
        entries.push_back(entry);
    }

    // Every component state must be sound before the first one is taken.
    if (!presetComponentStatesAreSound(entries, size))
        return result;
    for (const PresetChunkEntry& entry : entries) {
        // Only "Comp" entries reach the callback.
        if (!entry.is("Comp"))
            continue;
        // loaded is overwritten on each call, while anyApplied builds up. Example: answers of true
        // and then false leave loaded false and anyApplied true.
        result.loaded = applyState(data + entry.offset, static_cast<int32_t>(entry.size));
        result.anyApplied = result.anyApplied || result.loaded;
    }
    return result;
}

}  // namespace skinthunder::nks
