// The VST3-to-VST2 wrapper through a real module: a small VST3 plug-in of the tests, loaded by
// the headless VST2 host through its VST2 entry and reached only through the VST2 interface.

#include "tests/platform/vst3/wrapper/wrapplugin/WrapPluginIds.h"
#include "tests/support/AllocationCounter.h"
#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"
#include "tools/vst2host/Render.h"

#include "platform/vst3/wrapper/Vst2Wrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::wraptest {
namespace {

using namespace skinthunder::vst2host;

// VST2 outputs of the three stereo buses.
constexpr int kMainLeft = 0, kMainRight = 1, kAuxLeft = 2, kAuxRight = 3, kPositionLeft = 4, kPositionRight = 5;
// VST2 parameter indexes: the controller's order.
constexpr VstInt32 kGainIndex = 0, kTriggerIndex = 1, kTicksIndex = 2;

struct Wrapped {
    Wrapped() {
        module = Module::load(SKINTHUNDER_WRAP_PLUGIN, error);
        if (module)
            plugin = Plugin::create(*module, host, error);
        if (plugin)
            plugin->open();
    }
    bool ok() const { return plugin != nullptr; }
    // Idles the plug-in for `milliseconds` of real time, as a host's main thread does.
    void idleFor(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            plugin->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void start(double rate, VstInt32 blockSize) {
        host.audioThread = std::this_thread::get_id();
        plugin->prepare(rate, blockSize);
        plugin->resume();
    }

    Host host;
    std::string error;
    std::unique_ptr<Module> module;
    std::unique_ptr<Plugin> plugin;
};

TEST(Vst2WrapperTest, TheEffectDescribesTheWrappedPlugin) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    const AEffect& e = *plugin.effect();
    EXPECT_EQ(e.uniqueID, kVst2UniqueId);
    EXPECT_EQ(e.numParams, 3);
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, 6) << "three stereo buses";
    EXPECT_EQ(e.numPrograms, 1);
    EXPECT_EQ(e.flags, 0x1 | 0x10 | 0x20 | 0x100) << "editor, replacing, chunks, synth";
    EXPECT_EQ(e.version, 2340) << "2.3.4";
    EXPECT_EQ(e.initialDelay, 64) << "the processor's latency";
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 2340);
    EXPECT_EQ(plugin.textOf(effGetEffectName), kProcessorName);
    EXPECT_EQ(plugin.textOf(effGetProductString), kProcessorName);
    EXPECT_EQ(plugin.textOf(effGetVendorString), kVendor);
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin.dispatch(effGetTailSize), 1) << "no tail";
    EXPECT_EQ(plugin.dispatch(effGetNumMidiInputChannels), 16);
    EXPECT_EQ(plugin.dispatch(effGetNumMidiOutputChannels), 16);
    EXPECT_EQ(plugin.textOf(effGetProgramName), "Default");

    // Parameters in the controller's order, whatever their ids.
    const struct {
        VstInt32 index;
        const char* name;
        const char* label;
        float value;
        VstIntPtr automatable;
    } parameters[] = {{kGainIndex, "Gain", "dB", 0.5f, 1},
                      {kTriggerIndex, "Trigger", "", 0.0f, 0},
                      {kTicksIndex, "Ticks", "", 0.0f, 1}};
    for (const auto& p : parameters) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(plugin.textOf(effGetParamName, p.index), p.name);
        EXPECT_EQ(plugin.textOf(effGetParamLabel, p.index), p.label);
        EXPECT_EQ(plugin.getParameter(p.index), p.value);
        EXPECT_EQ(plugin.dispatch(effCanBeAutomated, p.index), p.automatable);
    }
    EXPECT_EQ(plugin.textOf(effGetParamDisplay, kGainIndex), "0.5000") << "the controller's own text";
    const GuardedText pastTheEnd = plugin.text(effGetParamName, 3, 32);
    EXPECT_EQ(pastTheEnd.text, "");
    EXPECT_TRUE(pastTheEnd.terminated);

    const struct {
        VstInt32 pin;
        const char* label;
        const char* shortLabel;
        VstInt32 flags;
    } pins[] = {{0, "Main L", "1L", 3}, {1, "Main R", "1R", 1}, {2, "Aux L", "2L", 3}, {5, "Position R", "3R", 1}};
    for (const auto& p : pins) {
        SCOPED_TRACE(p.pin);
        VstPinProperties properties{};
        ASSERT_EQ(plugin.dispatch(effGetOutputProperties, p.pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, p.label);
        EXPECT_STREQ(properties.shortLabel, p.shortLabel);
        EXPECT_EQ(properties.flags, p.flags);
        EXPECT_EQ(properties.arrangementType, kSpeakerArrStereo);
    }
    VstPinProperties properties{};
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, 6, 0, &properties), 0);
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, -1, 0, &properties), 0);
    EXPECT_EQ(plugin.dispatch(effGetInputProperties, 0, 0, &properties), 0);

    for (const char* yes :
         {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent"})
        EXPECT_EQ(plugin.canDo(yes), 1) << yes;
    EXPECT_EQ(plugin.canDo("bypass"), -1);
}

// The entry asks the host's version before anything else: a host that answers 0, or no host
// callback at all, gets no effect and the module's factory is never asked for.
std::atomic<int> factoryCalls{0};
Steinberg::IPluginFactory* PLUGIN_API countingFactory() {
    ++factoryCalls;
    return nullptr;
}
VstIntPtr versionZeroHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 0 : 1;
}
VstIntPtr versionHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(Vst2WrapperTest, AHostAnsweringVersionZeroGetsNothingAndTheFactoryIsNotAsked) {
    const Steinberg::TUID processor =
        INLINE_UID(kProcessorUid[0], kProcessorUid[1], kProcessorUid[2], kProcessorUid[3]);
    factoryCalls = 0;
    EXPECT_EQ(Steinberg::Vst::Vst2Wrapper::create(&versionZeroHost, &countingFactory, processor, 1), nullptr);
    EXPECT_EQ(Steinberg::Vst::Vst2Wrapper::create(nullptr, &countingFactory, processor, 1), nullptr);
    EXPECT_EQ(factoryCalls, 0);
    // With a host that answers, the factory is asked (and its absence gives no effect either).
    EXPECT_EQ(Steinberg::Vst::Vst2Wrapper::create(&versionHost, &countingFactory, processor, 1), nullptr);
    EXPECT_EQ(factoryCalls, 1);

    // The same through the module's exported entry.
    std::string error;
    auto module = Module::load(SKINTHUNDER_WRAP_PLUGIN, error);
    ASSERT_TRUE(module) << error;
    Host host;
    host.version = 0;
    EXPECT_EQ(Plugin::create(*module, host, error), nullptr);
    EXPECT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(module->entry()(nullptr), nullptr);
}

