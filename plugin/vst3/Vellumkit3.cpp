#include "plugin/vst3/Vellumkit3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "engine/EngineLimits.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/vst3/PluginIds.h"
#include "plugin/vst3/Vst3Messages.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace skinthunder {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Every field of the process context the engine copies.
constexpr uint32 kAllContextRequirements =
    IProcessContextRequirements::kNeedSystemTime | IProcessContextRequirements::kNeedContinousTimeSamples |
    IProcessContextRequirements::kNeedProjectTimeMusic | IProcessContextRequirements::kNeedBarPositionMusic |
    IProcessContextRequirements::kNeedCycleMusic | IProcessContextRequirements::kNeedSamplesToNextClock |
    IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTimeSignature |
    IProcessContextRequirements::kNeedChord | IProcessContextRequirements::kNeedFrameRate |
    IProcessContextRequirements::kNeedTransportState;
static_assert(kAllContextRequirements == 0x7FF, "all eleven requirement flags");

// The channels of each event bus.
constexpr int32 kMidiChannels = 16;

// The most a block takes from the host's lists: one queue per parameter id, and more note
// events than any block of music holds. A list that claims more is not read further.
constexpr int32 kMaxParameterQueues = param::kCount;
constexpr int32 kMaxEventsPerBlock = 1 << 14;

// Runs an entry point's body; whatever it throws becomes the entry point's failure answer.
template <typename Body>
tresult guarded(tresult failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Only ids that have a parameter can come from a host.
bool isPublishedParameter(ParamID id) {
    return id < static_cast<ParamID>(param::kCount) && !ParameterTable::isParameterHole(static_cast<int>(id));
}

// A MIDI velocity 0..127 from a VST3 velocity 0..1 (truncated; anything else clamped).
int32_t midiVelocity(float velocity) {
    if (!(velocity > 0.0f))
        return 0;
    return static_cast<int32_t>(std::min(velocity, 1.0f) * 127.0f);
}

uint64 silenceMask(int32 channels) {
    if (channels <= 0)
        return 0;
    return channels >= 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
}

bool isMonoOrStereo(SpeakerArrangement arrangement) {
    return arrangement == SpeakerArr::kMono || arrangement == SpeakerArr::kStereo;
}

}  // namespace

// ---- life cycle ----------------------------------------------------------------------

Vellumkit3::Vellumkit3()
    : peer(*this),
      core(std::make_unique<PluginCore>(peer, CommandHandler::Dialect::Messages, TimerReports::Options{})) {
    setControllerClass(kControllerUID);
    // Ticks start once the host offers its run loop (factory context, initialize or an
    // editor frame).
    timer = Timer::create(this, kTimerIntervalMs);
}

Vellumkit3::~Vellumkit3() {
    // The timer goes first, so no tick can reach a half-destroyed processor.
    if (timer) {
        timer->stop();
        timer->release();
        timer = nullptr;
    }
}

FUnknown* Vellumkit3::createInstance(void* /*context*/) {
    try {
        return static_cast<IAudioProcessor*>(new Vellumkit3);
    } catch (...) {
        // Nothing may escape into the host: no object is the factory's failure answer.
        return nullptr;
    }
}

tresult PLUGIN_API Vellumkit3::initialize(FUnknown* context) {
    return guarded(kInternalError, [&]() -> tresult {
        const tresult result = AudioEffect::initialize(context);
        if (result != kResultOk)
            return result;
        for (int32_t bus = 0; bus < kOutputBusCount; ++bus) {
            const std::string number = std::to_string(bus + 1);
            const std::u16string name = u"Out " + std::u16string(number.begin(), number.end());
            addAudioOutput(reinterpret_cast<const TChar*>(name.c_str()), SpeakerArr::kStereo, kMain,
                           BusInfo::kDefaultActive);
        }
        addEventInput(reinterpret_cast<const TChar*>(u"MIDI In"), kMidiChannels, kMain, BusInfo::kDefaultActive);
        addEventOutput(reinterpret_cast<const TChar*>(u"MIDI Out Skinthunder"), kMidiChannels, kMain,
                       BusInfo::kDefaultActive);
        return kResultOk;
    });
}

tresult PLUGIN_API Vellumkit3::setActive(TBool state) {
    return guarded(kInternalError, [&]() -> tresult {
        if (state) {
            engine().prepare(processSetup.sampleRate, processSetup.maxSamplesPerBlock);
            engine().setProcessing(true);
        } else {
            engine().setProcessing(false);
        }
        return AudioEffect::setActive(state);
    });
}

tresult PLUGIN_API Vellumkit3::setProcessing(TBool state) {
    engine().setProcessing(state != 0);
    return kResultOk;
}

