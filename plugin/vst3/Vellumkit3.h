#pragma once

// The VST3 audio processor: the plug-in core (plugin/core/PluginCore.h) behind the VST3 component
// interfaces. It declares the 16 stereo outputs and the event buses, turns each host block
// into the core's block steps on the audio thread, hands the engine's state chunk to and
// from the host, passes the editor's messages to the core's command handler and runs the
// core's reports from a 10 ms timer into its peer connection (the controller).
//
// Threads: `process` runs on the host's audio thread and never allocates, locks or does
// I/O; everything else (construction, state, notify, the timer) runs on the main thread.
// They meet only as engine/SkinthunderSynth.h and plugin/core/PluginCore.h describe.
//
// A host may pass anything: setups outside the rates and block sizes the engine runs at
// are refused, a block reads at most one parameter queue per id and a bounded number of
// events and stops at the first entry a list cannot give, and no entry point lets an
// exception out.

#include <cstdint>
#include <memory>

#include "engine/SkinthunderSynth.h"
#include "engine/TransportState.h"
#include "platform/vst3/AudioEffect.h"
#include "platform/vst3/Timer.h"
#include "plugin/core/PluginCore.h"
#include "plugin/vst3/Vst3Messages.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace skinthunder {

class Vellumkit3 : public Steinberg::Vst::AudioEffect, public Steinberg::ITimerCallback {
public:
    static constexpr int32_t kOutputBusCount = kBusCount;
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

    //--- ITimerCallback: one tick of reports to the controller.
    void onTimer(Steinberg::Timer* timer) override;

    // The engine, for the owner's tests and tools (main thread).
    SkinthunderSynth& engine() { return core->engine(); }

private:
    // The state calls' work; they may throw, the entry points do not.
    Steinberg::tresult writeState(Steinberg::IBStream& stream);
    Steinberg::tresult readState(Steinberg::IBStream& stream);

    // Audio-thread steps that read the VST3 process data.
    TransportState hostTransport(const Steinberg::Vst::ProcessContext& context) const;
    void applyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void applyNoteEvents(Steinberg::Vst::IEventList* events, int32_t count);
    void renderOutputs(Steinberg::Vst::ProcessData& data, int32_t count);

    PeerMessageSink peer;
    std::unique_ptr<PluginCore> core;
    Steinberg::Timer* timer = nullptr;
};

}  // namespace skinthunder
