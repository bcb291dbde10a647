#pragma once

// The VST3 audio processor: owns the sound engine for its whole life, declares the 16
// stereo outputs and the event buses, turns each host block into engine calls on the audio
// thread, hands the engine's state chunk to and from the host, answers the editor's
// commands in `notify` and reports the engine's state to the controller from a 10 ms timer.
//
// Threads: `process` runs on the host's audio thread and never allocates, locks or does
// I/O; everything else (construction, state, notify, the timer) runs on the main thread.
// They meet only through the engine's flags, rings and snapshots and through the atomics
// below: the pending pad commands (a second "PlaySound" before the next block replaces the
// first), a preview the audio thread hands to the timer, and the transport values the
// timer reports.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/SkinthunderSynth.h"
#include "plugin/MessageProtocol.h"
#include "platform/vst3/AudioEffect.h"
#include "platform/vst3/Timer.h"

namespace skinthunder {

class Vellumkit3 : public Steinberg::Vst::AudioEffect, public Steinberg::ITimerCallback {
public:
    static constexpr int32_t kOutputBusCount = 16;
    static constexpr Steinberg::uint32 kTimerIntervalMs = 10;

    Vellumkit3();
    ~Vellumkit3() override;

    Vellumkit3(const Vellumkit3&) = delete;
    Vellumkit3& operator=(const Vellumkit3&) = delete;

    // The factory's create function: a new processor with one reference, as its
    // IAudioProcessor interface; null when it cannot be built.
    static Steinberg::FUnknown* createInstance(void* context);

    //--- IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;

    //--- IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) SMTG_OVERRIDE;

    //--- IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

    //--- IProcessContextRequirements: every field of the process context.
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE;

    //--- IConnectionPoint: the editor's commands.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    //--- ITimerCallback: one 10 ms tick of reports to the controller.
    void onTimer(Steinberg::Timer* timer) override;

    // The engine, for the owner's tests and tools (main thread).
    SkinthunderSynth& engine() { return *synth; }

private:
    // Message handlers.
    Steinberg::tresult handleBinary(Steinberg::Vst::IMessage* message);
    Steinberg::tresult handleInt(Steinberg::Vst::IMessage* message);
    bool handlePeakRequest(const BinaryPayload& payload, bool atFrame);

    // Senders to the peer (the controller); nothing is sent without a peer or a message.
    Steinberg::tresult sendBinary(const char* command, const void* bytes, uint32_t size);
    Steinberg::tresult sendInt(const char* command, int64_t value);
    Steinberg::tresult sendFloat(const char* command, double value);
    void sendSampleData();
    void sendSampleInfoData();
    void sendUpdateDisplay();
    void sendNoteEvents();
    void sendAudioData();
    void sendScopeData();
    void sendMasterMeter();
    void sendPlayHead();

    // Audio-thread helpers.
    void copyTransport(const Steinberg::Vst::ProcessContext& context);
    void applyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void applyNoteEvents(Steinberg::Vst::IEventList* events, int32_t count);
    void playPendingPads();
    void renderOutputs(Steinberg::Vst::ProcessData& data, int32_t count);

    std::unique_ptr<SkinthunderSynth> synth;
    Steinberg::Timer* timer = nullptr;

    // Written by notify, taken by the next block; -1 = none.
    std::atomic<int32_t> pendingPlayStrip{-1};
    std::atomic<int32_t> pendingStopStrip{-1};
    int32_t presetIndex = 0;
    // The play state the sequencers follow and the host position, for the timer's reports.
    std::atomic<bool> hostPlaying{false};
    std::atomic<double> hostBeats{0.0};

    // Main-thread scratch space for the timer's payloads (allocated once).
    std::unique_ptr<ScopeDataRecord> scopeRecord;
    std::unique_ptr<std::array<int8_t, payload::kScopeSamples>> audioData;
    std::unique_ptr<SampleDisplayBlock> peakRequest;
    std::array<double, payload::kParameterCount> parameterArray{};
};

}  // namespace skinthunder
