#pragma once

// Loading a VST3 preset file into the native VST2 effect, which reads preset files itself
// (editor/PresetFileFormat.h has the layout). The reader takes what the effect needs and
// traces what it reads:
//
//   "header ID = VST3 \n"            the first 4 bytes, which must be "VST3"
//                                    (then the int32 version, any value, and the class id,
//                                    which must be the expected one in upper case, exactly)
//   "ChUnK List : List \n"           the 4 bytes at the chunk-list offset (not tested)
//   "entry count = 2 \n"
//   per entry: "index=0 \n", "chunk id = Comp \n", "offset to chunk data = 48 \n",
//              "chunk size = 9999\n"
//
// Ids are printed as their 4 bytes exactly, offsets and sizes as 64-bit numbers. Then every
// "Comp" entry, in list order, is handed to `applyState`; the last one's answer is the
// result (false without any). "Cont" and other entries are not used.
//
// Nothing is read or allocated beyond the file, and the chunk list must keep the rule every
// reader of preset files shares (engine/presets/PresetChunkList.h): a file that cannot be opened (or
// is no regular file), is larger than any preset, is too short for what the trace reads, has
// an entry count that cannot be a real preset's (then no entry is traced), or component
// states outside the file or sharing bytes is refused before any state is applied. Main
// thread.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace skinthunder::nks {

struct PresetImportResult {
    bool loaded = false;      // the last "Comp" entry's answer
    bool anyApplied = false;  // some "Comp" entry was taken
};

PresetImportResult importPresetFile(const std::string& path, std::string_view expectedClassId, std::FILE* trace,
                                    const std::function<bool(const uint8_t* bytes, int32_t size)>& applyState);

}  // namespace skinthunder::nks
