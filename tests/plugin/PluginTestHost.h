#pragma once

// Shared by the plug-in's tests: the real Skinthunder bundle loaded through the headless
// host with a settings folder of its own, a spy on the processor's connection that records
// every message the processor sends (and passes it on to the real controller), and small
// helpers for messages, blocks and state.

#include "plugin/vst3/Vst3Messages.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/ProcessQueues.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::plugintest {

// Skinthunder.vst3 of this build.
extern const char* const kBundlePath;

// One message the processor sent, as far as the protocol's names describe it.
struct RecordedMessage {
    enum class Kind { Binary, Int, Float, Unknown };
    std::string id;
    std::string command;
    Kind kind = Kind::Unknown;
    std::vector<uint8_t> bytes;
    int64_t intValue = 0;
    double floatValue = 0.0;
};

// Records what a processor sends to its peer, in order, and forwards it to `forward` (the
// real controller) when one is set. Host-owned: reference counts never delete it.
class MessageSpy final : public Steinberg::Vst::IConnectionPoint {
public:
    std::vector<RecordedMessage> messages;
    Steinberg::Vst::IConnectionPoint* forward = nullptr;

    void clear() { messages.clear(); }
    size_t count(const std::string& command) const;
    // The last message with this command; null when none came.
    const RecordedMessage* last(const std::string& command) const;
    std::vector<const RecordedMessage*> all(const std::string& command) const;
    // The commands in the order they came.
    std::vector<std::string> commands() const;

    //--- IConnectionPoint
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint*) override {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    //--- FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The bundle, one instance of the processor and its controller, and the spy between the
// processor and the controller.
class PluginHost {
public:
    // `beforeLoad` runs once the settings folder exists and before the bundle is loaded
    // (to put files where the engine's constructor looks).
    explicit PluginHost(const std::function<void(const test::ScopedDataHome&)>& beforeLoad = {});
    ~PluginHost();

    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool ok() const { return instance != nullptr; }
    bool prepare(double sampleRate = 44100.0, int32_t maxBlock = 256);

    // Sends one command to the processor as the editor does, answering its result.
    Steinberg::tresult sendBinary(const char* command, const void* bytes, size_t size);
    template <class T>
    Steinberg::tresult sendRecord(const char* command, const T& record) {
        return sendBinary(command, &record, sizeof record);
    }
    Steinberg::tresult sendText(const char* command, const StripTextRecord& record);
    Steinberg::tresult sendInt(const char* command, int64_t value);
    Steinberg::tresult sendFloat(const char* command, double value);
    // A message of its own making (several commands in one).
    Steinberg::tresult send(Steinberg::Vst::IMessage* message);
    Steinberg::IPtr<Steinberg::Vst::IMessage> newMessage(const char* id) { return context.createMessage(id); }

    // Timer ticks of the processor (10 ms of the host's run loop each).
    void tick(int count = 1);
    // One block through the host; false when the host refused it.
    bool process(int32_t frames);
    float peakOfBus(int32_t bus, int32_t frames) const;

    // The processor's state through the host, and the parameter values inside it.
    std::vector<char> state();
    static double parameterInState(const std::vector<char>& state, int32_t id);

    Steinberg::Vst::IConnectionPoint* processorConnection() const;
    Steinberg::Vst::IConnectionPoint* controllerConnection() const;

    test::ScopedDataHome dataHome;
    MessageSpy spy;
    vst3host::HostContext context;
    std::unique_ptr<vst3host::Module> module;
    std::unique_ptr<vst3host::PluginInstance> instance;
    std::string error;
};

// A block handed to the processor directly, outside the host's checks: 16 buses of
// `channels` channels with room for `capacity` frames, parameter changes, events and a
// process context of its own.
struct DirectBlock {
    DirectBlock(int32_t capacity, int32_t busCount = 16, int32_t channels = 2);

    // Every sample of every bus := value (to see what the processor leaves behind).
    void fill(float value);
    // Runs one block of `frames` (numSamples as given, even when negative or too long).
    Steinberg::tresult run(Steinberg::Vst::IAudioProcessor* processor, int32_t frames, bool withContext = true);
    float* channel(int32_t bus, int32_t c) { return pointers[bus][c]; }
    // True when the first `frames` samples of every channel of the bus are 0.
    bool busIsZero(int32_t bus, int32_t frames) const;

    int32_t capacity;
    std::vector<std::vector<float>> storage;
    std::vector<std::vector<float*>> pointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> buses;
    vst3host::ParameterChanges changes;
    vst3host::EventList events;
    Steinberg::Vst::ProcessContext context{};
    int32_t symbolicSampleSize = Steinberg::Vst::kSample32;
};

// The note events of "MidiNote" messages in order.
std::vector<NoteEvent> noteEventsOf(const MessageSpy& spy);

// The engine's state chunk read field by field, as its layout is written down (version,
// parameter values, each strip's audio, the texts, the random flags, the note table, and from
// version 8 on each strip's step pattern).
struct StateView {
    struct Audio {
        int32_t frames = 0;
        int32_t channels = 0;
        int32_t rate = 0;
        std::vector<float> firstChannel;
    };
    int64_t version = 0;
    std::vector<double> parameters;
    Audio audio[16];
    std::string presetName;
    std::string paths[16];
    std::string folders[16];
    int32_t random[16] = {};
    std::string names[16];
    std::string colors[16];
    std::string leftColor;
    int32_t noteTable[128] = {};
    struct Pattern {
        int32_t stepCount = 0;
        uint8_t steps[128] = {};
    };
    bool hasPatterns = false;
    Pattern patterns[16];
};

// False when the bytes are not a whole chunk.
bool parseState(const std::vector<uint8_t>& bytes, StateView& out);
// The fields that differ, named "path 5", "audio 5", "folder 5", "name 5", "color 5",
// "random 5", "note 60", "pattern 5", "parameter 257", "preset name", "left colour".
std::vector<std::string> stateChanges(const StateView& before, const StateView& after);

}  // namespace skinthunder::plugintest