// Notes at their frames on the main bus, the transport on every block, parameters from the host
// at the next block, and the processor's events back to the host, through odd block sizes.
TEST(Vst2WrapperTest, NotesTransportAndParametersReachTheProcessorAtTheirFrames) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    RenderOptions options;
    options.sampleRate = 48000.0;
    options.frames = 2000;
    options.blockSizes = {17, 256, 1, 99};
    options.tempo = 90.0;
    options.playing = true;
    const std::vector<TimedMidi> notes{{300, {0x90, 60, 127}}, {700, {0x80, 60, 0}}, {1200, {0x90, 61, 64}}};
    RenderResult result;
    ASSERT_TRUE(render(plugin, notes, options, result, w.error)) << w.error;
    ASSERT_EQ(result.channels.size(), 6u);
    for (int k = 0; k < 2000; ++k) {
        const float expected = k < 300 ? 0.0f : k < 700 ? 1.0f : k < 1200 ? 0.0f : 64.0f / 127.0f;
        ASSERT_EQ(result.channels[kMainLeft][k], expected) << k;
        ASSERT_EQ(result.channels[kMainRight][k], expected) << k;
        ASSERT_EQ(result.channels[kAuxLeft][k], 0.5f) << k;
        ASSERT_EQ(result.channels[kAuxRight][k], 0.09f) << k;
        ASSERT_EQ(result.channels[kPositionLeft][k], static_cast<float>(k)) << k;
    }
    // Each block's first frame carries the host's quarter-note position (blocks start at 0, 17,
    // 273, 274, 373, ...).
    EXPECT_FLOAT_EQ(result.channels[kPositionRight][17], static_cast<float>(17 / 48000.0 * 90.0 / 60.0));
    EXPECT_FLOAT_EQ(result.channels[kPositionRight][273], static_cast<float>(273 / 48000.0 * 90.0 / 60.0));

    // The processor's echoes reached the host: an octave up, at the notes' frames in their blocks.
    const std::vector<SentMidi> sent = w.host.sentMidi();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes[0], 0x90);
    EXPECT_EQ(sent[0].bytes[1], 72);
    EXPECT_EQ(sent[0].bytes[2], 127);
    EXPECT_EQ(sent[0].deltaFrames, 300 - 274) << "in the block starting at 274";
    EXPECT_EQ(sent[1].bytes[1], 73);
    EXPECT_EQ(sent[1].bytes[2], 64);
}

