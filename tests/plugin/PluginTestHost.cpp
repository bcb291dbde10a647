/*
 * Test fixtures that run the real plug-in bundle in process. PluginHost loads the bundle, creates
 * the audio module class, and rewires the processor's connection so a MessageSpy records each
 * message it sends, decoded by carrier, before forwarding it to the controller. Tests send
 * messages to the processor, pump timers with tick, and run audio either through the instance or
 * through DirectBlock, which owns its own buses, parameter changes and events and calls process
 * directly. parseState reads a component state blob field by field into a StateView, and
 * stateChanges lists which fields differ between two views. The host's destructor releases the
 * instance before the module and then checks that nothing on the host side is still referenced or
 * timed.
 */
#include "tests/plugin/PluginTestHost.h"

#include "tools/vst3host/FUnknownHelpers.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skinthunder::plugintest {

using namespace Steinberg;

// A build-time macro; it must expand to the bundle path that PluginHost loads.
const char* const kBundlePath = SKINTHUNDER_PLUGIN_BUNDLE;

namespace {

// Every command the processor sends, by carrier.
const char* const kBinaryCommands[] = {
    command::kMidiNote,      command::kAudioData,           command::kScopeData,
    command::kSetSampleData, command::kUpdateSampleDisplay, command::kSetSampleInfoData,
    command::kUpdateDisplay, command::kSyncParam,           command::kMasterVuMeter,
    command::kSetMidiAssign, command::kCopyComponentChunk, command::kSetStepPatterns,
};
// The editor's press of a momentary parameter too, for spies between the controller and the processor.
const char* const kIntCommands[] = {command::kHostPlaying, command::kSendCurrentPresetIndex, command::kPressMomentary};
// Order matters in all three lists: recordFirstOf stops at the first name the message carries, so
// a message holding two known commands is recorded under the earlier one.
const char* const kFloatCommands[] = {command::kStopSeqPlayBar, command::kUpdateSeqPlayBar, command::kPlayHead};

// Reads the first command of `commands` that the message carries into `value` and names it,
// with `kind`, in the record; false when it carries none of them.
template <size_t N, typename Value>
bool recordFirstOf(Vst::IMessage* message, const char* const (&commands)[N],
                   bool (*read)(Vst::IMessage*, const char*, Value&), Value& value, RecordedMessage::Kind kind,
                   RecordedMessage& record) {
    for (const char* name : commands) {
        if (read(message, name, value)) {
            // Only a successful read sets command and kind; when nothing matches, both keep the
            // record's defaults.
            record.command = name;
            record.kind = kind;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- MessageSpy ----------------------------------------------------------------------

tresult PLUGIN_API MessageSpy::notify(Vst::IMessage* message) {
    // A null message is rejected before anything is recorded, and it is not forwarded.
    if (!message)
        return kInvalidArgument;
    RecordedMessage record;
    // A null id is stored as empty, which matches none of the carriers below, so the message is
    // still recorded but has no command.
    record.id = message->getMessageID() ? message->getMessageID() : "";
    if (record.id == carrier::kBinary) {
        BinaryPayload payload;
        // Bytes are copied only when a known command is found and its payload is non-empty;
        // otherwise record.bytes stays empty.
        if (recordFirstOf(message, kBinaryCommands, readBinary, payload, RecordedMessage::Kind::Binary, record) &&
            payload.size > 0)
            record.bytes.assign(payload.data, payload.data + payload.size);
    } else if (record.id == carrier::kInt) {
        recordFirstOf(message, kIntCommands, readInt, record.intValue, RecordedMessage::Kind::Int, record);
    } else if (record.id == carrier::kFloat) {
        recordFirstOf(message, kFloatCommands, readFloat, record.floatValue, RecordedMessage::Kind::Float, record);
    }
    // Every non-null message is kept whatever its carrier, so commands() also lists unrecognised
    // messages, with empty names.
    messages.push_back(std::move(record));
    // Without a forward target, the spy keeps the message to itself and still reports success.
    return forward ? forward->notify(message) : kResultOk;
}

tresult PLUGIN_API MessageSpy::queryInterface(const TUID iid, void** obj) {
    return vst3host::queryOneInterface<Vst::IConnectionPoint>(this, iid, obj);
}

size_t MessageSpy::count(const std::string& command) const {
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [&](const RecordedMessage& m) { return m.command == command; }));
}

// Searches from the newest end, so the most recent match is returned. The pointer stays valid only
// until messages grows again.
const RecordedMessage* MessageSpy::last(const std::string& command) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->command == command)
            return &*it;
    return nullptr;
}

// Returns matches oldest first. As with last(), the pointers go stale once another message is
// recorded.
std::vector<const RecordedMessage*> MessageSpy::all(const std::string& command) const {
    std::vector<const RecordedMessage*> found;
    for (const RecordedMessage& m : messages)
        if (m.command == command)
            found.push_back(&m);
    return found;
}

