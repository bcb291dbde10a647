/*
 * Implements the processor side of the plugin in three stages: bus and format setup, the audio
 * block, and the message traffic with the controller. Each `process` call runs in a fixed order:
 * `beginBlock`, copy the transport, `followTransport`, parameter changes, note events, pending pad
 * commands, rendering, then `endBlock`. Editor commands arrive through `notify` and are split by
 * carrier into `handleBinary` (first matching name wins) and `handleInt` (every matching name
 * acts). The timer tick runs the engine's main-thread tasks and then sends the reports its flags
 * ask for, plus scope, meter and play-head data on every tick. The two threads share only the
 * atomics `pendingPlayStrip`, `pendingStopStrip`, `hostPlaying` and `hostBeats`, and the engine's
 * `flags`.
 */
#include "plugin/Vellumkit3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "plugin/PluginIds.h"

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
// The eleven flags are distinct single bits 0 through 10, so their union must be exactly the low
// eleven bits; any other SDK flag values would stop the build here.
static_assert(kAllContextRequirements == 0x7FF, "all eleven requirement flags");

// Ids inside 0..1183 that no parameter has: no host can send them.
bool isPublishedParameter(ParamID id) {
    // Ids at or past `param::kCount` are refused before the gap checks, so an id equal to `kCount`
    // is already false here.
    if (id >= static_cast<ParamID>(param::kCount))
        return false;
    // The ranges below are inclusive at both ends, so 995, 1010, 1171 and 1177 are all refused.
    if (id == 183 || id == 186 || id == 187 || id == 189)
        return false;
    if (id >= 995 && id <= 1010)
        return false;
    if (id >= 1171 && id <= 1177)
        return false;
    return true;
}

// A MIDI velocity 0..127 from a VST3 velocity 0..1 (truncated; anything else clamped).
int32_t midiVelocity(float velocity) {
    // The negated comparison sends NaN to 0 as well as zero and negatives. For example, 0.5 gives
    // 63.5, truncated to 63, and 1.5 is clamped to 1.0, giving 127.
    if (!(velocity > 0.0f))
        return 0;
    return static_cast<int32_t>(std::min(velocity, 1.0f) * 127.0f);
}

// One bit per channel: 2 channels give 0b11 = 3. From 64 channels on, every bit is set, because
// shifting a 64-bit 1 by 64 is undefined.
uint64 silenceMask(int32 channels) {
    if (channels <= 0)
        return 0;
    return channels >= 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
}

// An empty range (`count` 0) counts as all zero.
bool allZero(const float* samples, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (samples[k] != 0.0f)
            return false;
    return true;
}

// Any layout other than these two is refused in `setBusArrangements`.
bool isMonoOrStereo(SpeakerArrangement arrangement) {
    return arrangement == SpeakerArr::kMono || arrangement == SpeakerArr::kStereo;
}

}  // namespace

// ---- life cycle ----------------------------------------------------------------------

Vellumkit3::Vellumkit3()
    : scopeRecord(std::make_unique<ScopeDataRecord>()),
      audioData(std::make_unique<std::array<int8_t, payload::kScopeSamples>>()),
      peakRequest(std::make_unique<SampleDisplayBlock>()) {
    // Ties this component to the controller class id, so the host can create the matching edit
    // controller.
    setControllerClass(kControllerUID);
    synth = std::make_unique<SkinthunderSynth>();
    // Ticks start once the host offers its run loop (factory context, initialize or an
    // editor frame).
    timer = Timer::create(this, kTimerIntervalMs);
}

// Any `timer` left null by `Timer::create` is skipped; the engine is reset only after the timer is
// gone.
Vellumkit3::~Vellumkit3() {
    // The timer goes first, so no tick can reach a half-destroyed processor.
    if (timer) {
        timer->stop();
        timer->release();
        timer = nullptr;
    }
    synth.reset();
}

