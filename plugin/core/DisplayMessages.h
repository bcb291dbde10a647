#pragma once

// The engine's display snapshots as messages, for the command handler's replies and the
// timer's reports. Each fills its snapshot, under the given lock policy, and sends it; false,
// sending nothing, when the strips were busy and the policy said not to wait. Main thread.

#include "engine/SkinthunderSynth.h"
#include "plugin/core/MessageChannel.h"

namespace skinthunder {

// "setsampleinfodata": the selected strip's sample path and folder.
bool sendSampleInfo(SkinthunderSynth& engine, MessageSink& sink, LockPolicy policy);
// "updateDisplay": the strips' names, colours, random flags and file states.
bool sendDisplayRecord(SkinthunderSynth& engine, MessageSink& sink, LockPolicy policy);
// "setsampledata" or "updateSampleDisplay": the selected strip's waveform block.
bool sendSampleDisplay(SkinthunderSynth& engine, MessageSink& sink, const char* command, LockPolicy policy);
// "setstepnotes": the 16 strips' step patterns, strip 0 first (main-thread data: no lock).
void sendStepPatterns(const SkinthunderSynth& engine, MessageSink& sink);

}  // namespace skinthunder
