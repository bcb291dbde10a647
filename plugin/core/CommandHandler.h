#pragma once

// The editor's commands to the processor: the whole catalogue of plugin/core/MessageProtocol.h,
// each checked and turned into its engine operation, replies sent to the sink before the
// handler returns. It knows no plug-in format: the VST3 processor hands it the messages of
// its connection, the native VST2 effect the direct calls of its editor.
//
// The two dialects differ only where the formats do:
//  * Messages (VST3): binary names are tested in a fixed order and the first present one
//    acts; every present integer name acts, in the handler's order, except that
//    "removesample" answers at once. What the handler does not answer itself goes to the
//    format's base handler (`Answer::Unhandled`); "assignatormidi", "changepresetname" and
//    the integer commands are answered that way or refused, as the protocol fixes.
//  * DirectCalls (native VST2): one command per call; "assignatormidi", "PlaySound",
//    "StopSound", "pressmomentary", "wait4midi", "stopwait4midi" and "getmidiassign" answer success;
//    "changepresetname" marks the display dirty instead of replying at once; presets arrive
//    by path ("loadvst3preset", read by the format's preset reader) instead of as a chunk.
//
// Main thread only. The pads' and momentary parameters' presses are the one thing the
// audio thread takes from here (plugin/core/MomentaryPresses.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/SkinthunderSynth.h"
#include "plugin/core/MessageChannel.h"
#include "plugin/core/MomentaryPresses.h"

namespace skinthunder {

class CommandHandler {
public:
    enum class Dialect { Messages, DirectCalls };
    // Ok and Refused answer the command; Unhandled leaves the answer to the format (the
    // VST3 base handler, which refuses all but its own text messages).
    enum class Answer { Ok, Refused, Unhandled };

    CommandHandler(SkinthunderSynth& engine, MomentaryPresses& presses, MessageSink& replies, Dialect dialect);

    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;

    Answer handleBinary(const IncomingMessage& message);
    Answer handleInt(const IncomingMessage& message);

    // The editor's current preset index, kept across editor windows (not saved).
    int32_t presetIndex() const { return currentPresetIndex; }

    // DirectCalls: reads a preset file by path into the engine ("loadvst3preset"); without
    // one that command fails.
    void setPresetFileReader(std::function<bool(const std::string&)> reader);

private:
    bool handlePeakRequest(const BinaryPayload& payload, bool atFrame);
    Answer answer(bool success) const { return success ? Answer::Ok : Answer::Refused; }

    SkinthunderSynth& engine;
    MomentaryPresses& presses;
    MessageSink& replies;
    const Dialect dialect;
    int32_t currentPresetIndex = 0;
    std::function<bool(const std::string&)> presetFileReader;
    std::unique_ptr<SampleDisplayBlock> peakRequest;  // scratch for the peak requests
};

}  // namespace skinthunder
