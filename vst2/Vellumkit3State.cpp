// The effect's state: the VST2 chunk, the editor's commands and preset files.

#include "vst2/Vellumkit3.h"

#include <cstdio>
#include <limits>

#include "engine/presets/PresetChunkList.h"
#include "plugin/core/MessageChannel.h"
#include "vst2/PresetFileImport.h"

namespace skinthunder::nks {

VstInt32 Vellumkit3::getChunk(void** data, bool /*isPreset*/) {
    std::vector<uint8_t> fresh = engine().getStateChunk();
    if (fresh.empty() || fresh.size() > static_cast<size_t>(std::numeric_limits<VstInt32>::max()))
        return 0;
    // The previous block is freed now; this one lives until the next get or set.
    chunk.swap(fresh);
    *data = chunk.data();
    return static_cast<VstInt32>(chunk.size());
}

VstInt32 Vellumkit3::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    if (!data || byteSize <= 0)
        return 0;
    const bool taken = engine().setStateChunk(static_cast<const uint8_t*>(data), byteSize);
    if (taken)
        waiting.clear();  // host values from before the state are superseded by it
    // A host may hand back the very block getChunk gave it: freed only after the restore.
    std::vector<uint8_t>().swap(chunk);
    return taken ? 1 : 0;
}

bool Vellumkit3::handleMessage(int32_t kind, const char* command, int64_t number, const void* bytes) {
    if (!command)
        return false;
    CommandHandler::Answer answer = CommandHandler::Answer::Unhandled;
    if (kind == kDataCommand) {
        if (number < 0 || number > std::numeric_limits<uint32_t>::max() || (number > 0 && !bytes))
            return false;
        answer = core.commands().handleBinary(DirectCommand::ofBinary(command, bytes, static_cast<uint32_t>(number)));
    } else if (kind == kIntCommand) {
        answer = core.commands().handleInt(DirectCommand::ofInt(command, number));
    }
    return answer == CommandHandler::Answer::Ok;
}

bool Vellumkit3::readPresetFile(const std::string& path) {
    SkinthunderSynth& synth = engine();
    const PresetImportResult result =
        importPresetFile(path, kSkinthunderPresetClassId, stdout,
                         [&synth](const uint8_t* bytes, int32_t size) { return synth.setStateChunk(bytes, size); });
    if (result.anyApplied) {
        waiting.clear();
        for (int32_t id = 0; id < param::kCount; ++id)
            if (id != param::kRandomKit)
                changedForEditor.mark(id);
    }
    return result.loaded;
}

}  // namespace skinthunder::nks