std::vector<std::string> MessageSpy::commands() const {
    std::vector<std::string> names;
    for (const RecordedMessage& m : messages)
        names.push_back(m.command);
    return names;
}

// ---- PluginHost ----------------------------------------------------------------------

PluginHost::PluginHost(const std::function<void(const test::ScopedDataHome&)>& beforeLoad) {
    // Runs before the module is loaded, so a test can change the data home before any plug-in code
    // runs.
    if (beforeLoad)
        beforeLoad(dataHome);
    // Each early return below leaves error set for the test to print.
    module = vst3host::Module::load(kBundlePath, error, context.unknown());
    if (!module)
        return;
    const vst3host::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
    if (!audio) {
        error = "no audio module class";
        return;
    }
    instance = vst3host::PluginInstance::create(*module, context, audio->cid.data(), error);
    if (!instance)
        return;
    // The processor now talks to the spy, which passes everything on to the controller.
    Vst::IConnectionPoint* processor = processorConnection();
    Vst::IConnectionPoint* controller = controllerConnection();
    if (!processor || !controller) {
        error = "no connection points";
        // The instance is dropped, so a host lacking connection points looks the same as one whose
        // creation failed.
        instance.reset();
        return;
    }
    // The direct link is cut before the spy is connected, so each processor message reaches the
    // controller once, through spy.forward.
    processor->disconnect(controller);
    processor->connect(&spy);
    spy.forward = controller;
}

PluginHost::~PluginHost() {
    // The instance goes before the module that holds its code. After that, every host-side count
    // must be back to zero.
    instance.reset();
    module.reset();
    // Nothing of the plug-in may keep hold of the host's objects once it is gone.
    EXPECT_EQ(context.referenceCount(), 0u);
    EXPECT_EQ(context.runLoop().timerCount(), 0u);
    EXPECT_EQ(context.runLoop().referenceCount(), 0u);
}

Vst::IConnectionPoint* PluginHost::processorConnection() const {
    if (!instance)
        return nullptr;
    // FUnknownPtr queries the interface and releases its own reference when it goes out of scope.
    // The returned raw pointer therefore stays valid only while the instance keeps the object
    // alive.
    FUnknownPtr<Vst::IConnectionPoint> point(instance->component());
    return point.get();
}

Vst::IConnectionPoint* PluginHost::controllerConnection() const {
    if (!instance)
        return nullptr;
    FUnknownPtr<Vst::IConnectionPoint> point(instance->controller());
    return point.get();
}

bool PluginHost::prepare(double sampleRate, int32_t maxBlock) {
    vst3host::ProcessConfig config;
    config.sampleRate = sampleRate;
    config.maxBlockSize = maxBlock;
    // Returns false without touching error when there is no instance.
    return instance && instance->prepare(config, error);
}

tresult PluginHost::sendBinary(const char* command, const void* bytes, size_t size) {
    // The size is narrowed to 32 bits for the message.
    return sendBinaryMessage(processorConnection(), context.unknown(), command, bytes, static_cast<uint32_t>(size));
}

tresult PluginHost::sendText(const char* command, const StripTextRecord& record) {
    const std::vector<uint8_t> bytes = record.encode();
    return sendBinary(command, bytes.data(), bytes.size());
}

tresult PluginHost::sendInt(const char* command, int64_t value) {
    return sendIntMessage(processorConnection(), context.unknown(), command, value);
}

tresult PluginHost::sendFloat(const char* command, double value) {
    return sendFloatMessage(processorConnection(), context.unknown(), command, value);
}

tresult PluginHost::send(Vst::IMessage* message) {
    Vst::IConnectionPoint* processor = processorConnection();
    // Returns kResultFalse when there is no processor connection point, as after a failed load.
    return processor ? processor->notify(message) : kResultFalse;
}

void PluginHost::tick(int count) {
    // Each count adds 10.0 to a single pumpTimers call, so tick(5) passes 50.0.
    context.runLoop().pumpTimers(10.0 * count);
}

bool PluginHost::process(int32_t frames) {
    // Requires a created instance, which is dereferenced unchecked.
    return instance->process(frames) == kResultOk;
}

float PluginHost::peakOfBus(int32_t bus, int32_t frames) const {
    // Returns the largest absolute sample over the first frames samples of every channel of the
    // bus; silence gives 0. frames must not exceed the bus buffer.
    float peak = 0.0f;
    for (int32_t c = 0; c < instance->outputBus(bus).numChannels; ++c) {
        const float* samples = instance->outputChannel(bus, c);
        for (int32_t k = 0; k < frames; ++k)
            peak = std::max(peak, std::fabs(samples[k]));
    }
    return peak;
}

