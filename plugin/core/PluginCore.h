#pragma once

// The plug-in as every format sees it: the engine, owned for the plug-in's whole life, the
// command handler, the timer reports, and the steps of an audio block that do not depend on
// how the host delivers it. Each format's glue stays thin over one core: the VST3 processor
// (`Vellumkit3`) turns its process data, messages and timer into calls here, and the native
// VST2 effect does the same with its time info, events, editor calls and idle.
//
// Threads: `engine()` follows the contract of engine/SkinthunderSynth.h. The block steps run
// on the audio thread, in this order per block: `beginBlock`, the host's parameter changes
// (`applyHostValue`) and notes (straight to the engine), `takePresses`, the buses
// (`engine().renderBlock`), `endBlock`. Commands and reports run on the main thread; the
// momentary presses (plugin/core/MomentaryPresses.h) and the transport report are the atomics
// between the two.

#include <memory>

#include "engine/SkinthunderSynth.h"
#include "engine/TransportState.h"
#include "plugin/core/CommandHandler.h"
#include "plugin/core/MessageChannel.h"
#include "plugin/core/MomentaryPresses.h"
#include "plugin/core/TimerReports.h"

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
    MomentaryPresses& presses() { return momentary; }

    //--- The audio block
    // Starts a block of `count` frames: applies a state that arrived while audio ran, takes
    // the host transport (none: the engine keeps the last one), lets the sequencers follow
    // it and reports the play state to the timer.
    void beginBlock(const TransportState* hostTransport, int32_t count);
    // The host's value of a parameter in this block: its last value, and whether any value of
    // the block pressed it (for the parameters that act on their press).
    void applyHostValue(int32_t id, double last, bool pressedInBlock) {
        momentary.hostValue(*synth, id, last, pressedInBlock);
    }
    // The presses of the pads and momentary parameters that wait for a block, and their
    // releases.
    void takePresses(int32_t count) { momentary.takeInto(*synth, count); }
    // After the last bus: the scope rings.
    void endBlock(int32_t count);

private:
    std::unique_ptr<SkinthunderSynth> synth;
    MomentaryPresses momentary;
    HostTransportReport transport;
    std::unique_ptr<CommandHandler> handler;
    std::unique_ptr<TimerReports> timer;
};

}  // namespace skinthunder