TEST(Vst2WrapperTest, VelocitiesSurviveTheTripIntoTheProcessorUnchanged) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 128);
    for (int velocity = 1; velocity <= 127; ++velocity) {
        plugin.sendEvents({{0, {0x90, 60, static_cast<uint8_t>(velocity)}}});
        plugin.process(8);
        ASSERT_EQ(plugin.output(kMainLeft)[0], static_cast<float>(velocity) / 127.0f) << velocity;
    }
    // A note-on with velocity 0 ends the note.
    plugin.sendEvents({{3, {0x90, 60, 0}}});
    plugin.process(8);
    EXPECT_NE(plugin.output(kMainLeft)[2], 0.0f);
    EXPECT_EQ(plugin.output(kMainLeft)[3], 0.0f);
}

// A host block longer than the size announced at resume reaches the processor as sub-blocks of
// at most that size, the transport moved on for each and every event at its own frame.
TEST(Vst2WrapperTest, LongBlocksReachTheProcessorInPreparedSizes) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 1000);
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effSetBlockSize, 0, 64);
    plugin.resume();
    w.host.time.samplePos = 5000.0;
    w.host.time.ppqPos = 10.0;
    w.host.time.tempo = 120.0;
    plugin.sendEvents({{150, {0x90, 50, 127}}, {999, {0x80, 50, 0}}, {5000, {0x90, 51, 127}}});
    plugin.process(1000);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(plugin.output(kPositionLeft)[k], static_cast<float>(5000 + k)) << k;
        const float level = k < 150 ? 0.0f : k < 999 ? 1.0f : 1.0f;  // the late note-on lands on frame 999
        ASSERT_EQ(plugin.output(kMainLeft)[k], level) << k;
    }
    EXPECT_FLOAT_EQ(plugin.output(kPositionRight)[640], static_cast<float>(10.0 + 640 / 44100.0 * 2.0));
    const std::vector<uint8_t> chunk = plugin.getChunk();
    ASSERT_EQ(chunk.size(), static_cast<size_t>(kStateSize));
    int32_t largest = 0;
    std::memcpy(&largest, chunk.data() + 12, sizeof largest);
    EXPECT_EQ(largest, 64);
}

TEST(Vst2WrapperTest, OutputsAreSilenceBeforeResumeAndNullChannelsAreSkipped) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    plugin.prepare(44100.0, 64);
    for (int c = 0; c < 6; ++c)
        std::fill(plugin.outputForWriting(c), plugin.outputForWriting(c) + 64, 9.0f);
    plugin.process(64);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(plugin.output(c)[63], 0.0f) << c;

    plugin.resume();
    plugin.processWithNullChannels(64, {kMainLeft, kAuxRight, kPositionLeft});
    EXPECT_EQ(plugin.output(kAuxLeft)[10], 0.5f);
    EXPECT_EQ(plugin.output(kPositionRight)[10], 0.0f);
    w.host.giveTimeInfo = false;
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxRight)[0], -1.0f) << "no time info: no context";
}

TEST(Vst2WrapperTest, HostParameterChangesReachProcessorAndController) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    plugin.setParameter(kGainIndex, 0.75f);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 0.75f);
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[0], 0.75f);
    plugin.idle();
    EXPECT_EQ(plugin.textOf(effGetParamDisplay, kGainIndex), "0.7500");

    // Out-of-range values are clamped; values that are no numbers are ignored.
    plugin.setParameter(kGainIndex, 3.0f);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 1.0f);
    plugin.setParameter(kGainIndex, std::numeric_limits<float>::quiet_NaN());
    plugin.setParameter(-1, 0.2f);
    plugin.setParameter(3, 0.2f);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 1.0f);
    char text[] = "0.125";
    EXPECT_EQ(plugin.dispatch(effString2Parameter, kGainIndex, 0, text), 1);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 0.125f);
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[63], 0.125f) << "the last value set";
}