tresult PLUGIN_API Vellumkit3::setupProcessing(ProcessSetup& setup) {
    // A rate or block size no engine can be prepared for is refused outright: rates from
    // 8 kHz to 768 kHz, blocks of 1 to 65536 samples.
    if (!(setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate) || setup.maxSamplesPerBlock <= 0 ||
        setup.maxSamplesPerBlock > kMaxBlockSize)
        return kResultFalse;
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult PLUGIN_API Vellumkit3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vellumkit3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                  int32 numOuts) {
    if (numIns != 0 || numOuts != kOutputBusCount || !outputs)
        return kResultFalse;
    for (int32 bus = 0; bus < numOuts; ++bus)
        if (!isMonoOrStereo(outputs[bus]))
            return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

uint32 PLUGIN_API Vellumkit3::getProcessContextRequirements() {
    return kAllContextRequirements;
}

// ---- state ---------------------------------------------------------------------------

tresult PLUGIN_API Vellumkit3::getState(IBStream* stream) {
    if (!stream)
        return kResultFalse;
    return guarded(kResultFalse, [&] { return writeState(*stream); });
}

tresult Vellumkit3::writeState(IBStream& stream) {
    const std::vector<uint8_t> chunk = engine().getStateChunk();
    if (chunk.empty() || chunk.size() > static_cast<size_t>(std::numeric_limits<int32>::max()))
        return kResultFalse;
    int32 written = 0;
    const tresult result = stream.write(const_cast<uint8_t*>(chunk.data()), static_cast<int32>(chunk.size()), &written);
    if (result != kResultOk)
        return result;
    return written == static_cast<int32>(chunk.size()) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vellumkit3::setState(IBStream* stream) {
    if (!stream)
        return kResultFalse;
    return guarded(kResultFalse, [&] { return readState(*stream); });
}

tresult Vellumkit3::readState(IBStream& stream) {
    // The whole stream from its first byte is the chunk, wherever the host left it. A
    // stream longer than any valid state is refused before anything is read.
    int64 size = 0;
    if (stream.seek(0, IBStream::kIBSeekEnd, &size) != kResultOk || size <= 0 || size > kMaxStateChunkSize)
        return kResultFalse;
    int64 start = -1;
    if (stream.seek(0, IBStream::kIBSeekSet, &start) != kResultOk || start != 0)
        return kResultFalse;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int64 total = 0;
    while (total < size) {
        int32 read = 0;
        const tresult result = stream.read(bytes.data() + total, static_cast<int32>(size - total), &read);
        if (result != kResultOk || read <= 0 || read > size - total)
            return kResultFalse;
        total += read;
    }
    return engine().setStateChunk(bytes.data(), static_cast<int32_t>(size)) ? kResultOk : kResultFalse;
}

// ---- the audio block -----------------------------------------------------------------

TransportState Vellumkit3::hostTransport(const ProcessContext& context) const {
    TransportState host;
    host.playing = (context.state & ProcessContext::kPlaying) != 0;
    host.cycleActive = (context.state & ProcessContext::kCycleActive) != 0;
    host.projectTimeMusicValid = (context.state & ProcessContext::kProjectTimeMusicValid) != 0;
    host.barPositionValid = (context.state & ProcessContext::kBarPositionValid) != 0;
    // A tempo outside the musical range is no tempo: the engine then uses 120.
    host.tempoValid =
        (context.state & ProcessContext::kTempoValid) != 0 && context.tempo >= kMinTempo && context.tempo <= kMaxTempo;
    host.tempo = host.tempoValid ? context.tempo : 120.0;
    if ((context.state & ProcessContext::kTimeSigValid) != 0 && context.timeSigNumerator > 0 &&
        context.timeSigDenominator > 0) {
        host.timeSigNumerator = context.timeSigNumerator;
        host.timeSigDenominator = context.timeSigDenominator;
    }
    host.projectTimeSamples = context.projectTimeSamples;
    host.continousTimeSamples = context.continousTimeSamples;
    host.systemTime = context.systemTime;
    host.barPositionMusic = host.barPositionValid ? context.barPositionMusic : 0.0;
    host.projectTimeMusic = host.projectTimeMusicValid ? context.projectTimeMusic : 0.0;
    host.hostSampleRate =
        context.sampleRate > 0.0 && std::isfinite(context.sampleRate) ? context.sampleRate : processSetup.sampleRate;
    host.cycleStartMusic = context.cycleStartMusic;
    host.cycleEndMusic = context.cycleEndMusic;
    return host;
}

void Vellumkit3::applyParameterChanges(IParameterChanges* changes) {
    if (!changes)
        return;
    const int32 queues = std::min(changes->getParameterCount(), kMaxParameterQueues);
    for (int32 index = 0; index < queues; ++index) {
        IParamValueQueue* queue = changes->getParameterData(index);
        if (!queue)
            break;  // the list holds no more than it can give
        const ParamID id = queue->getParameterId();
        const int32 points = queue->getPointCount();
        if (points <= 0 || !isPublishedParameter(id))
            continue;
        // Only the block's last value counts, but a parameter that acts on its press also
        // learns whether any value of the block pressed it.
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value))
            continue;
        const auto parameter = static_cast<int32_t>(id);
        bool pressed = false;
        if (MomentaryPresses::isMomentaryParameter(parameter)) {
            ParamValue point = 0.0;
            for (int32 p = 0; p < points && !pressed; ++p)
                pressed = queue->getPoint(p, offset, point) == kResultOk && MomentaryPresses::isPress(point);
        }
        core->applyHostValue(parameter, std::clamp(value, 0.0, 1.0), pressed);
    }
}

