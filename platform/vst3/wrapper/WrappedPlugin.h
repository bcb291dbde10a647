#pragma once

// A VST3 processor and its controller hosted inside the module for a host of another format:
// the format-neutral core of the VST2 and AAX wrappers.
//
// It creates both objects from the module's factory, initialises them with a host context of
// its own (messages, and the module's shared run loop), connects them as a VST3 host does, and
// then offers what every format glue needs:
//   - parameters by index, in the order the controller lists them, with a value per index that
//     any thread may read and set (see "Parameter values" below);
//   - audio: the processor's audio output buses laid out as one flat list of channels, bus by
//     bus (each bus asked for `Options::channelsPerBus` channels); `process` renders blocks of any
//     length in sub-blocks of at most the prepared size, with the events and the transport the
//     glue gives it;
//   - state: the processor's state as one block of bytes, and back;
//   - the main thread's idle, which runs the module's timers and keeps the controller in step;
//   - the editor view the controller creates, if it creates one.
//
// Parameter values. Each index has one current value. The host (any thread) sets it with
// `setValue`; the processor receives it at the start of its next block, the controller at the
// next `idle`. A value that was set and replaced before the block still reaches the processor:
// the first value since the last block is a point at the block's first frame, the current one
// a point at its second, so a processor that looks at every point sees a button that the host
// pressed and released between two blocks. Edits that the controller reports through its
// component handler (its editor's gestures) set it too, reach the processor at its next block and are passed to the glue's
// Listener, which tells its host. Changes the controller makes on its own (after a state
// restore, for example) are taken into the values at the next `idle`.
//
// Threads: `process` and the event calls on the host's audio thread; `getValue`/`setValue` on
// any thread; everything else on the main thread. Nothing on the audio thread allocates or locks.