// Values a host sets and replaces before one block still reach the processor: the first one
// from the block's first frame, the last one from its second (a button pressed and released
// between two blocks is seen pressed). One value, or the same value again, is one point;
// a block of one frame has room for the last value only.
TEST(Vst2WrapperTest, AValueReplacedBeforeABlockStillReachesTheProcessor) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    const struct {
        const char* name;
        std::vector<float> values;
        VstInt32 frames;
        float firstFrame, laterFrames;
    } cases[] = {
        {"pressed and released", {1.0f, 0.0f}, 64, 1.0f, 0.0f},
        {"three values", {0.75f, 0.125f, 0.375f}, 64, 0.75f, 0.375f},
        {"one value", {0.625f}, 64, 0.625f, 0.625f},
        {"the same value twice", {0.25f, 0.25f}, 64, 0.25f, 0.25f},
        {"nothing set", {}, 64, 0.25f, 0.25f},
        {"a block of one frame", {0.875f, 0.5f}, 1, 0.5f, 0.5f},
        {"pressed and released again", {1.0f, 0.0f}, 64, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float value : c.values)
            plugin.setParameter(kGainIndex, value);
        plugin.process(c.frames);
        EXPECT_EQ(plugin.output(kAuxLeft)[0], c.firstFrame);
        EXPECT_EQ(plugin.output(kAuxLeft)[c.frames - 1], c.laterFrames);
        EXPECT_EQ(plugin.getParameter(kGainIndex), c.laterFrames);
    }
}

// An edit the controller makes (as its editor would) is told to the host as automation and
// reaches the processor.
TEST(Vst2WrapperTest, ControllerEditsBecomeHostAutomation) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    plugin.setParameter(kTriggerIndex, 1.0f);
    plugin.idle();  // the controller learns the trigger and edits the gain
    const std::vector<HostEdit> edits = w.host.edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, 1);
    EXPECT_EQ(edits[0].index, kGainIndex);
    EXPECT_EQ(edits[1].kind, 2);
    EXPECT_EQ(edits[1].index, kGainIndex);
    EXPECT_EQ(edits[1].value, 0.25f);
    EXPECT_EQ(edits[2].kind, 3);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 0.25f);
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[0], 0.25f);
    plugin.idle();
    EXPECT_EQ(w.host.edits().size(), 3u) << "one edit, told once";
}

// The processor's timer runs on the host's idle calls and its messages reach the controller;
// without idle calls nothing ticks.
TEST(Vst2WrapperTest, TheProcessorsTimerTicksOnTheHostsIdle) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(plugin.getParameter(kTicksIndex), 0.0f) << "no idle, no tick";

    // Idle until ten ticks have come.
    const auto start = std::chrono::steady_clock::now();
    const auto ticks = [&] { return plugin.getParameter(kTicksIndex) * 1000.0f; };
    while (ticks() < 10.0f && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        plugin.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_GE(ticks(), 10.0f);
    // The first tick was due during the wait and comes at once; nine intervals follow.
    EXPECT_GE(elapsed.count(), 89) << "never more than one tick per 10 ms";

    // The editor's idle drives them as well.
    const float before = ticks();
    int window = 1;
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    plugin.editIdle();
    EXPECT_GT(ticks(), before);
    plugin.dispatch(effEditClose);
}

TEST(Vst2WrapperTest, TheChunkIsTheProcessorsStateAndComesBackAtOnce) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    plugin.setParameter(kGainIndex, 0.3f);
    plugin.process(64);
    const std::vector<uint8_t> chunk = plugin.getChunk();
    ASSERT_EQ(chunk.size(), static_cast<size_t>(kStateSize));
    EXPECT_EQ(std::memcmp(chunk.data(), "WrPl", 4), 0);
    double stored = 0.0;
    std::memcpy(&stored, chunk.data() + 4, sizeof stored);
    EXPECT_EQ(stored, static_cast<double>(0.3f));

    plugin.setParameter(kGainIndex, 0.9f);
    plugin.process(64);
    ASSERT_EQ(plugin.setChunk(chunk), 1);
    // The host reads the restored value at once, and the processor plays with it.
    EXPECT_EQ(plugin.getParameter(kGainIndex), 0.3f);
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[0], 0.3f);

    // Blocks the processor refuses change nothing.
    std::vector<uint8_t> bad = chunk;
    bad[0] = 'X';
    EXPECT_EQ(plugin.setChunk(bad), 0);
    EXPECT_EQ(plugin.setChunk(std::vector<uint8_t>(chunk.begin(), chunk.end() - 1)), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, 16, nullptr), 0);
    EXPECT_EQ(plugin.getParameter(kGainIndex), 0.3f);

    // The block handed out stays readable until the next call.
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, kStateSize);
    plugin.process(64);
    plugin.idle();
    EXPECT_EQ(std::memcmp(data, "WrPl", 4), 0);
}

