#pragma once

// The plug-in as every format sees it: the engine, owned for the plug-in's whole life, the
// command handler, the timer reports, and the steps of an audio block that do not depend on
// how the host delivers it. Each format's glue stays thin over one core: the VST3 processor
// (`Vellumkit3`) turns its process data, messages and timer into calls here, and the native
// VST2 effect does the same with its time info, events, editor calls and idle.
//
// Threads: `engine()` follows the contract of engine/SkinthunderSynth.h. The block steps run
// on the audio thread, in this order per block: `beginBlock`, the host's parameter changes
// and notes (straight to the engine), `playPendingPads`, the buses (`engine().renderBlock`),
// `endBlock`. Commands and reports run on the main thread; the pad requests and the
// transport report are the atomics between the two.

#include <memory>

#include "engine/SkinthunderSynth.h"
#include "engine/TransportState.h"
#include "plugin/CommandHandler.h"
#include "plugin/MessageChannel.h"
#include "plugin/TimerReports.h"

namespace skinthunder {

class PluginCore {
public:
    // Replies of the command handler and the timer's reports go to `sink`.
    PluginCore(MessageSink& sink, CommandHandler::Dialect dialect, TimerReports::Options options);

    PluginCore(const PluginCore&) = delete;
    PluginCore& operator=(const PluginCore&) = delete;

    SkinthunderSynth& engine() { return *synth; }
    CommandHandler& commands() { return *handler; }
    TimerReports& reports() { return *timer; }

    //--- The audio block
    // Starts a block of `count` frames: applies a state that arrived while audio ran, takes
    // the host transport (none: the engine keeps the last one), lets the sequencers follow
    // it and reports the play state to the timer.
    void beginBlock(const TransportState* hostTransport, int32_t count);
    // The pads the editor pressed or released since the last block.
    void playPendingPads();
    // After the last bus: the scope rings.
    void endBlock(int32_t count);

private:
    std::unique_ptr<SkinthunderSynth> synth;
    PadRequests pads;
    HostTransportReport transport;
    std::unique_ptr<CommandHandler> handler;
    std::unique_ptr<TimerReports> timer;
};

}  // namespace skinthunder
