#include "plugin/core/DisplayMessages.h"

#include <string>

namespace skinthunder {

bool sendSampleInfo(SkinthunderSynth& engine, MessageSink& sink, LockPolicy policy) {
    if (!engine.fillSampleInfo(policy))
        return false;
    const std::string bytes = engine.sampleInfo().encode();
    sink.sendBinary(command::kSetSampleInfoData, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

bool sendDisplayRecord(SkinthunderSynth& engine, MessageSink& sink, LockPolicy policy) {
    if (!engine.fillDisplayRecord(policy))
        return false;
    sink.sendBinary(command::kUpdateDisplay, &engine.displayRecord(), payload::kDisplayRecordSize);
    return true;
}

bool sendSampleDisplay(SkinthunderSynth& engine, MessageSink& sink, const char* command, LockPolicy policy) {
    if (!engine.fillSampleInfo(policy))
        return false;
    sink.sendBinary(command, &engine.sampleDisplayBlock(), payload::kSampleDisplayBlockSize);
    return true;
}

}  // namespace skinthunder
