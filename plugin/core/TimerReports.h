#pragma once

// One tick of the plug-in's reports to the editor side: the engine's pending main-thread
// work, then the flagged messages (note events, restored parameters and step patterns,
// display record, waveform block, sequencer stop, host play state), then the every-tick ones
// (master and strip scopes, master meter, play head, and the sequencer play bar while the
// host plays). The VST3 processor runs it from its 10 ms timer into its peer connection;
// the native VST2 effect from its editor's idle call straight into the editor
// (`EditorReports`).
//
// The tick never waits for a strip task: the display snapshots are taken only when the
// strip lock is free at once, and a flag whose snapshot could not be taken stays raised for
// the next tick. A flag is cleared before its message is built, so a raise during the tick
// is kept too. Main thread only.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/SkinthunderSynth.h"
#include "plugin/core/MessageChannel.h"

namespace skinthunder {

// The play state the sequencers follow and the host's song position in quarter notes:
// written by the audio thread each block, read by the tick.
struct HostTransportReport {
    std::atomic<bool> playing{false};
    std::atomic<double> beats{0.0};
};

class TimerReports {
public:
    struct Options {
        // "stopseqplaybar" and "updateseqplaybar" (the native VST2 editor has no play bar).
        bool sequencerPlayBar = true;
    };

    TimerReports(SkinthunderSynth& engine, const HostTransportReport& transport, MessageSink& sink, Options options);

    TimerReports(const TimerReports&) = delete;
    TimerReports& operator=(const TimerReports&) = delete;

    void tick();

private:
    void sendNoteEvents();
    void sendScopes();
    void sendMasterMeter();
    void sendPlayHead();

    SkinthunderSynth& engine;
    const HostTransportReport& transport;
    MessageSink& sink;
    const Options options;

    // Payload space, allocated once.
    std::unique_ptr<ScopeDataRecord> scopeRecord;
    int32_t scopeRecordUsed = 0;  // samples of the record that may be non-zero
    std::unique_ptr<std::array<int8_t, payload::kScopeSamples>> audioData;
    std::array<double, param::kCount> parameterArray{};
};

}  // namespace skinthunder
