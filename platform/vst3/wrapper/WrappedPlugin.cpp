/*
 * Runs a VST3 processor and its controller much as a VST3 host does, and gives a wrapper a flat,
 * index-based view of them. build makes, initialises and connects both parts, reads the parameter
 * list and sets up the buses; activate prepares processing, and process splits each host call into
 * sub-blocks the processor accepts. Parameter values cross threads through per-parameter atomics:
 * host values and controller edits are queued for the processor's next block, while processor
 * output changes and host values are flagged for the controller and applied by syncController on
 * idle. State goes to the processor byte for byte and is then handed on to the controller.
 */
#include "platform/vst3/wrapper/WrappedPlugin.h"

#include "platform/vst3/wrapper/WrapperText.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Steinberg
{
namespace Vst
{
namespace
{

// Returns an owning pointer to Interface, or null when the object is null or the query fails;
// owned() adopts the reference the query added.
template <typename Interface>
IPtr<Interface> queryOn(FUnknown* object)
{
    Interface* result = nullptr;
    if (object && object->queryInterface(Interface::iid, reinterpret_cast<void**>(&result)) == kResultOk && result)
        return owned(result);
    return nullptr;
}

}  // namespace

// Each event list holds up to options.maxEvents; the change containers start at capacity 1 and are
// remade with the real parameter count in readParameters.
WrappedPlugin::WrappedPlugin(const Options& options)
    : options(options),
      pendingEvents(options.maxEvents),
      blockEvents(options.maxEvents),
      processorEvents(options.maxEvents),
      sentEvents(options.maxEvents),
      inputChanges(1),
      outputChanges(1)
{
}

WrappedPlugin::~WrappedPlugin()
{
    close();
}

IPtr<WrappedPlugin> WrappedPlugin::create(IPluginFactory* factory, const TUID processorClass, const Options& options,
                                          std::string& error)
{
    IPtr<WrappedPlugin> plugin = owned(new WrappedPlugin(options));
    // A failed build can leave some parts made and initialised, so close tears them down before
    // null is returned; error then holds the reason.
    if (!plugin->build(factory, processorClass, error))
    {
        plugin->close();
        return nullptr;
    }
    return plugin;
}

bool WrappedPlugin::build(IPluginFactory* factory, const TUID processorClass, std::string& error)
{
    if (!factory)
        return error = "no factory", false;
    context = owned(new WrapperHostContext(options.hostName));
    FUnknown* hostContext = static_cast<IHostApplication*>(context.get());

    IComponent* component = nullptr;
    if (factory->createInstance(processorClass, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        !component)
        return error = "the factory made no processor", false;
    componentPart = owned(component);
    processorPart = queryOn<IAudioProcessor>(componentPart);
    if (!processorPart)
        return error = "the processor is no audio processor", false;
    if (componentPart->initialize(hostContext) != kResultOk)
        return error = "the processor did not initialise", false;

    // The controller: its own class, or the processor itself when it is both.
    TUID controllerClass = {};
    IEditController* controllerObject = nullptr;
    // Without a separate controller class that the factory can make, the component itself is
    // queried; singleComponent then keeps close from connecting it to itself or terminating it
    // twice.
    if (componentPart->getControllerClassId(controllerClass) == kResultOk &&
        factory->createInstance(controllerClass, IEditController::iid, reinterpret_cast<void**>(&controllerObject)) ==
            kResultOk &&
        controllerObject)
    {
        controllerPart = owned(controllerObject);
        if (controllerPart->initialize(hostContext) != kResultOk)
            return error = "the controller did not initialise", false;
    }
    else
    {
        controllerPart = queryOn<IEditController>(componentPart);
        singleComponent = true;
    }
    if (!controllerPart)
        return error = "the processor has no controller", false;
    // This object receives the controller's begin, perform and end edits and its restart requests.
    controllerPart->setComponentHandler(this);

    // Processor and controller talk through their connection points, as with a VST3 host.
    componentConnection = queryOn<IConnectionPoint>(componentPart);
    controllerConnection = queryOn<IConnectionPoint>(controllerPart);
    if (componentConnection && controllerConnection && !singleComponent)
    {
        componentConnection->connect(controllerConnection);
        controllerConnection->connect(componentConnection);
    }

    // The controller learns the processor's state, as with a VST3 host.
    MemoryStream state;
    if (componentPart->getState(&state) == kResultOk)
    {
        // getState leaves the stream at its end, so it is rewound before the controller reads it.
        state.seek(0, IBStream::kIBSeekSet, nullptr);
        controllerPart->setComponentState(&state);
    }

    readParameters();
    setUpBuses();
    return true;
}

void WrappedPlugin::close()
{
    if (closed)
        return;
    closed = true;
    // Processing is stopped before the parts are disconnected and terminated.
    if (isActive())
        deactivate();
    if (componentConnection && controllerConnection && !singleComponent)
    {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    componentConnection = nullptr;
    controllerConnection = nullptr;
    if (controllerPart)
    {
        // The handler is cleared before terminate, so the controller has no way back to this
        // object afterwards.
        controllerPart->setComponentHandler(nullptr);
        if (!singleComponent)
            controllerPart->terminate();
    }
    if (componentPart)
        componentPart->terminate();
    controllerPart = nullptr;
    processorPart = nullptr;
    componentPart = nullptr;
    // Clearing the listener stops callbacks to the wrapper after close.
    listener = nullptr;
}

//--- parameters ---------------------------------------------------------------------------

void WrappedPlugin::readParameters()
{
    // A negative count is taken as none; parameters whose info cannot be read are skipped, so an
    // index here counts only the parameters read.
    const int32 count = std::max<int32>(0, controllerPart->getParameterCount());
    infos.clear();
    infos.reserve(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controllerPart->getParameterInfo(i, info) == kResultOk)
            infos.push_back(info);
    }
    idIndex.clear();
    for (size_t i = 0; i < infos.size(); ++i)
        idIndex.emplace_back(infos[i].id, static_cast<int32>(i));
    // The (id, index) pairs are sorted so indexOf can binary-search them.
    std::sort(idIndex.begin(), idIndex.end());

    const size_t n = infos.size();
    // values holds the current value of each parameter, pendingForProcessor and firstForProcessor
    // feed the next block, pendingForController feeds syncController, and controllerValues is the
    // last value read from the controller.
    values.reset(new std::atomic<double>[n]);
    pendingForProcessor.reset(new std::atomic<bool>[n]);
    firstForProcessor.reset(new std::atomic<double>[n]);
    pendingForController.reset(new std::atomic<bool>[n]);
    controllerValues.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        controllerValues[i] = controllerPart->getParamNormalized(infos[i].id);
        values[i].store(controllerValues[i]);
        pendingForProcessor[i].store(false);
        // NaN means no first value is waiting.
        firstForProcessor[i].store(std::numeric_limits<double>::quiet_NaN());
        pendingForController[i].store(false);
    }
    // Sized to the parameter count so each parameter can get one queue per block.
    inputChanges = WrapperParameterChanges(static_cast<int32>(n));
    outputChanges = WrapperParameterChanges(static_cast<int32>(n));
}

int32 WrappedPlugin::indexOf(ParamID id) const
{
    // Pairing the id with the smallest int32 finds its first entry: for {(5,2),(9,0)}, id 9 gives
    // index 0 and id 7 stops at (9,0), which does not match, so -1.
    const auto it =
        std::lower_bound(idIndex.begin(), idIndex.end(), std::make_pair(id, std::numeric_limits<int32>::min()));
    return it != idIndex.end() && it->first == id ? it->second : -1;
}

double WrappedPlugin::getValue(int32 index) const
{
    if (index < 0 || index >= parameterCount())
        return 0.0;
    return values[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void WrappedPlugin::setValue(int32 index, double value, bool toController)
{
    // Out-of-range indices and non-finite values are dropped; the rest are clamped, so 1.3 becomes
    // 1.0.
    if (index < 0 || index >= parameterCount() || !std::isfinite(value))
        return;
    const auto i = static_cast<size_t>(index);
    queueForProcessor(i, std::clamp(value, 0.0, 1.0));
    // Without toController the controller is not told; the value still reaches the processor.
    if (!toController)
        return;
    pendingForController[i].store(true, std::memory_order_release);
    anyPendingForController.store(true, std::memory_order_release);
}

std::string WrappedPlugin::valueText(int32 index, double value) const
{
    if (index < 0 || index >= parameterCount() || !controllerPart)
        return std::string();
    String128 text = {};
    // The controller's text is up to 128 UTF-16 units, converted to UTF-8.
    if (controllerPart->getParamStringByValue(parameterInfo(index).id, value, text) != kResultOk)
        return std::string();
    return toUtf8(text, 128);
}

bool WrappedPlugin::valueFromText(int32 index, const std::string& text, double& value) const
{
    if (index < 0 || index >= parameterCount() || !controllerPart)
        return false;
    String128 wide = {};
    copyToUtf16(text, wide, 128);
    ParamValue parsed = 0.0;
    if (controllerPart->getParamValueByString(parameterInfo(index).id, wide, parsed) != kResultOk ||
        !std::isfinite(parsed))
        return false;
    // A parsed value outside 0 to 1 is clamped rather than refused.
    value = std::clamp(parsed, 0.0, 1.0);
    return true;
}

void WrappedPlugin::syncController()
{
    if (!controllerPart)
        return;
    // The host's values first, then whatever the controller changed on its own.
    if (anyPendingForController.exchange(false, std::memory_order_acq_rel))
    {
        for (size_t i = 0; i < infos.size(); ++i)
        {
            // The flag is cleared before the write, so a value set meanwhile flags the parameter
            // again for the next sync.
            if (!pendingForController[i].exchange(false, std::memory_order_acq_rel))
                continue;
            controllerPart->setParamNormalized(infos[i].id, values[i].load(std::memory_order_relaxed));
            // The value is read back because the controller may store something other than what it
            // was given.
            controllerValues[i] = controllerPart->getParamNormalized(infos[i].id);
        }
    }
    // A controller value that differs from the last one read is a change the controller made on
    // its own; it is taken into values unless a host value is still waiting to reach the
    // controller.
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const double current = controllerPart->getParamNormalized(infos[i].id);
        if (current == controllerValues[i])
            continue;
        controllerValues[i] = current;
        if (!pendingForController[i].load(std::memory_order_acquire))
            values[i].store(current, std::memory_order_relaxed);
    }
}

//--- the controller's edits ---------------------------------------------------------------

tresult PLUGIN_API WrappedPlugin::beginEdit(ParamID id)
{
    // An unknown id returns kInvalidArgument and the listener is not called.
    const int32 index = indexOf(id);
    if (index < 0)
        return kInvalidArgument;
    if (listener)
        listener->onBeginEdit(index);
    return kResultOk;
}

tresult PLUGIN_API WrappedPlugin::performEdit(ParamID id, ParamValue valueNormalized)
{
    const int32 index = indexOf(id);
    if (index < 0 || !std::isfinite(valueNormalized))
        return kInvalidArgument;
    const auto i = static_cast<size_t>(index);
    const double value = std::clamp(valueNormalized, 0.0, 1.0);
    // The edit reaches the processor at its next block; it is not flagged for the controller,
    // which made it.
    queueForProcessor(i, value);
    if (controllerPart)
        controllerValues[i] = controllerPart->getParamNormalized(id);
    if (listener)
        listener->onPerformEdit(index, value);
    return kResultOk;
}

tresult PLUGIN_API WrappedPlugin::endEdit(ParamID id)
{
    const int32 index = indexOf(id);
    if (index < 0)
        return kInvalidArgument;
    if (listener)
        listener->onEndEdit(index);
    return kResultOk;
}

tresult PLUGIN_API WrappedPlugin::restartComponent(int32 flags)
{
    // Values are synced before the listener hears the restart, so it reads the controller's new
    // values.
    if (flags & kParamValuesChanged)
        syncController();
    if (listener)
        listener->onRestart(flags);
    return kResultOk;
}

//--- audio layout -------------------------------------------------------------------------

void WrappedPlugin::setUpBuses()
{
    const int32 outputCount = std::max<int32>(0, componentPart->getBusCount(kAudio, kOutput));
    const int32 inputCount = std::max<int32>(0, componentPart->getBusCount(kAudio, kInput));

    // Ask for the format's layout; a processor that refuses keeps its own.
    std::vector<SpeakerArrangement> inputArrangements(static_cast<size_t>(inputCount), SpeakerArr::kEmpty);
    // Each input bus is asked for its own arrangement and given it back, so only the outputs
    // change.
    for (int32 i = 0; i < inputCount; ++i)
        processorPart->getBusArrangement(kInput, i, inputArrangements[static_cast<size_t>(i)]);
    std::vector<SpeakerArrangement> outputArrangements(
        static_cast<size_t>(outputCount), options.channelsPerBus == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo);
    // The result is not checked: a processor that refuses keeps its own layout, and channel counts
    // are read back from getBusInfo below.
    processorPart->setBusArrangements(inputArrangements.data(), inputCount, outputArrangements.data(), outputCount);

    outputBuses.clear();
    totalOutputChannels = 0;
    for (int32 i = 0; i < outputCount; ++i)
    {
        BusInfo info{};
        const int32 channels = componentPart->getBusInfo(kAudio, kOutput, i, info) == kResultOk
                                   ? std::max<int32>(0, info.channelCount)
                                   : 0;
        // firstChannel is a running sum: two stereo buses give {2,0} and {2,2}, with 4 channels in
        // total. A bus whose info cannot be read counts 0 channels.
        outputBuses.push_back({channels, totalOutputChannels});
        totalOutputChannels += channels;
        componentPart->activateBus(kAudio, kOutput, i, true);
    }
    inputBusChannels.clear();
    int32 inputChannels = 0;
    for (int32 i = 0; i < inputCount; ++i)
    {
        BusInfo info{};
        const int32 channels =
            componentPart->getBusInfo(kAudio, kInput, i, info) == kResultOk ? std::max<int32>(0, info.channelCount) : 0;
        inputBusChannels.push_back(channels);
        inputChannels += channels;
        componentPart->activateBus(kAudio, kInput, i, true);
    }
    eventInputs = std::max<int32>(0, componentPart->getBusCount(kEvent, kInput));
    eventOutputs = std::max<int32>(0, componentPart->getBusCount(kEvent, kOutput));
    for (int32 i = 0; i < eventInputs; ++i)
        componentPart->activateBus(kEvent, kInput, i, true);
    for (int32 i = 0; i < eventOutputs; ++i)
        componentPart->activateBus(kEvent, kOutput, i, true);

    // Each bus's channelBuffers32 points into the flat pointer arrays at its first channel, so a
    // sub-block only has to fill the flat arrays.
    outputPointers.assign(static_cast<size_t>(totalOutputChannels), nullptr);
    inputPointers.assign(static_cast<size_t>(inputChannels), nullptr);
    outputBuffers.assign(static_cast<size_t>(outputCount), AudioBusBuffers{});
    inputBuffers.assign(static_cast<size_t>(inputCount), AudioBusBuffers{});
    for (int32 i = 0; i < outputCount; ++i)
    {
        AudioBusBuffers& buffers = outputBuffers[static_cast<size_t>(i)];
        buffers.numChannels = outputBuses[static_cast<size_t>(i)].channels;
        buffers.channelBuffers32 = outputPointers.data() + outputBuses[static_cast<size_t>(i)].firstChannel;
    }
    int32 firstInput = 0;
    for (int32 i = 0; i < inputCount; ++i)
    {
        AudioBusBuffers& buffers = inputBuffers[static_cast<size_t>(i)];
        buffers.numChannels = inputBusChannels[static_cast<size_t>(i)];
        buffers.channelBuffers32 = inputPointers.data() + firstInput;
        firstInput += buffers.numChannels;
    }
}

// For buses {2,0} and {2,2}, channel 3 gives bus 1 and channel 1 in it; a channel past the last
// bus gives -1 for both.
int32 WrappedPlugin::busOfChannel(int32 channel, int32& channelInBus) const
{
    for (size_t bus = 0; bus < outputBuses.size(); ++bus)
    {
        const OutputBus& b = outputBuses[bus];
        if (channel >= b.firstChannel && channel < b.firstChannel + b.channels)
        {
            channelInBus = channel - b.firstChannel;
            return static_cast<int32>(bus);
        }
    }
    channelInBus = -1;
    return -1;
}

int32 WrappedPlugin::busChannelCount(int32 bus) const
{
    return bus >= 0 && bus < outputBusCount() ? outputBuses[static_cast<size_t>(bus)].channels : 0;
}

std::string WrappedPlugin::outputBusName(int32 bus) const
{
    BusInfo info{};
    if (!componentPart || componentPart->getBusInfo(kAudio, kOutput, bus, info) != kResultOk)
        return std::string();
    return toUtf8(info.name, 128);
}

uint32 WrappedPlugin::tailSamples() const
{
    return processorPart ? processorPart->getTailSamples() : 0;
}

uint32 WrappedPlugin::latencySamples() const
{
    return processorPart ? processorPart->getLatencySamples() : 0;
}

//--- processing ---------------------------------------------------------------------------

bool WrappedPlugin::activate(double rate, int32 maxBlockSize)
{
    // !(rate > 0.0) also rejects NaN.
    if (!processorPart || !(rate > 0.0) || !std::isfinite(rate) || maxBlockSize <= 0)
        return false;
    if (isActive())
        deactivate();
    // A host may announce larger blocks than the processor takes: it is then prepared for the
    // largest size it accepts, halving from the host's, and `process` renders each host block
    // in pieces of that size. A processor that refuses every size (a rate it cannot run at)
    // stays inactive.
    ProcessSetup setup{kRealtime, kSample32, maxBlockSize, rate};
    // With a host block of 4096 and a processor that takes at most 1024, 4096 and 2048 fail and
    // maxBlock becomes 1024; a refusal at size 1 leaves the processor inactive.
    while (processorPart->setupProcessing(setup) != kResultOk)
    {
        if (setup.maxSamplesPerBlock == 1)
            return false;
        setup.maxSamplesPerBlock /= 2;
    }
    sampleRate = rate;
    maxBlock = setup.maxSamplesPerBlock;
    // scratch receives output channels the host gives no pointer for, and silence feeds every
    // input channel; both are sized to the largest sub-block.
    scratch.assign(static_cast<size_t>(maxBlock), 0.0f);
    silence.assign(static_cast<size_t>(maxBlock), 0.0f);
    std::fill(inputPointers.begin(), inputPointers.end(), silence.data());
    // Continuous time restarts at zero, and events queued before activation are dropped.
    continuousFrames = 0;
    pendingEvents.clear();
    componentPart->setActive(true);
    processorPart->setProcessing(true);
    // The flag is set last, after the processor is set up and processing.
    active.store(true, std::memory_order_release);
    return true;
}

void WrappedPlugin::deactivate()
{
    if (!isActive())
        return;
    // The flag is cleared before the processor is told to stop.
    active.store(false, std::memory_order_release);
    processorPart->setProcessing(false);
    componentPart->setActive(false);
}

bool WrappedPlugin::addEvent(Event& event)
{
    // Kept in offset order: an event goes after every event at or before its offset.
    if (pendingEvents.addEvent(event) != kResultOk)
        return false;
    // Insertion step: with offsets [0,5,5,9], a new event at 5 is appended, 9 moves up one, and
    // the new one lands after both existing 5s. A full list returns false.
    int32 slot = pendingEvents.getEventCount() - 1;
    for (; slot > 0 && pendingEvents.at(slot - 1).sampleOffset > event.sampleOffset; --slot)
        pendingEvents.at(slot) = pendingEvents.at(slot - 1);
    pendingEvents.at(slot) = event;
    return true;
}

bool WrappedPlugin::addNoteOn(int32 offset, int16 channel, int16 pitch, float velocity)
{
    Event event{};
    event.type = Event::kNoteOnEvent;
    event.sampleOffset = offset;
    // Fields follow NoteOnEvent: channel, pitch, tuning, velocity, length, noteId, with noteId -1.
    event.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
    return addEvent(event);
}

bool WrappedPlugin::addNoteOff(int32 offset, int16 channel, int16 pitch, float velocity)
{
    Event event{};
    event.type = Event::kNoteOffEvent;
    event.sampleOffset = offset;
    event.noteOff = {channel, pitch, velocity, -1, 0.0f};
    return addEvent(event);
}

bool WrappedPlugin::addPolyPressure(int32 offset, int16 channel, int16 pitch, float pressure)
{
    Event event{};
    event.type = Event::kPolyPressureEvent;
    event.sampleOffset = offset;
    event.polyPressure = {channel, pitch, pressure, -1};
    return addEvent(event);
}

bool WrappedPlugin::addMidi(int32 offset, uint8 status, uint8 data1, uint8 data2)
{
    // A status without its high bit, or a data byte above 127, is refused.
    if (data1 > 127 || data2 > 127 || status < 0x80)
        return false;
    const auto channel = static_cast<int16>(status & 0x0F);
    const auto pitch = static_cast<int16>(data1);
    // Division keeps every velocity exact: a processor that multiplies by 127 gets it back.
    const float value = static_cast<float>(data2) / 127.0f;
    switch (status & 0xF0)
    {
        case 0x90:
            // 0x91 60 0 becomes a note-off on channel 1, pitch 60, velocity 0.
            return data2 > 0 ? addNoteOn(offset, channel, pitch, value) : addNoteOff(offset, channel, pitch, 0.0f);
        case 0x80:
            return addNoteOff(offset, channel, pitch, value);
        case 0xA0:
            return addPolyPressure(offset, channel, pitch, value);
        default:
            // Other messages are passed over and reported as accepted.
            return true;
    }
}

void WrappedPlugin::queueForProcessor(size_t i, double value)
{
    values[i].store(value, std::memory_order_relaxed);
    // The first value since the last block is kept for it. A block that takes the pending
    // flag before the first value is stored gets the current value alone; the first value
    // left behind is replaced by the next one set before it is ever read.
    if (!pendingForProcessor[i].exchange(true, std::memory_order_acq_rel))
        firstForProcessor[i].store(value, std::memory_order_release);
    // This flag lets collectParameterChanges skip the scan when nothing is waiting.
    anyPendingForProcessor.store(true, std::memory_order_release);
}

void WrappedPlugin::collectParameterChanges(int32 frames)
{
    // Called only for a call's first sub-block, so every queued change lands at its start.
    if (!anyPendingForProcessor.exchange(false, std::memory_order_acq_rel))
        return;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        if (!pendingForProcessor[i].exchange(false, std::memory_order_acq_rel))
            continue;
        const double first =
            firstForProcessor[i].exchange(std::numeric_limits<double>::quiet_NaN(), std::memory_order_acq_rel);
        const double current = values[i].load(std::memory_order_relaxed);
        WrapperParamValueQueue* queue = inputChanges.appendQueue(infos[i].id);
        if (!queue)
            continue;
        int32 index = 0;
        // With first 0.2, current 0.8 and 64 frames, the queue gets 0.2 at frame 0 and 0.8 at
        // frame 1; a one-frame block gets only 0.8.
        if (frames > 1 && std::isfinite(first) && first != current)
        {
            queue->addPoint(0, first, index);
            queue->addPoint(1, current, index);
        }
        else
        {
            queue->addPoint(0, current, index);
        }
    }
}

// The last point of each queue the processor wrote becomes the value and is flagged for the
// controller; unknown ids, empty queues and non-finite values are skipped.
void WrappedPlugin::takeOutputParameterChanges()
{
    const int32 count = outputChanges.getParameterCount();
    for (int32 q = 0; q < count; ++q)
    {
        IParamValueQueue* queue = outputChanges.getParameterData(q);
        if (!queue || queue->getPointCount() <= 0)
            continue;
        const int32 index = indexOf(queue->getParameterId());
        int32 offset = 0;
        ParamValue value = 0.0;
        if (index < 0 || queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk ||
            !std::isfinite(value))
            continue;
        const auto i = static_cast<size_t>(index);
        values[i].store(std::clamp(value, 0.0, 1.0), std::memory_order_relaxed);
        pendingForController[i].store(true, std::memory_order_release);
        anyPendingForController.store(true, std::memory_order_release);
    }
}

void WrappedPlugin::advance(ProcessContext& context, int32 frames)
{
    context.projectTimeSamples += frames;
    // Musical time moves in quarter notes: 512 frames at 48000 Hz and 120 bpm add 512 / 48000 ×
    // 120 / 60 ≈ 0.0213.
    if ((context.state & ProcessContext::kProjectTimeMusicValid) && context.tempo > 0.0 && context.sampleRate > 0.0)
        context.projectTimeMusic += frames / context.sampleRate * context.tempo / 60.0;
}

void WrappedPlugin::process(float** outputs, int32 frames, const ProcessContext* hostContext)
{
    // Cleared even for an empty call, so the last call's output events are not reported twice.
    sentEvents.clear();
    if (frames <= 0)
        return;
    // While inactive the host's outputs are zeroed and queued events are dropped.
    if (!isActive())
    {
        for (int32 c = 0; outputs && c < totalOutputChannels; ++c)
            if (outputs[c])
                std::fill(outputs[c], outputs[c] + frames, 0.0f);
        pendingEvents.clear();
        return;
    }
    bool first = true;
    // 2500 frames with maxBlock 1024 run as 1024 at 0, 1024 at 1024 and 452 at 2048.
    for (int32 offset = 0; offset < frames; offset += maxBlock)
    {
        runSubBlock(outputs, offset, std::min(maxBlock, frames - offset), frames, first, hostContext);
        first = false;
    }
    pendingEvents.clear();
    // Counts every frame processed while active; it feeds continuous time.
    continuousFrames += frames;
}

void WrappedPlugin::runSubBlock(float** outputs, int32 offset, int32 frames, int32 callFrames, bool first,
                                const ProcessContext* hostContext)
{
    // The call's events that fall into this sub-block; offsets outside the call land on its
    // first or last frame.
    blockEvents.clear();
    for (int32 i = 0; i < pendingEvents.getEventCount(); ++i)
    {
        Event event = pendingEvents.at(i);
        // With a 256-frame call, an offset of 300 becomes 255 and -4 becomes 0, before it is made
        // relative to the sub-block.
        const int32 at = std::clamp(event.sampleOffset, 0, callFrames - 1);
        if (at < offset || at >= offset + frames)
            continue;
        event.sampleOffset = at - offset;
        blockEvents.addEvent(event);
    }
    inputChanges.clear();
    if (first)
        collectParameterChanges(frames);
    outputChanges.clear();
    processorEvents.clear();

    for (const OutputBus& bus : outputBuses)
    {
        for (int32 c = 0; c < bus.channels; ++c)
        {
            const int32 flat = bus.firstChannel + c;
            float* channel = outputs ? outputs[flat] : nullptr;
            // Channels the host leaves null all share scratch, so what is written there is
            // dropped.
            outputPointers[static_cast<size_t>(flat)] = channel ? channel + offset : scratch.data();
        }
    }

    ProcessContext* processContext = nullptr;
    if (hostContext)
    {
        // The host's context is copied for each sub-block and moved forward by the sub-block's
        // offset.
        blockContext = *hostContext;
        advance(blockContext, offset);
        blockContext.continousTimeSamples = continuousFrames + offset;
        blockContext.state |= ProcessContext::kContTimeValid;
        processContext = &blockContext;
    }

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(inputBuffers.size());
    data.numOutputs = static_cast<int32>(outputBuffers.size());
    data.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
    data.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &blockEvents;
    data.outputEvents = &processorEvents;
    data.processContext = processContext;
    // The processor's result is not checked.
    processorPart->process(data);

    for (int32 i = 0; i < processorEvents.getEventCount(); ++i)
    {
        Event event = processorEvents.at(i);
        // Output event offsets are clamped to the sub-block and moved back to positions within the
        // whole call.
        event.sampleOffset = std::clamp(event.sampleOffset, 0, frames - 1) + offset;
        sentEvents.addEvent(event);
    }
    takeOutputParameterChanges();
}

//--- state --------------------------------------------------------------------------------

bool WrappedPlugin::getState(std::vector<uint8>& bytes) const
{
    bytes.clear();
    if (!componentPart)
        return false;
    MemoryStream stream;
    if (componentPart->getState(&stream) != kResultOk)
        return false;
    int64 size = 0;
    // Seeking to the end yields the size; an empty state returns false with bytes left empty.
    if (stream.seek(0, IBStream::kIBSeekEnd, &size) != kResultOk || size <= 0)
        return false;
    const auto* data = reinterpret_cast<const uint8*>(stream.getData());
    bytes.assign(data, data + size);
    return true;
}

bool WrappedPlugin::setState(const void* data, int64 size)
{
    // MemoryStream::write takes an int32 size, so larger blocks are refused.
    if (!componentPart || !data || size <= 0 || size > std::numeric_limits<int32>::max())
        return false;
    MemoryStream stream;
    int32 written = 0;
    if (stream.write(const_cast<void*>(data), static_cast<int32>(size), &written) != kResultOk || written != size)
        return false;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    if (componentPart->setState(&stream) != kResultOk)
        return false;
    // The restored state replaces every value the host set before it.
    for (size_t i = 0; i < infos.size(); ++i)
    {
        pendingForProcessor[i].store(false, std::memory_order_release);
        firstForProcessor[i].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_release);
        pendingForController[i].store(false, std::memory_order_release);
    }
    if (controllerPart)
    {
        // The same stream is rewound so the controller reads the state the processor just took.
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        controllerPart->setComponentState(&stream);
        // What the processor reports after a restore reaches the controller now, not at the
        // host's next idle, so the host reads the restored values at once.
        runLoop()->fireTimersNow();
        // Values are re-read from the controller; without one, they keep what they held before the
        // restore.
        for (size_t i = 0; i < infos.size(); ++i)
        {
            controllerValues[i] = controllerPart->getParamNormalized(infos[i].id);
            values[i].store(controllerValues[i], std::memory_order_relaxed);
        }
    }
    return true;
}

//--- main thread --------------------------------------------------------------------------

void WrappedPlugin::idle()
{
    // The reference keeps this object alive through the pump and sync, even if a callback drops
    // the last other reference.
    IPtr<WrappedPlugin> keepAlive(this);
    // The run loop is pumped before the sync, so controller changes made by timers are picked up
    // in the same idle call.
    runLoop()->pump();
    syncController();
}

IPlugView* WrappedPlugin::createView() const
{
    // Asks for the view type "editor"; null when there is no controller.
    return controllerPart ? controllerPart->createView(ViewType::kEditor) : nullptr;
}

}  // namespace Vst
}  // namespace Steinberg