std::vector<char> PluginHost::state() {
    std::vector<char> bytes;
    // A failed read becomes a test failure, and whatever bytes were read are still returned.
    EXPECT_TRUE(instance->getComponentState(bytes));
    return bytes;
}

double PluginHost::parameterInState(const std::vector<char>& state, int32_t id) {
    // int64 version, int64 count, then the values as float64.
    const size_t offset = 16 + 8 * static_cast<size_t>(id);
    // NaN marks an id beyond the end of the state. Check it with std::isnan, since NaN compares
    // equal to nothing.
    double value = std::nan("");
    if (state.size() >= offset + 8)
        std::memcpy(&value, state.data() + offset, 8);
    return value;
}

// Each bus has one contiguous block of channels * capacity floats, and channel c starts at c *
// capacity. With 2 channels of 512 frames, the second channel starts at offset 512.
DirectBlock::DirectBlock(int32_t capacityFrames, int32_t busCount, int32_t channels) : capacity(capacityFrames) {
    storage.assign(static_cast<size_t>(busCount), std::vector<float>(static_cast<size_t>(channels * capacity), 0.0f));
    // None of these vectors may be resized later: buses hold pointers[bus].data(), and pointers
    // hold addresses inside storage.
    pointers.resize(static_cast<size_t>(busCount));
    buses.resize(static_cast<size_t>(busCount));
    for (int32_t bus = 0; bus < busCount; ++bus) {
        for (int32_t c = 0; c < channels; ++c)
            pointers[bus].push_back(storage[bus].data() + static_cast<size_t>(c * capacity));
        buses[bus].numChannels = channels;
        buses[bus].silenceFlags = 0;
        buses[bus].channelBuffers32 = pointers[bus].data();
    }
    // A fixed context of 120 BPM in 4/4 at 44100 Hz, with tempo, musical position and time
    // signature marked valid.
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid |
                    Vst::ProcessContext::kTimeSigValid;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    context.sampleRate = 44100.0;
}

void DirectBlock::fill(float value) {
    for (auto& bus : storage)
        std::fill(bus.begin(), bus.end(), value);
}

tresult DirectBlock::run(Vst::IAudioProcessor* processor, int32_t frames, bool withContext) {
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = symbolicSampleSize;
    data.numSamples = frames;
    data.numInputs = 0;
    data.inputs = nullptr;
    data.numOutputs = static_cast<int32>(buses.size());
    data.outputs = buses.empty() ? nullptr : buses.data();
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    // Passing false hands the processor a null context, to test it without timing information.
    data.processContext = withContext ? &context : nullptr;
    const tresult result = processor->process(data);
    // Changes and events are cleared after each call, so each queued change is delivered in
    // exactly one block.
    changes.clear();
    events.clear();
    return result;
}

// Only the first frames samples of each channel are checked.
bool DirectBlock::busIsZero(int32_t bus, int32_t frames) const {
    for (const float* channel : pointers[bus])
        for (int32_t k = 0; k < frames; ++k)
            if (channel[k] != 0.0f)
                return false;
    return true;
}

// Each note payload is read as an array of NoteEvent. The byte count is divided by the structure
// size, so a trailing partial event is dropped. memcpy avoids relying on the alignment of the byte
// buffer.
std::vector<NoteEvent> noteEventsOf(const MessageSpy& spy) {
    std::vector<NoteEvent> events;
    for (const RecordedMessage* message : spy.all(command::kMidiNote)) {
        const size_t count = message->bytes.size() / sizeof(NoteEvent);
        for (size_t k = 0; k < count; ++k) {
            NoteEvent event{};
            std::memcpy(&event, message->bytes.data() + k * sizeof(NoteEvent), sizeof event);
            events.push_back(event);
        }
    }
    return events;
}

namespace {

// Little-endian reads that never pass the end of the bytes.
class ChunkCursor {
public:
    // Holds a reference, so the vector must outlive the cursor.
    explicit ChunkCursor(const std::vector<uint8_t>& data) : bytes(data) {}

    template <class T>
    bool get(T& value) {
        // Subtracting at from the size cannot wrap, because at never passes the size, so the check
        // cannot overflow the way at + sizeof(T) could.
        if (bytes.size() - at < sizeof(T))
            return false;
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }

    bool text(std::string& value) {
        int32_t length = 0;
        // A negative length, or one longer than what is left, is refused before any byte is
        // copied.
        if (!get(length) || length < 0 || bytes.size() - at < static_cast<size_t>(length))
            return false;
        value.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<size_t>(length));
        at += static_cast<size_t>(length);
        return true;
    }