void Vellumkit3::applyNoteEvents(IEventList* events, int32_t count) {
    if (!events)
        return;
    const int32_t lastFrame = std::max(0, count - 1);
    const int32 total = std::min(events->getEventCount(), kMaxEventsPerBlock);
    for (int32 index = 0; index < total; ++index) {
        Event event{};
        if (events->getEvent(index, event) != kResultOk)
            break;  // the list holds no more than it can give
        const int32_t offset = std::clamp(event.sampleOffset, 0, lastFrame);
        if (event.type == Event::kNoteOnEvent) {
            if (isNote(event.noteOn.pitch))
                engine().noteOn(event.noteOn.pitch, midiVelocity(event.noteOn.velocity), offset, 0);
        } else if (event.type == Event::kNoteOffEvent) {
            if (isNote(event.noteOff.pitch))
                engine().noteOff(event.noteOff.pitch, midiVelocity(event.noteOff.velocity), offset, 0);
        }
    }
}

void Vellumkit3::renderOutputs(ProcessData& data, int32_t count) {
    const bool samples32 = data.symbolicSampleSize == kSample32;
    for (int32 bus = 0; bus < data.numOutputs; ++bus) {
        AudioBusBuffers& buffers = data.outputs[bus];
        const int32 channels = buffers.numChannels;
        buffers.silenceFlags = 0;
        if (channels <= 0)
            continue;
        if (!samples32) {
            // Never processed in 64 bits: the host at least gets silence, not stale memory.
            if (buffers.channelBuffers64 && count > 0)
                for (int32 c = 0; c < channels; ++c)
                    if (buffers.channelBuffers64[c])
                        std::fill(buffers.channelBuffers64[c], buffers.channelBuffers64[c] + count, 0.0);
            buffers.silenceFlags = silenceMask(channels);
            continue;
        }
        if (!buffers.channelBuffers32 || !buffers.channelBuffers32[0])
            continue;
        engine().setOutputChannels(channels);
        // The engine knows whether anything reached the bus; its zeros are never scanned.
        const bool sounds = engine().renderBlock(buffers.channelBuffers32, count, bus);
        // Channels the engine does not render (beyond stereo) are silence.
        for (int32 c = 2; c < channels && count > 0; ++c)
            if (float* channel = buffers.channelBuffers32[c])
                std::fill(channel, channel + count, 0.0f);
        buffers.silenceFlags = sounds ? 0 : silenceMask(channels);
    }
}

tresult PLUGIN_API Vellumkit3::process(ProcessData& data) {
    const int32_t count = std::max<int32>(0, data.numSamples);
    if (data.processContext) {
        const TransportState host = hostTransport(*data.processContext);
        core->beginBlock(&host, count);
    } else {
        core->beginBlock(nullptr, count);
    }
    applyParameterChanges(data.inputParameterChanges);
    applyNoteEvents(data.inputEvents, count);
    core->takePresses(count);

    if (data.numOutputs <= 0 || !data.outputs)
        return kResultOk;
    renderOutputs(data, count);
    core->endBlock(count);
    return kResultOk;
}

// ---- main thread: the timer and the editor's commands ---------------------------------

void Vellumkit3::onTimer(Timer* /*timer*/) {
    // The host's run loop calls this: nothing may escape into it. A tick that fails is
    // followed by the next one.
    guarded(kResultFalse, [&]() -> tresult {
        core->reports().tick();
        return kResultOk;
    });
}

tresult PLUGIN_API Vellumkit3::notify(IMessage* message) {
    if (!message)
        return kInvalidArgument;
    return guarded(kInternalError, [&]() -> tresult {
        const Vst3IncomingMessage incoming(message);
        CommandHandler::Answer answer = CommandHandler::Answer::Unhandled;
        if (isCarrier(message, carrier::kBinary))
            answer = core->commands().handleBinary(incoming);
        else if (isCarrier(message, carrier::kInt))
            answer = core->commands().handleInt(incoming);
        switch (answer) {
            case CommandHandler::Answer::Ok:
                return kResultOk;
            case CommandHandler::Answer::Refused:
                return kResultFalse;
            case CommandHandler::Answer::Unhandled:
                break;
        }
        // What the base handler answers: a peer's text message is traced, the rest refused.
        return receiveTextMessage(message, [this](const char* text) { return receiveText(text); });
    });
}

}  // namespace skinthunder