#include "platform/vst3/wrapper/WrapperHostContext.h"
#include "platform/vst3/wrapper/WrapperProcessLists.h"
#include "platform/vst3/wrapper/WrapperRunLoop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class WrappedPlugin final : public FObject, public IComponentHandler
{
public:
    /** What the controller's component handler calls become for the glue (main thread). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onBeginEdit(int32 index) = 0;
        virtual void onPerformEdit(int32 index, double value) = 0;
        virtual void onEndEdit(int32 index) = 0;
        /** IComponentHandler::restartComponent flags; parameter values are already taken in. */
        virtual void onRestart(int32 flags) = 0;
    };

    struct Options
    {
        /** The name the host context answers (UTF-8). */
        std::string hostName;
        /** The arrangement asked for every audio output bus: 1 mono, 2 stereo. */
        int32 channelsPerBus = 2;
        /** Room for events per block, each way. */
        int32 maxEvents = 2048;
    };

    /** Creates the processor of class `processorClass` and its controller from `factory`,
     *  initialises and connects them. Null, with a reason in `error`, when either cannot be made. */
    static IPtr<WrappedPlugin> create(IPluginFactory* factory, const TUID processorClass, const Options& options,
                                      std::string& error);

    /** Terminates and releases processor and controller (also done when the object goes). */
    void close();
    void setListener(Listener* newListener) { listener = newListener; }

    /** The name the processor and controller get for their host (UTF-8). */
    void setHostName(const std::string& name) { context->setName(name); }
    /** Moves a transport `frames` frames on: sample positions, and the musical position when
     *  tempo and rate are known. */
    static void advance(ProcessContext& context, int32 frames);

    IComponent* component() const { return componentPart; }
    IAudioProcessor* processor() const { return processorPart; }
    IEditController* controller() const { return controllerPart; }
    WrapperRunLoop* runLoop() const { return context->runLoop(); }

    //--- parameters
    int32 parameterCount() const { return static_cast<int32>(infos.size()); }
    /** As the controller described it when the object was made; index 0..count - 1. */
    const ParameterInfo& parameterInfo(int32 index) const { return infos[static_cast<size_t>(index)]; }
    /** The index of a parameter id; -1 for an id without parameter. Any thread, no allocation. */
    int32 indexOf(ParamID id) const;
    /** Any thread. 0 for an index outside the list. */
    double getValue(int32 index) const;
    /** Any thread. Values are clamped into 0..1; indexes outside the list and values that are not
     *  numbers are ignored. `toController` false: the caller has given it to the controller. */
    void setValue(int32 index, double value, bool toController = true);
    /** The controller's text for a value of the parameter (main thread). */
    std::string valueText(int32 index, double value) const;
    /** The value the controller reads from a text (main thread); false when it reads none. */
    bool valueFromText(int32 index, const std::string& text, double& value) const;

    //--- audio layout
    int32 outputBusCount() const { return static_cast<int32>(outputBuses.size()); }
    int32 outputChannelCount() const { return totalOutputChannels; }
    /** The bus of flat channel `channel` and its channel inside the bus; -1 outside the list. */
    int32 busOfChannel(int32 channel, int32& channelInBus) const;
    int32 busChannelCount(int32 bus) const;
    std::string outputBusName(int32 bus) const;
    bool hasEventInput() const { return eventInputs > 0; }
    bool hasEventOutput() const { return eventOutputs > 0; }
    uint32 tailSamples() const;
    uint32 latencySamples() const;

    //--- processing
    /** Main thread: setupProcessing (real time, 32-bit), setActive, setProcessing. The processor
     *  is prepared for `maxBlockSize` or, when it refuses that, for the largest size it accepts
     *  of the host's halved again and again (`preparedBlockSize`); host blocks of any length are
     *  rendered in pieces of at most that size. False when it accepts none. */
    bool activate(double sampleRate, int32 maxBlockSize);
    void deactivate();
    bool isActive() const { return active.load(std::memory_order_acquire); }
    int32 preparedBlockSize() const { return maxBlock; }

    /** Audio thread: events of the coming `process` call at frame `offset` of it (clamped into
     *  the call's frames). False when the block's event list is full. */
    bool addNoteOn(int32 offset, int16 channel, int16 pitch, float velocity);
    bool addNoteOff(int32 offset, int16 channel, int16 pitch, float velocity);
    bool addPolyPressure(int32 offset, int16 channel, int16 pitch, float pressure);
    /** A MIDI channel message as events: note-on (velocity 0: note-off), note-off and polyphonic
     *  pressure, values / 127; other messages are ignored (true). Data bytes over 127: false. */
    bool addMidi(int32 offset, uint8 status, uint8 data1, uint8 data2);
    /** Audio thread: renders `frames` frames into the `outputChannelCount ()` channels of
     *  `outputs` (null channels are skipped; a null array renders nowhere but still runs the
     *  processor). `context` describes the call's first frame; later sub-blocks get it advanced.
     *  Without a context the processor keeps its last transport. Inactive: outputs are silence. */
    void process(float** outputs, int32 frames, const ProcessContext* context);
    /** The processor's output events of the last `process` call, offsets from its first frame. */
    const WrapperEventList& outputEvents() const { return sentEvents; }

    //--- state (main thread)
    bool getState(std::vector<uint8>& bytes) const;
    /** Hands the bytes to the processor (and, as a VST3 host does, to the controller), then lets
     *  the timers report at once and takes the controller's values in. */
    bool setState(const void* data, int64 size);

    //--- main thread
    /** Serves the module's run loop and brings controller and values in step. */
    void idle();
    /** The controller's editor view, or null when it makes none. The caller owns the reference. */
    IPlugView* createView() const;

    //--- IComponentHandler (the controller's edits)
    tresult PLUGIN_API beginEdit(ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) SMTG_OVERRIDE;
    tresult PLUGIN_API endEdit(ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API restartComponent(int32 flags) SMTG_OVERRIDE;

    OBJ_METHODS(WrappedPlugin, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    explicit WrappedPlugin(const Options& options);
    ~WrappedPlugin() override;

    bool build(IPluginFactory* factory, const TUID processorClass, std::string& error);
    void readParameters();
    void setUpBuses();
    void syncController();
    bool addEvent(Event& event);
    void queueForProcessor(size_t index, double value);
    void collectParameterChanges(int32 frames);
    void takeOutputParameterChanges();
    void runSubBlock(float** outputs, int32 offset, int32 frames, int32 callFrames, bool first,
                     const ProcessContext* context);

    Options options;
    IPtr<WrapperHostContext> context;
    IPtr<IComponent> componentPart;
    IPtr<IAudioProcessor> processorPart;
    IPtr<IEditController> controllerPart;
    IPtr<IConnectionPoint> componentConnection;
    IPtr<IConnectionPoint> controllerConnection;
    Listener* listener = nullptr;
    bool singleComponent = false;  // the processor is its own controller
    bool closed = false;

    // Parameters: infos in list order; (id, index) sorted by id for lookups.
    std::vector<ParameterInfo> infos;
    std::vector<std::pair<ParamID, int32>> idIndex;
    std::unique_ptr<std::atomic<double>[]> values;
    std::unique_ptr<std::atomic<bool>[]> pendingForProcessor;
    // The first value set since the processor's last block; NaN when it has been taken.
    std::unique_ptr<std::atomic<double>[]> firstForProcessor;
    std::unique_ptr<std::atomic<bool>[]> pendingForController;
    std::atomic<bool> anyPendingForProcessor{false};
    std::atomic<bool> anyPendingForController{false};
    std::vector<double> controllerValues;  // what the controller held at the last look (main thread)

    // Audio layout and process data, all made before processing starts.
    struct OutputBus
    {
        int32 channels;
        int32 firstChannel;
    };
    std::vector<OutputBus> outputBuses;
    int32 totalOutputChannels = 0;
    std::vector<int32> inputBusChannels;
    int32 eventInputs = 0;
    int32 eventOutputs = 0;
    std::atomic<bool> active{false};
    int32 maxBlock = 0;
    double sampleRate = 44100.0;
    int64 continuousFrames = 0;
    std::vector<AudioBusBuffers> outputBuffers;
    std::vector<AudioBusBuffers> inputBuffers;
    std::vector<float*> outputPointers;
    std::vector<float*> inputPointers;
    std::vector<float> scratch;  // takes what null output channels would get
    std::vector<float> silence;  // every input channel
    WrapperEventList pendingEvents;
    WrapperEventList blockEvents;
    WrapperEventList processorEvents;
    WrapperEventList sentEvents;
    WrapperParameterChanges inputChanges;
    WrapperParameterChanges outputChanges;
    ProcessContext blockContext{};
};

}  // namespace Vst
}  // namespace Steinberg