FUnknown* Vellumkit3::createInstance(void* /*context*/) {
    try {
        // Casting to one interface first picks a single base path through the multiply inherited
        // object, so the conversion to `FUnknown*` is unambiguous.
        return static_cast<IAudioProcessor*>(new Vellumkit3);
    } catch (...) {
        // Nothing may escape into the host: no object is the factory's failure answer.
        return nullptr;
    }
}

tresult PLUGIN_API Vellumkit3::initialize(FUnknown* context) {
    // When the base initialize fails, no bus is added.
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    for (int32_t bus = 0; bus < kOutputBusCount; ++bus) {
        // The digits are ASCII, so each `char` widens directly to a `char16_t`. For bus 9, "10"
        // becomes "Out 10".
        const std::string number = std::to_string(bus + 1);
        const std::u16string name = u"Out " + std::u16string(number.begin(), number.end());
        addAudioOutput(reinterpret_cast<const TChar*>(name.c_str()), SpeakerArr::kStereo, kMain,
                       BusInfo::kDefaultActive);
    }
    // Both event buses carry 16 channels.
    addEventInput(reinterpret_cast<const TChar*>(u"MIDI In"), 16, kMain, BusInfo::kDefaultActive);
    addEventOutput(reinterpret_cast<const TChar*>(u"MIDI Out Skinthunder"), 16, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

tresult PLUGIN_API Vellumkit3::setActive(TBool state) {
    if (state) {
        // Uses the rate and block size that `setupProcessing` stored, so the host must call that
        // before activating.
        synth->prepare(processSetup.sampleRate, processSetup.maxSamplesPerBlock);
        synth->setProcessing(true);
    } else {
        synth->setProcessing(false);
    }
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API Vellumkit3::setProcessing(TBool state) {
    // Only the engine's flag changes; the call always reports success.
    synth->setProcessing(state != 0);
    return kResultOk;
}

tresult PLUGIN_API Vellumkit3::setupProcessing(ProcessSetup& setup) {
    // A rate or block size no engine can be prepared for is refused outright.
    if (!(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock <= 0)
        return kResultFalse;
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    // Only 32-bit float processing is accepted, matching `canProcessSampleSize`.
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult PLUGIN_API Vellumkit3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vellumkit3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
    // No inputs and exactly `kOutputBusCount` outputs are allowed; after each bus passes the
    // mono-or-stereo check, the base class records the arrangements.
    if (numIns != 0 || numOuts != kOutputBusCount || !outputs)
        return kResultFalse;
    for (int32 bus = 0; bus < numOuts; ++bus)
        if (!isMonoOrStereo(outputs[bus]))
            return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

uint32 PLUGIN_API Vellumkit3::getProcessContextRequirements() {
    // Asking for every field lets the host fill everything that `copyTransport` reads.
    return kAllContextRequirements;
}

// ---- state ---------------------------------------------------------------------------

tresult PLUGIN_API Vellumkit3::getState(IBStream* stream) {
    if (!stream)
        return kResultFalse;
    // The stream holds only the engine chunk, with no header of its own. An empty chunk is
    // refused, and so is one too long for the `int32` length that `write` takes.
    const std::vector<uint8_t> chunk = synth->getStateChunk();
    if (chunk.empty() || chunk.size() > static_cast<size_t>(std::numeric_limits<int32>::max()))
        return kResultFalse;
    int32 written = 0;
    const tresult result =
        stream->write(const_cast<uint8_t*>(chunk.data()), static_cast<int32>(chunk.size()), &written);
    if (result != kResultOk)
        return result;
    // A short write counts as failure even when the call itself succeeded.
    return written == static_cast<int32>(chunk.size()) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vellumkit3::setState(IBStream* stream) {
    if (!stream)
        return kResultFalse;
    // The whole stream from its first byte is the chunk, wherever the host left it.
    int64 size = 0;
    // Seeking to the end gives the size. It must be positive and fit the `int32` length that
    // `setStateChunk` takes.
    if (stream->seek(0, IBStream::kIBSeekEnd, &size) != kResultOk || size <= 0 ||
        size > std::numeric_limits<int32>::max())
        return kResultFalse;
    int64 start = -1;
    // The stream must rewind to offset 0; a stream that cannot rewind is refused.
    if (stream->seek(0, IBStream::kIBSeekSet, &start) != kResultOk || start != 0)
        return kResultFalse;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int64 total = 0;
    // `read` may return fewer bytes than asked, so it loops. A successful read of zero bytes means
    // the stream ended early and fails the load rather than looping forever.
    while (total < size) {
        int32 read = 0;
        const tresult result =
            stream->read(bytes.data() + total, static_cast<int32>(size - total), &read);
        if (result != kResultOk || read <= 0)
            return kResultFalse;
        total += read;
    }
    return synth->setStateChunk(bytes.data(), static_cast<int32_t>(size)) ? kResultOk : kResultFalse;
}

// ---- the audio block -----------------------------------------------------------------

void Vellumkit3::copyTransport(const ProcessContext& context) {
    // Each block builds a fresh `TransportState`; a field not assigned below keeps its default,
    // for example the time signature when the host marks it invalid.
    TransportState host;
    host.playing = (context.state & ProcessContext::kPlaying) != 0;
    host.cycleActive = (context.state & ProcessContext::kCycleActive) != 0;
    host.projectTimeMusicValid = (context.state & ProcessContext::kProjectTimeMusicValid) != 0;
    host.barPositionValid = (context.state & ProcessContext::kBarPositionValid) != 0;
    // A tempo that is not a positive number is no tempo: the engine then uses 120.
    host.tempoValid = (context.state & ProcessContext::kTempoValid) != 0 && context.tempo > 0.0 &&
                      std::isfinite(context.tempo);
    host.tempo = host.tempoValid ? context.tempo : 120.0;
    // Both parts must be positive, so a 0/4 signature from the host leaves the default in place.
    if ((context.state & ProcessContext::kTimeSigValid) != 0 && context.timeSigNumerator > 0 &&
        context.timeSigDenominator > 0) {
        host.timeSigNumerator = context.timeSigNumerator;
        host.timeSigDenominator = context.timeSigDenominator;
    }
    host.projectTimeSamples = context.projectTimeSamples;
    host.continousTimeSamples = context.continousTimeSamples;
    host.systemTime = context.systemTime;
    // Musical positions the host does not mark valid become 0.0 rather than whatever the context
    // held.
    host.barPositionMusic = host.barPositionValid ? context.barPositionMusic : 0.0;
    host.projectTimeMusic = host.projectTimeMusicValid ? context.projectTimeMusic : 0.0;
    // Falls back to the setup rate when the context's rate is zero, negative or not finite.
    host.hostSampleRate = context.sampleRate > 0.0 && std::isfinite(context.sampleRate) ? context.sampleRate
                                                                                        : processSetup.sampleRate;
    // The cycle bounds are copied whether or not `cycleActive` is set.
    host.cycleStartMusic = context.cycleStartMusic;
    host.cycleEndMusic = context.cycleEndMusic;
    synth->setTransport(host);
}

void Vellumkit3::applyParameterChanges(IParameterChanges* changes) {
    if (!changes)
        return;
    // The host sends one queue per changed parameter.
    const int32 queues = changes->getParameterCount();
    for (int32 index = 0; index < queues; ++index) {
        IParamValueQueue* queue = changes->getParameterData(index);
        if (!queue)
            continue;
        const ParamID id = queue->getParameterId();
        const int32 points = queue->getPointCount();
        if (points <= 0 || !isPublishedParameter(id))
            continue;
        // Only the block's last value counts.
        int32 offset = 0;
        ParamValue value = 0.0;
        // The point's sample offset is read but not passed on, so the value takes effect before
        // any of the block is rendered. For example, points 0.2 then 0.8 apply 0.8; a NaN last
        // point drops the whole queue.
        if (queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value))
            continue;
        synth->applyParameter(static_cast<int32_t>(id), std::clamp(value, 0.0, 1.0));
    }
}

void Vellumkit3::applyNoteEvents(IEventList* events, int32_t count) {
    if (!events)
        return;
    // Offsets are clamped into the block. With `count` 64, an offset of 70 becomes 63 and -5
    // becomes 0; an empty block puts every event at 0.
    const int32_t lastFrame = std::max(0, count - 1);
    const int32 total = events->getEventCount();
    for (int32 index = 0; index < total; ++index) {
        Event event{};
        if (events->getEvent(index, event) != kResultOk)
            continue;
        const int32_t offset = std::clamp(event.sampleOffset, 0, lastFrame);
        // Only note-on and note-off events act. Other event types, and pitches that fail `isNote`,
        // are skipped.
        if (event.type == Event::kNoteOnEvent) {
            if (isNote(event.noteOn.pitch))
                synth->noteOn(event.noteOn.pitch, midiVelocity(event.noteOn.velocity), offset, 0);
        } else if (event.type == Event::kNoteOffEvent) {
            if (isNote(event.noteOff.pitch))
                synth->noteOff(event.noteOff.pitch, midiVelocity(event.noteOff.velocity), offset, 0);
        }
    }
}

void Vellumkit3::playPendingPads() {
    // The exchange takes the command and clears it in one step, so each stored strip plays at most
    // once. Play is handled before stop within the same block.
    const int32_t play = pendingPlayStrip.exchange(-1, std::memory_order_acq_rel);
    if (play != -1)
        synth->triggerPad(play);
    const int32_t stop = pendingStopStrip.exchange(-1, std::memory_order_acq_rel);
    if (stop != -1)
        synth->releasePad(stop);
}

void Vellumkit3::renderOutputs(ProcessData& data, int32_t count) {
    const bool samples32 = data.symbolicSampleSize == kSample32;
    for (int32 bus = 0; bus < data.numOutputs; ++bus) {
        AudioBusBuffers& buffers = data.outputs[bus];
        const int32 channels = buffers.numChannels;
        // Flags are reset per bus, so a bus skipped below reports no silence.
        buffers.silenceFlags = 0;
        if (channels <= 0)
            continue;
        // Since `setupProcessing` refuses 64-bit, this path only zeroes buffers and marks the
        // whole bus silent.
        if (!samples32) {
            // Never processed in 64 bits: the host at least gets silence, not stale memory.
            if (buffers.channelBuffers64 && count > 0)
                for (int32 c = 0; c < channels; ++c)
                    if (buffers.channelBuffers64[c])
                        std::fill(buffers.channelBuffers64[c], buffers.channelBuffers64[c] + count, 0.0);
            buffers.silenceFlags = silenceMask(channels);
            continue;
        }
        // A bus without a first 32-bit channel is left untouched.
        if (!buffers.channelBuffers32 || !buffers.channelBuffers32[0])
            continue;
        // The channel count is set before each render, because buses may differ between mono and
        // stereo.
        synth->setOutputChannels(channels);
        synth->renderBlock(buffers.channelBuffers32, count, bus);
        // Channels the engine does not render (beyond stereo) are silence.
        bool silent = true;
        for (int32 c = 0; c < channels; ++c) {
            float* channel = buffers.channelBuffers32[c];
            if (!channel)
                continue;
            if (c >= 2 && count > 0)
                std::fill(channel, channel + count, 0.0f);
            // Null channels are skipped. For example, a stereo bus rendered all zero ends with
            // `silent` true and a mask of 3.
            if (silent && !allZero(channel, count))
                silent = false;
        }
        buffers.silenceFlags = silent ? silenceMask(channels) : 0;
    }
}

tresult PLUGIN_API Vellumkit3::process(ProcessData& data) {
    // A negative sample count from the host is treated as an empty block.
    const int32_t count = std::max<int32>(0, data.numSamples);
    synth->beginBlock();

    if (data.processContext)
        copyTransport(*data.processContext);
    // The sequencers follow the transport (start, stop, tempo, their patterns); the play
    // state they follow is what the timer reports.
    synth->followTransport(count);
    const TransportState& transport = synth->transport();
    // The play state is taken only from a non-empty block with a non-negative musical position;
    // the beat position is stored every block.
    if (count > 0 && transport.projectTimeMusic >= 0.0)
        hostPlaying.store(transport.playing, std::memory_order_relaxed);
    hostBeats.store(transport.projectTimeMusic, std::memory_order_relaxed);

    // Parameters and notes are applied before the pad commands and before rendering, so all three
    // affect this block's audio.
    applyParameterChanges(data.inputParameterChanges);
    applyNoteEvents(data.inputEvents, count);
    playPendingPads();

    // Without output buffers the block ends here, skipping `renderOutputs` and `endBlock`.
    if (data.numOutputs <= 0 || !data.outputs)
        return kResultOk;
    renderOutputs(data, count);
    synth->endBlock(count);
    return kResultOk;
}

// ---- messages: sending ---------------------------------------------------------------

tresult Vellumkit3::sendBinary(const char* command, const void* bytes, uint32_t size) {
    // Each sender passes the current peer and `hostContext` to a shared message helper.
    return sendBinaryMessage(getPeer(), hostContext, command, bytes, size);
}

tresult Vellumkit3::sendInt(const char* command, int64_t value) {
    return sendIntMessage(getPeer(), hostContext, command, value);
}

tresult Vellumkit3::sendFloat(const char* command, double value) {
    return sendFloatMessage(getPeer(), hostContext, command, value);
}

void Vellumkit3::sendSampleData() {
    // Refreshes the engine's sample info before its display block is sent.
    synth->fillSampleInfo();
    sendBinary(command::kSetSampleData, &synth->sampleDisplayBlock(), payload::kSampleDisplayBlockSize);
}

void Vellumkit3::sendSampleInfoData() {
    synth->fillSampleInfo();
    const std::string bytes = synth->sampleInfo().encode();
    sendBinary(command::kSetSampleInfoData, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void Vellumkit3::sendUpdateDisplay() {
    synth->fillDisplayRecord();
    sendBinary(command::kUpdateDisplay, &synth->displayRecord(), payload::kDisplayRecordSize);
}

void Vellumkit3::sendNoteEvents() {
    // The ring keeps its entries when there is nobody to tell or no message to tell it in.
    if (!getPeer())
        return;
    IPtr<IMessage> message = createMessage(hostContext, carrier::kBinary);
    if (!message || !message->getAttributes())
        return;
    // The array holds the ring's full capacity, so one take can drain every entry.
    NoteEvent events[NoteEventRing::kCapacity];
    const int32_t count = synth->takeNoteEvents(events);
    if (count <= 0)
        return;
    // The payload is a packed array of `count` `NoteEvent` records.
    message->getAttributes()->setBinary(command::kMidiNote, events,
                                        static_cast<uint32>(count) * static_cast<uint32>(sizeof(NoteEvent)));
    getPeer()->notify(message);
}

void Vellumkit3::sendAudioData() {
    const int32_t count = synth->readScopeRing(-1, audioData->data());
    // A negative count from the ring is sent as an empty payload.
    sendBinary(command::kAudioData, audioData->data(), static_cast<uint32_t>(std::max(0, count)));
}

void Vellumkit3::sendScopeData() {
    ScopeDataRecord& record = *scopeRecord;
    // Sends one message per strip, reusing the single preallocated record.
    for (int32_t strip = 0; strip < SkinthunderSynth::kStripCount; ++strip) {
        record.strip = strip;
        // The count is clamped to 0..`kMaxAudioData`. Samples past it are zeroed, so data from the
        // previous strip does not stay in the record; with a count of 100, samples from 100 to the
        // end are cleared.
        const int32_t count = std::clamp(synth->readScopeRing(strip, record.samples), 0,
                                         static_cast<int32_t>(payload::kMaxAudioData));
        std::fill(record.samples + count, record.samples + payload::kScopeSamples, int8_t(0));
        record.count = count;
        sendBinary(command::kScopeData, &record, sizeof record);
    }
}

void Vellumkit3::sendMasterMeter() {
    // Left and right peaks are sent as two floats.
    float peaks[2] = {0.0f, 0.0f};
    synth->takeMasterPeaks(peaks);
    const MasterMeterRecord record{peaks[0], peaks[1]};
    sendBinary(command::kMasterVuMeter, &record, sizeof record);
}

void Vellumkit3::sendPlayHead() {
    const int32_t strip = synth->selectedStrip();
    // Without a position for the selected strip, nothing is sent.
    const std::optional<double> position = synth->playHeadFraction(strip);
    if (!position)
        return;
    const float pos = static_cast<float>(synth->parameter(param::kSamplePos + strip));
    const float zoom = static_cast<float>(synth->parameter(param::kSampleZoom + strip));
    // Maps the fraction into the zoomed view: with position 0.5, `pos` 0.25 and `zoom` 0.5, the
    // play head is sent as 0.5. A zoom of zero is skipped so there is no division by zero.
    if (zoom != 0.0f)
        sendFloat(command::kPlayHead, (*position - pos) / zoom);
}

void Vellumkit3::onTimer(Timer* /*timer*/) {
    // Work the audio thread asked for: a random kit, dropped-note reports, a pad preview.
    synth->runMainThreadTasks();

    // Each flag is cleared before its message is built, so a raise during the tick is kept
    // for the next one.
    TimerFlags& flags = synth->flags;
    if (flags.noteEventsPending.exchange(false))
        sendNoteEvents();
    if (flags.displayDirty.exchange(false)) {
        sendSampleInfoData();
        sendUpdateDisplay();
    }
    // A dirty sample view sends the info first, then refreshes it and sends the display block
    // under `kUpdateSampleDisplay`.
    if (flags.sampleViewDirty.exchange(false)) {
        sendSampleInfoData();
        synth->fillSampleInfo();
        sendBinary(command::kUpdateSampleDisplay, &synth->sampleDisplayBlock(), payload::kSampleDisplayBlockSize);
    }
    if (flags.sequencerStopped.exchange(false))
        sendFloat(command::kStopSeqPlayBar, 0.0);
    if (flags.transportChanged.exchange(false))
        sendInt(command::kHostPlaying, hostPlaying.load(std::memory_order_relaxed) ? 1 : 0);
    // After a restore, the controller gets a full snapshot of every parameter value in one
    // message.
    if (flags.paramsRestored.exchange(false)) {
        for (int32_t id = 0; id < param::kCount; ++id)
            parameterArray[static_cast<size_t>(id)] = synth->parameter(id);
        sendBinary(command::kSyncParam, parameterArray.data(), payload::kParameterArraySize);
    }
    // The scope, meter and play-head reports go out on every tick, whatever the flags say.
    sendAudioData();
    sendScopeData();
    sendMasterMeter();
    sendPlayHead();
    // The sequencer play bar is moved only while the host is playing.
    if (hostPlaying.load(std::memory_order_relaxed))
        sendFloat(command::kUpdateSeqPlayBar, hostBeats.load(std::memory_order_relaxed));
}

// ---- messages: the editor's commands ---------------------------------------------------

bool Vellumkit3::handlePeakRequest(const BinaryPayload& payload, bool atFrame) {
    SampleDisplayBlock& request = *peakRequest;
    // The request is read into the preallocated block and only at its exact size.
    if (!payload.readExact(request))
        return false;
    // The strip must be valid and the column count within 1..`kMaxColumns`.
    if (!isStrip(request.strip) || request.columns < 1 || request.columns > SampleDisplayBlock::kMaxColumns)
        return false;
    // Frame-based requests also need a finite, non-negative step and a non-negative first frame.
    if (atFrame && (!std::isfinite(request.step) || request.step < 0.0 || request.firstFrame < 0))
        return false;
    const bool computed = atFrame ? synth->computePeaksAt(request) : synth->computePeaks(request);
    // Results are sent back only when the peaks were computed.
    if (computed)
        sendSampleData();
    return computed;
}

tresult Vellumkit3::handleBinary(IMessage* message) {
    BinaryPayload payload;
    // `has` tries to read the named attribute into `payload`; the first name that matches decides
    // the reply, except where noted below.
    const auto has = [&](const char* name) { return readBinary(message, name, payload); };
    StripTextRecord record;
    const auto stripText = [&] { return StripTextRecord::decode(payload.data, payload.size, record); };

    if (has(command::kNeedUpdateDisplay)) {
        synth->flags.displayDirty = true;
        synth->flags.sampleViewDirty = true;
        return kResultOk;
    }
    if (has(command::kImportCustomWav)) {
        if (!stripText() || !isStrip(record.strip))
            return kResultFalse;
        return synth->loadSampleIntoStrip(record.text, record.strip, record.flag != 0) ? kResultOk : kResultFalse;
    }
    if (has(command::kSelectFolder)) {
        if (!stripText() || !isStrip(record.strip))
            return kResultFalse;
        synth->setStripFolder(record.text, record.strip);
        return kResultOk;
    }
    if (has(command::kChangeStripName)) {
        if (!stripText() || !isStrip(record.strip))
            return kResultFalse;
        return synth->setStripName(record.text, record.strip) ? kResultOk : kResultFalse;
    }
    if (has(command::kChangeStripColor)) {
        if (!stripText() || !isStrip(record.strip))
            return kResultFalse;
        synth->storeStripColor(record.strip, record.text);
        return kResultOk;
    }
    if (has(command::kChangeLeftColor)) {
        if (!stripText())
            return kResultFalse;
        synth->storeLeftColor(record.text);
        return kResultOk;
    }
    // The peak requests and the random flag act only on their exact sizes; otherwise the
    // later names are tested.
    if (has(command::kProcessPeak) && handlePeakRequest(payload, false))
        return kResultOk;
    if (has(command::kProcessPeak2) && handlePeakRequest(payload, true))
        return kResultOk;
    // A payload of the wrong size falls through to the later names; an invalid strip in a
    // well-formed flag is ignored but still answered with success.
    if (has(command::kSetIsRandom)) {
        RandomFlagRecord flag{};
        if (payload.readExact(flag)) {
            if (isStrip(flag.strip))
                synth->setStripRandom(flag.strip, flag.on != 0 ? 1 : 0);
            return kResultOk;
        }
    }
    if (has(command::kSamplePreview))
        return synth->previewFile(decodeText(payload.data, payload.size)) ? kResultOk : kResultFalse;
    if (has(command::kLoadPreset)) {
        // A preset payload must be non-empty and fit the `int32` length that `setStateChunk`
        // takes.
        if (payload.size == 0 || payload.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            return kResultFalse;
        return synth->setStateChunk(payload.data, static_cast<int32_t>(payload.size)) ? kResultOk : kResultFalse;
    }
    if (has(command::kSetPresetNameFromPath))
        return synth->setPresetNameFromPath(decodeText(payload.data, payload.size)) ? kResultOk : kResultFalse;
    if (has(command::kChangePresetName)) {
        // The name is decoded from at most `kPresetNameSize` bytes, and the display is refreshed
        // at once.
        synth->setPresetName(decodeText(payload.data, std::min<size_t>(payload.size, payload::kPresetNameSize)));
        sendUpdateDisplay();
        return kResultFalse;
    }
    if (has(command::kAssignNote)) {
        NoteAssignment assignment{};
        // A strip of -1 is accepted alongside valid strips; the note table change also marks the
        // display dirty.
        if (payload.readExact(assignment) && isNote(assignment.note) &&
            (assignment.strip == -1 || isStrip(assignment.strip))) {
            synth->assignNote(assignment.note, assignment.strip);
            synth->flags.displayDirty = true;
        }
        return kResultFalse;
    }
    if (has(command::kUpdateNotes)) {
        StepPattern pattern{};
        // The step count must lie within 1..`kMaxSteps`.
        if (!payload.readExact(pattern) || !isStrip(pattern.strip) || pattern.stepCount < 1 ||
            pattern.stepCount > PatternPlayer::kMaxSteps)
            return kResultFalse;
        synth->setStepPattern(pattern);
        return kResultOk;
    }
    // Names not handled here go to the base class.
    return AudioEffect::notify(message);
}

tresult Vellumkit3::handleInt(IMessage* message) {
    int64_t value = 0;
    // Unlike the binary handler, every name is tested in turn, and `value` holds whichever read
    // succeeded last.
    const auto has = [&](const char* name) { return readInt(message, name, value); };

    // Strips are stored without a check here and taken by the next block's `playPendingPads`.
    if (has(command::kPlaySound))
        pendingPlayStrip.store(lowInt32(value), std::memory_order_release);
    if (has(command::kStopSound))
        pendingStopStrip.store(lowInt32(value), std::memory_order_release);
    // Learning starts only for a valid strip.
    if (has(command::kWaitForMidi) && isStrip(lowInt32(value)))
        synth->startMidiLearn(lowInt32(value));
    if (has(command::kStopWaitForMidi))
        synth->stopMidiLearn();
    if (has(command::kGetMidiAssign)) {
        // Sends the whole note table and clears `noteTableRestored` afterwards.
        int32_t table[SkinthunderSynth::kNoteCount];
        synth->copyNoteTable(table);
        sendBinary(command::kSetMidiAssign, table, payload::kNoteTableSize);
        synth->flags.noteTableRestored = false;
    }
    if (has(command::kRemoveSample))
        return synth->removeSample(lowInt32(value)) ? kResultOk : kResultFalse;
    if (has(command::kRandomAll))
        synth->randomizeAll();
    if (has(command::kRandomSample))
        synth->randomizeStrip(lowInt32(value), true);
    if (has(command::kPreviousSample))
        synth->previousSample(lowInt32(value));
    if (has(command::kNextSample))
        synth->nextSample(lowInt32(value));
    if (has(command::kUndoRandom))
        synth->undoRandom();
    if (has(command::kRedoRandom))
        synth->redoRandom();
    if (has(command::kAutoNameStrip))
        synth->autoNameStrips();
    // Every strip is renamed to its own number, counting from "1".
    if (has(command::kResetNameStrip))
        for (int32_t strip = 0; strip < SkinthunderSynth::kStripCount; ++strip)
            synth->setStripName(std::to_string(strip + 1), strip);
    if (has(command::kSaveCurrentPresetIndex))
        presetIndex = lowInt32(value);
    if (has(command::kGetCurrentPresetIndex))
        sendInt(command::kSendCurrentPresetIndex, presetIndex);
    if (has(command::kGetChunk)) {
        const std::vector<uint8_t> chunk = synth->getStateChunk();
        // The chunk is sent only if its size fits the `uint32` length of a binary message.
        if (chunk.size() <= std::numeric_limits<uint32_t>::max())
            sendBinary(command::kCopyComponentChunk, chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    return AudioEffect::notify(message);
}

tresult PLUGIN_API Vellumkit3::notify(IMessage* message) {
    // A null message is refused as an invalid argument; otherwise dispatch depends on the
    // message's carrier.
    if (!message)
        return kInvalidArgument;
    if (isCarrier(message, carrier::kBinary))
        return handleBinary(message);
    if (isCarrier(message, carrier::kInt))
        return handleInt(message);
    return AudioEffect::notify(message);
}

}  // namespace skinthunder