    bool skip(size_t count) {
        if (bytes.size() - at < count)
            return false;
        at += count;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

}  // namespace

// Reads, in order: version, a parameter count, that many doubles, then per slot the audio, preset
// name, paths, folders, random flags, names, colours, left colour and note table. Step patterns
// are read only for version 8 and later. Any short read returns false and leaves out partly
// filled.
bool parseState(const std::vector<uint8_t>& bytes, StateView& out) {
    ChunkCursor in(bytes);
    int64_t count = 0;
    // The count is capped at 1184, the number of ids 0..1183, so a corrupt count cannot make the
    // assign below allocate a huge vector.
    if (!in.get(out.version) || !in.get(count) || count < 0 || count > 1184)
        return false;
    out.parameters.assign(static_cast<size_t>(count), 0.0);
    for (double& value : out.parameters)
        if (!in.get(value))
            return false;
    for (StateView::Audio& audio : out.audio) {
        if (!in.get(audio.frames) || audio.frames < 0)
            return false;
        // An empty slot stores only its frame count, with no channel count and no rate.
        if (audio.frames == 0)
            continue;
        if (!in.get(audio.channels) || !in.get(audio.rate) || audio.channels < 1 || audio.channels > 2)
            return false;
        // Only the first channel is kept; for stereo, the second channel's floats are skipped so
        // the cursor lands on the next field.
        audio.firstChannel.resize(static_cast<size_t>(audio.frames));
        for (float& value : audio.firstChannel)
            if (!in.get(value))
                return false;
        if (audio.channels == 2 && !in.skip(sizeof(float) * static_cast<size_t>(audio.frames)))
            return false;
    }
    if (!in.text(out.presetName))
        return false;
    for (std::string& path : out.paths)
        if (!in.text(path))
            return false;
    for (std::string& folder : out.folders)
        if (!in.text(folder))
            return false;
    for (int32_t& flag : out.random)
        if (!in.get(flag))
            return false;
    for (std::string& name : out.names)
        if (!in.text(name))
            return false;
    for (std::string& colour : out.colors)
        if (!in.text(colour))
            return false;
    if (!in.text(out.leftColor))
        return false;
    for (int32_t& entry : out.noteTable)
        if (!in.get(entry))
            return false;
    // Below version 8 the pattern fields are not read and keep whatever out already held.
    out.hasPatterns = out.version >= 8;
    if (out.hasPatterns)
        for (StateView::Pattern& pattern : out.patterns)
            if (!in.get(pattern.stepCount) || !in.get(pattern.steps))
                return false;
    // Bytes left after the last field are not checked; true only means every field was read.
    return true;
}

// Returns one label per differing field, in a fixed order: parameters, then per slot the audio,
// path, folder, random, name and colour, then preset name, left colour, notes and patterns.
std::vector<std::string> stateChanges(const StateView& before, const StateView& after) {
    std::vector<std::string> changes;
    const auto note = [&](bool changed, const std::string& what) {
        if (changed)
            changes.push_back(what);
    };
    const size_t parameters = std::max(before.parameters.size(), after.parameters.size());
    for (size_t id = 0; id < parameters; ++id) {
        // A parameter present in only one view counts as changed, and short-circuiting keeps
        // indexing to ids both views have. With 1184 values before and 1000 after, ids 1000..1183
        // are all reported.
        const bool inBoth = id < before.parameters.size() && id < after.parameters.size();
        note(!inBoth || before.parameters[id] != after.parameters[id], "parameter " + std::to_string(id));
    }
    for (int s = 0; s < 16; ++s) {
        const StateView::Audio& a = before.audio[s];
        const StateView::Audio& b = after.audio[s];
        note(a.frames != b.frames || a.channels != b.channels || a.rate != b.rate || a.firstChannel != b.firstChannel,
             "audio " + std::to_string(s));
        note(before.paths[s] != after.paths[s], "path " + std::to_string(s));
        note(before.folders[s] != after.folders[s], "folder " + std::to_string(s));
        note(before.random[s] != after.random[s], "random " + std::to_string(s));
        note(before.names[s] != after.names[s], "name " + std::to_string(s));
        note(before.colors[s] != after.colors[s], "color " + std::to_string(s));
    }
    note(before.presetName != after.presetName, "preset name");
    note(before.leftColor != after.leftColor, "left colour");
    for (int n = 0; n < 128; ++n)
        note(before.noteTable[n] != after.noteTable[n], "note " + std::to_string(n));
    for (int s = 0; s < 16; ++s) {
        const StateView::Pattern& a = before.patterns[s];
        const StateView::Pattern& b = after.patterns[s];
        // Steps are compared bytewise over the whole array with memcmp.
        note(a.stepCount != b.stepCount || std::memcmp(a.steps, b.steps, sizeof a.steps) != 0,
             "pattern " + std::to_string(s));
    }
    return changes;
}

}  // namespace skinthunder::plugintest
