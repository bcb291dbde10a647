/*
 * Each sender first asks the engine to fill its snapshot under the given lock policy. When the
 * fill fails it sends nothing and returns false; on success the snapshot's bytes go to the sink as
 * one binary message. Step patterns need no fill and are always sent.
 */
#include "plugin/core/DisplayMessages.h"

#include <array>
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

// The waveform block is refreshed by fillSampleInfo, the same fill that sendSampleInfo uses, and
// the caller chooses the command name.
bool sendSampleDisplay(SkinthunderSynth& engine, MessageSink& sink, const char* command, LockPolicy policy) {
    if (!engine.fillSampleInfo(policy))
        return false;
    sink.sendBinary(command, &engine.sampleDisplayBlock(), payload::kSampleDisplayBlockSize);
    return true;
}

void sendStepPatterns(const SkinthunderSynth& engine, MessageSink& sink) {
    // Patterns are copied into a local array so all strips go out as one contiguous payload.
    std::array<StepPattern, kStripCount> patterns;
    for (int32_t strip = 0; strip < kStripCount; ++strip)
        patterns[static_cast<size_t>(strip)] = engine.stepPattern(strip);
    sink.sendBinary(command::kSetStepPatterns, patterns.data(), payload::kStepPatternsSize);
}

}  // namespace skinthunder