TEST(Vst2WrapperTest, TheEditorIsTheControllersViewInTheHostsWindow) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    ERect* rect = nullptr;
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kViewWidth);
    EXPECT_EQ(rect->bottom - rect->top, kViewHeight);
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, nullptr), 0) << "no window, no editor";

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        w.host.clearRecord();
        int window = 1;
        ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 1);
        // The view asked to grow when attached; the host agreed.
        EXPECT_EQ(w.host.lastWindowSize(), std::make_pair(kResizedWidth, kResizedHeight));
        ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        EXPECT_EQ(rect->right - rect->left, kResizedWidth);
        EXPECT_EQ(rect->bottom - rect->top, kResizedHeight);
        plugin.editIdle();
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 0) << "already open";
        EXPECT_EQ(plugin.dispatch(effEditClose), 1);
    }
    // A host that refuses the size leaves the view at its own.
    w.host.acceptSizeWindow = false;
    int window = 1;
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 1);
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kViewWidth);
    // Closing the effect with the editor open closes the editor first.
}

TEST(Vst2WrapperTest, EveryOpcodeRespectsTheBufferItIsGiven) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    for (VstInt32 opcode = 0; opcode <= kVstLastEffectOpcode + 5; ++opcode) {
        if (opcode == effClose || opcode == effEditOpen)
            continue;
        for (VstInt32 index : {0, 2, -1, 1 << 20}) {
            SCOPED_TRACE(std::to_string(opcode) + " " + std::to_string(index));
            GuardedBuffer buffer(512);
            plugin.dispatch(opcode, index, 0, buffer.data(), 0.0f);
            EXPECT_TRUE(buffer.intact());
            plugin.dispatch(opcode, index, 1, nullptr, 1.0f);
        }
    }
    plugin.resume();
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[0], plugin.getParameter(kGainIndex));
}

TEST(Vst2WrapperTest, ProcessingAllocatesNothing) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    w.start(44100.0, 64);
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effSetBlockSize, 0, 32);
    plugin.resume();
    const std::vector<HostMidiEvent> events{{3, {0x90, 60, 100}}, {50, {0x80, 60, 0}}, {60, {0xA0, 60, 10}}};
    const std::vector<int> nullChannels{1, 4};
    test::AllocationCounter counter;
    for (int block = 0; block < 50; ++block) {
        plugin.setParameter(kGainIndex, static_cast<float>(block % 10) / 10.0f);
        plugin.sendEvents(events);
        plugin.process(64);
        plugin.processWithNullChannels(40, nullChannels);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// The host's threads as they come: audio on one, parameters from another, idle on the main
// thread, and the editor opened and closed meanwhile.
TEST(Vst2WrapperTest, ParametersFromAnyThreadWhileAudioAndIdleRun) {
    Wrapped w;
    ASSERT_TRUE(w.ok()) << w.error;
    Plugin& plugin = *w.plugin;
    plugin.prepare(44100.0, 64);
    plugin.resume();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            plugin.sendEvents({{0, {0x90, 60, 100}}});
            plugin.process(64);
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i)
            plugin.setParameter(i % 3, static_cast<float>(i % 100) / 100.0f);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        plugin.idle();
        (void)plugin.getParameter(kGainIndex);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    automation.join();
    plugin.setParameter(kGainIndex, 0.5f);
    plugin.process(64);
    EXPECT_EQ(plugin.output(kAuxLeft)[63], 0.5f) << "the last value set";
}

TEST(Vst2WrapperTest, ManyInstancesOpenAndCloseCleanly) {
    std::string error;
    auto module = Module::load(SKINTHUNDER_WRAP_PLUGIN, error);
    ASSERT_TRUE(module) << error;
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int i = 0; i < 4; ++i) {
        hosts.push_back(std::make_unique<Host>());
        plugins.push_back(Plugin::create(*module, *hosts.back(), error));
        ASSERT_TRUE(plugins.back()) << error;
        plugins.back()->prepare(44100.0, 64);
        plugins.back()->resume();
    }
    // The first instance goes first; then only the last one is idled (as a host idles only an
    // open editor) until it has seen four ticks: every instance's timer ticked on it (each at
    // most one tick behind, being due a little later). One idle call each afterwards only takes
    // the controllers' values in.
    plugins.front().reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (plugins.back()->getParameter(kTicksIndex) * 1000.0f < 4.0f && std::chrono::steady_clock::now() < end) {
        plugins.back()->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (size_t i = 1; i < plugins.size(); ++i) {
        plugins[i]->idle();
        EXPECT_GE(plugins[i]->getParameter(kTicksIndex) * 1000.0f, 3.0f) << i;
    }
    plugins.clear();
}

}  // namespace
}  // namespace skinthunder::wraptest
