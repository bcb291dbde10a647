// The layer's bases through a real plug-in module: the test effect, loaded with dlopen by the
// headless host, reached only through its record and its dispatcher.

#include "tests/platform/vst2/testeffect/TestEffectIds.h"
#include "tests/support/AllocationCounter.h"
#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::vst2test {
namespace {

using namespace skinthunder::vst2host;
using namespace skinthunder::testeffect;

// Loads the test effect's module, creates the plug-in through the headless host and opens it. Each
// step runs only if the one before succeeded, so ok() is false and error says why when any step
// fails. Members are destroyed in reverse order, so the plug-in goes before the module and the
// host it was created with.
struct Loaded {
    explicit Loaded(const std::string& entry = std::string()) {
        module = Module::load(SKINTHUNDER_TEST_EFFECT, error, entry);
        if (module)
            plugin = Plugin::create(*module, host, error);
        if (plugin)
            plugin->open();
    }
    bool ok() const { return plugin != nullptr; }
    // Reads the effect's counters through the vendor-specific opcode with kStatsIndex, into which
    // the effect's vendorSpecific copies its Stats. If the effect refuses, s stays
    // zero-initialised.
    Stats stats() {
        Stats s{};
        plugin->dispatch(effVendorSpecific, kStatsIndex, 0, &s);
        return s;
    }

    Host host;
    std::string error;
    std::unique_ptr<Module> module;  // outlives the plug-in
    std::unique_ptr<Plugin> plugin;
};

// One load per exported entry name: each must give the same record and the same dispatcher
// answers. canDo answers 1 only for receiveVstMidiEvent, and -1 for any other string, here one the
// effect does not claim.
TEST(Vst2EffectTest, EveryEntryNameGivesTheSameIdentity) {
    for (const char* entry : {"VSTPluginMain", "main", "MAIN"}) {
        SCOPED_TRACE(entry);
        Loaded loaded(entry);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        const AEffect& e = *loaded.plugin->effect();
        EXPECT_EQ(e.magic, 0x56737450) << "'VstP'";
        EXPECT_EQ(e.uniqueID, kUniqueId);
        EXPECT_EQ(e.version, kVersion);
        EXPECT_EQ(e.numInputs, kInputCount);
        EXPECT_EQ(e.numOutputs, kOutputCount);
        EXPECT_EQ(e.numParams, kParameterCount);
        EXPECT_EQ(e.numPrograms, kProgramCount);
        // has editor, replacing, chunks, synth
        EXPECT_EQ(e.flags, 0x1 | 0x10 | 0x20 | 0x100);
        EXPECT_EQ(e.ioRatio, 1.0f);
        EXPECT_EQ(loaded.plugin->dispatch(effGetPlugCategory), kPlugCategSynth);
        EXPECT_EQ(loaded.plugin->dispatch(effGetVstVersion), 2400);
        EXPECT_EQ(loaded.plugin->dispatch(effGetVendorVersion), kVendorVersion);
        EXPECT_EQ(loaded.plugin->canDo("receiveVstMidiEvent"), 1);
        EXPECT_EQ(loaded.plugin->canDo("receiveVstTimeInfo"), -1);
    }
}

// With version 0 the effect's entry stops right after its audioMasterVersion query, before any
// object exists, so exactly one host call is recorded. Calling the entry with a null callback also
// yields null.
TEST(Vst2EffectTest, AHostThatReportsVersionZeroOrNoCallbackGetsNoPlugin) {
    std::string error;
    auto module = Module::load(SKINTHUNDER_TEST_EFFECT, error);
    ASSERT_TRUE(module) << error;
    Host host;
    host.version = 0;
    EXPECT_EQ(Plugin::create(*module, host, error), nullptr);
    EXPECT_EQ(host.count(audioMasterVersion), 1u);
    EXPECT_EQ(host.calls().size(), 1u) << "nothing else was asked";
    EXPECT_EQ(module->entry()(nullptr), nullptr);
}

// Every text opcode, through a buffer of the size the interface promises, with a canary after
// it: the effect's over-long texts arrive cut to that size and zero-terminated.
TEST(Vst2EffectTest, TextsAreCutToTheInterfacesSizesAndNeverOverrunTheHostsBuffer) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const std::string longProgram(kDefaultProgramName);
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
        size_t capacity;
        std::string expected;
    };
    // Each expected text is the source cut to capacity minus one characters, leaving room for the
    // zero: a 32-byte name buffer keeps 31 characters and a 25-byte program name keeps 24. Index
    // kParameterCount is one past the last parameter, so the effect answers its out-of-range name.
    // Parameter 2 starts at 1.0 and is printed with three decimals.
    const Case cases[] = {
        {effGetEffectName, 0, 32, std::string(kEffectName).substr(0, 31)},
        {effGetVendorString, 0, 64, std::string(kVendor).substr(0, 63)},
        {effGetProductString, 0, 64, kProduct},
        {effGetParamName, 0, 32, std::string(kLongParameterName).substr(0, 31)},
        {effGetParamName, 1, 32, "Short"},
        {effGetParamName, kParameterCount, 32, "Err out of range"},
        {effGetParamLabel, 0, 32, kParameterLabel},
        {effGetParamDisplay, 2, 32, "1.000"},
        {effGetProgramName, 0, 25, longProgram.substr(0, 24)},
        {effGetProgramNameIndexed, 1, 25, longProgram.substr(0, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opcode) + ":" + std::to_string(c.index));
        // The test requires the answer to be zero-terminated within the capacity and the canary
        // after it to be unchanged.
        const GuardedText answer = loaded.plugin->text(c.opcode, c.index, c.capacity);
        EXPECT_EQ(answer.text, c.expected);
        EXPECT_TRUE(answer.terminated);
        EXPECT_TRUE(answer.intact);
        // A null buffer is refused without a write anywhere.
        EXPECT_EQ(loaded.plugin->dispatch(c.opcode, c.index, 0, nullptr), 0);
    }
    // Program index kProgramCount is past the list. getProgramNameIndexed answers false, so the
    // result is 0 and the buffer must be left exactly as it was.
    const GuardedText missing = loaded.plugin->text(effGetProgramNameIndexed, kProgramCount, 25);
    EXPECT_EQ(missing.result, 0);
    EXPECT_TRUE(missing.untouched);
}

// The host's program name is read up to 24 characters and never beyond: the text below ends
// exactly at an unreadable page, so a read past its 24th character would crash.
TEST(Vst2EffectTest, ProgramNamesFromTheHostAreReadUpToTwentyFourCharacters) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Two writable pages. The second is then made inaccessible, so any read past the end of the
    // first faults.
    void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    // The 24 characters end on the last byte of the readable page.
    char* name = static_cast<char*>(pages) + page - 24;
    std::memset(name, 'n', 24);  // no terminating zero

    EXPECT_EQ(loaded.plugin->dispatch(effSetProgramName, 0, 0, name), 1);
    // The effect measures the name with strlen. A length of 24 shows it received a terminated copy
    // cut at 24 characters rather than the host's unterminated bytes.
    EXPECT_EQ(loaded.stats().lastProgramNameLength, 24);
    EXPECT_EQ(loaded.plugin->textOf(effGetProgramName), std::string(24, 'n'));
    munmap(pages, 2 * page);

    // A longer name from the host keeps its first 24 characters.
    char longName[] = "0123456789012345678901234567890123456789";
    loaded.plugin->dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(loaded.stats().lastProgramNameLength, 24);
    EXPECT_EQ(loaded.plugin->dispatch(effSetProgramName, 0, 0, nullptr), 0);
}

TEST(Vst2EffectTest, ProgramsOutsideTheListAreIgnored) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    // The expected program is the one asked for when it lies in the list, and otherwise whatever
    // was current before the call.
    for (VstIntPtr program : {VstIntPtr(1), VstIntPtr(2), VstIntPtr(-1), VstIntPtr(1) << 40}) {
        SCOPED_TRACE(program);
        const VstIntPtr before = loaded.plugin->dispatch(effGetProgram);
        loaded.plugin->dispatch(effSetProgram, 0, program);
        const VstIntPtr expected = program >= 0 && program < kProgramCount ? program : before;
        EXPECT_EQ(loaded.plugin->dispatch(effGetProgram), expected);
    }
}

TEST(Vst2EffectTest, PinsAreCopiedWholeAndNegativeOrUnknownPinsAnswerFalse) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    // Asks for one output pin into a canary-guarded buffer exactly the size of VstPinProperties
    // and checks nothing was written past it. It then copies the bytes out and returns the
    // dispatcher's result together with whether the buffer was left untouched.
    const auto pin = [&](VstInt32 index, VstPinProperties& properties) {
        GuardedBuffer buffer(sizeof(VstPinProperties));
        const VstIntPtr result = loaded.plugin->dispatch(effGetOutputProperties, index, 0, buffer.data());
        EXPECT_TRUE(buffer.intact());
        std::memcpy(&properties, buffer.data(), sizeof properties);
        return std::make_pair(result, buffer.untouched());
    };
    VstPinProperties properties{};
    ASSERT_EQ(pin(0, properties).first, 1);
    EXPECT_STREQ(properties.label, "Test out 1");
    EXPECT_STREQ(properties.shortLabel, "T1");
    // Output 0 has an even index, so the effect adds the stereo flag. Output 3 is odd and gets
    // only the active flag.
    EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
    ASSERT_EQ(pin(3, properties).first, 1);
    EXPECT_STREQ(properties.label, "Test out 4");
    EXPECT_EQ(properties.flags, kVstPinIsActive);
    // The effect's getOutputProperties rejects only index >= kOutputCount. For -1 and the smallest
    // VstInt32 the test requires a refusal without any write to the buffer.
    for (VstInt32 index : {kOutputCount, -1, std::numeric_limits<VstInt32>::min()}) {
        SCOPED_TRACE(index);
        const auto answer = pin(index, properties);
        EXPECT_EQ(answer.first, 0);
        EXPECT_TRUE(answer.second) << "nothing written";
    }
    EXPECT_EQ(loaded.plugin->dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
    // TestEffect defines no getInputProperties, so the test expects 0 here even with a valid
    // buffer.
    EXPECT_EQ(loaded.plugin->dispatch(effGetInputProperties, 0, 0, &properties), 0);
}

TEST(Vst2EffectTest, ParameterCallsOutsideTheListOrWithoutANumberChangeNothing) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.setParameter(1, 0.25f);
    EXPECT_EQ(plugin.getParameter(1), 0.25f);
    EXPECT_EQ(plugin.textOf(effGetParamDisplay, 1), "0.250");
    // NaN and both infinities must leave the stored 0.25 in place.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad)
        plugin.setParameter(1, value);
    EXPECT_EQ(plugin.getParameter(1), 0.25f);
    // These indexes lie outside the effect's parameter array. The test requires setting them to
    // change nothing and reading them to give 0.
    for (VstInt32 index : {-1, kParameterCount, std::numeric_limits<VstInt32>::max()}) {
        plugin.setParameter(index, 0.5f);
        EXPECT_EQ(plugin.getParameter(index), 0.0f);
    }
    EXPECT_EQ(plugin.getParameter(0), 0.0f);
    // The defaults come from the effect's parameter initialiser {0, 0, 1}.
    EXPECT_EQ(plugin.getParameter(2), 1.0f);
}

TEST(Vst2EffectTest, RatesAndBlockSizesThatCannotBeRunAreRefused) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e9f})
        EXPECT_EQ(plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate), 0) << rate;
    EXPECT_EQ(plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 1);
    for (VstIntPtr size : {VstIntPtr(0), VstIntPtr(-64), VstIntPtr(1) << 40})
        EXPECT_EQ(plugin.dispatch(effSetBlockSize, 0, size), 0) << size;
    // 333 is accepted, so a block size need not be a power of two.
    EXPECT_EQ(plugin.dispatch(effSetBlockSize, 0, 333), 1);
}

// Fills every output channel with `value`.
void fillOutputs(Plugin& plugin, float value) {
    for (int c = 0; c < plugin.outputCount(); ++c)
        std::fill(plugin.outputForWriting(c), plugin.outputForWriting(c) + plugin.preparedFrames(), value);
}

TEST(Vst2EffectTest, OutputsAreSilenceBeforeResumeAndAfterSuspend) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 64);
    // Prefills every output with 7, processes 64 frames and is true only if each of those frames
    // now holds exactly 0. So silence must actually be written, not merely left in place.
    const auto silentAfterProcess = [&] {
        fillOutputs(plugin, 7.0f);
        plugin.process(64);
        for (int c = 0; c < plugin.outputCount(); ++c)
            for (int k = 0; k < 64; ++k)
                if (plugin.output(c)[k] != 0.0f)
                    return false;
        return true;
    };
    EXPECT_TRUE(silentAfterProcess());
    // The effect's processReplacing never ran before resume, yet the outputs were silenced.
    EXPECT_EQ(loaded.stats().processCalls, 0);
    plugin.resume();
    plugin.process(64);
    EXPECT_EQ(loaded.stats().processCalls, 1);
    // Output 2 carries the frame index, so 63 at frame 63 shows the effect itself rendered this
    // block.
    EXPECT_EQ(plugin.output(2)[63], 63.0f);
    plugin.suspend();
    EXPECT_TRUE(silentAfterProcess());
    EXPECT_EQ(loaded.stats().processCalls, 1);
    EXPECT_EQ(loaded.stats().resumes, 1);
    EXPECT_EQ(loaded.stats().suspends, 1);
    // A second suspend, or a resume while resumed, is no new transition.
    plugin.suspend();
    plugin.resume();
    plugin.resume();
    EXPECT_EQ(loaded.stats().suspends, 1);
    EXPECT_EQ(loaded.stats().resumes, 2);
    // The effect calls wantEvents on every resume it receives. Two counted resumes give two
    // audioMasterWantMidi requests.
    EXPECT_EQ(loaded.host.count(audioMasterWantMidi), 2u);
}

// A host block longer than the block size prepared at resume reaches the effect as sub-blocks
// of at most that size, every frame written once and in order, events at their frames.
TEST(Vst2EffectTest, LongHostBlocksAreRenderedInSubBlocksWithEventsAtTheirFrames) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    // The host's buffers hold 300 frames, but it announced 64.
    plugin.prepare(48000.0, 300);
    plugin.dispatch(effSetBlockSize, 0, 64);
    plugin.resume();
    // The effect reads the tempo through getTimeInfo, but only on the sub-block at offset 0.
    plugin.host().time.tempo = 133.0;
    // A note on at 10 ends with a note off at 100. A note on channel 2 at 130 ends with a
    // velocity-zero note on at 250.
    plugin.sendEvents({{10, {0x90, 60, 127}}, {100, {0x80, 60, 0}}, {130, {0x91, 61, 127}}, {250, {0x91, 61, 0}}});
    fillOutputs(plugin, 7.0f);
    plugin.process(300);
    const Stats stats = loaded.stats();
    // 300 frames split into sub-blocks of at most 64 give four full ones and a last of 300 - 256 =
    // 44.
    EXPECT_EQ(stats.processCalls, 5) << "64 + 64 + 64 + 64 + 44";
    EXPECT_EQ(stats.largestCall, 64);
    EXPECT_EQ(stats.lastTempo, 133.0);
    for (int k = 0; k < 300; ++k) {
        // The effect writes offset + k here, so an unbroken ramp 0..299 shows each sub-block got
        // its correct offset and no frame was skipped or repeated.
        ASSERT_EQ(plugin.output(2)[k], static_cast<float>(k)) << k;
        // Velocity 127 gives level 1.0, and parameter 2 is 1.0, so a sounding frame is exactly
        // 1.0.
        const bool sounding = (k >= 10 && k < 100) || (k >= 130 && k < 250);
        ASSERT_EQ(plugin.output(0)[k], sounding ? 1.0f : 0.0f) << k;
        ASSERT_EQ(plugin.output(1)[k], sounding ? 1.0f : 0.0f) << k;
    }
}

// Null channel pointers from the host are skipped: the other channels are rendered as usual,
// a missing input reads as silence.
TEST(Vst2EffectTest, NullChannelPointersAreSkipped) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 32);
    plugin.resume();
    // Buffers start at 5.0, so a frame the effect did not write would still show 5.0.
    std::vector<float> left(80, 5.0f), right(80, 5.0f), ramp(80, 5.0f), copy(80, 5.0f);
    float* outputs[kOutputCount] = {nullptr, right.data(), ramp.data(), copy.data()};
    // Only the first element is spelled out. The rest are value-initialised to null too, so every
    // input is missing.
    float* inputs[kInputCount] = {nullptr};
    AEffect* effect = plugin.effect();
    plugin.sendEvents({{0, {0x90, 60, 127}}});
    // Called directly on the record, bypassing the host's Plugin helpers, with 80 frames against
    // the 32 prepared.
    effect->processReplacing(effect, inputs, outputs, 80);
    for (int k = 0; k < 80; ++k) {
        // The note on at frame 0 with velocity 127 sets level 1.0 from the first frame.
        ASSERT_EQ(right[static_cast<size_t>(k)], 1.0f);
        ASSERT_EQ(ramp[static_cast<size_t>(k)], static_cast<float>(k));
        ASSERT_EQ(copy[static_cast<size_t>(k)], 0.0f) << "a missing input is silence";
    }
    // No input array at all, and no output array.
    effect->processReplacing(effect, nullptr, outputs, 16);
    EXPECT_EQ(copy[0], 0.0f);
    effect->processReplacing(effect, inputs, nullptr, 16);
    effect->processReplacing(effect, inputs, outputs, 0);
    effect->processReplacing(effect, inputs, outputs, -5);
    // The 64-bit entry is not offered: it writes silence.
    std::vector<double> wide(16, 3.0);
    double* wideOutputs[kOutputCount] = {wide.data(), nullptr, nullptr, nullptr};
    effect->processDoubleReplacing(effect, nullptr, wideOutputs, 16);
    EXPECT_EQ(wide[15], 0.0);
    EXPECT_EQ(effect->flags & effFlagsCanDoubleReplacing, 0);
}

TEST(Vst2EffectTest, NoteOnWithVelocityZeroEndsTheNoteAndBadEventsAreIgnored) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 64);
    plugin.resume();
    // The messages at 30 (velocity 200) and 40 (note 200) carry data bytes over 127.
    plugin.sendEvents({{0, {0x90, 64, 127}}, {20, {0x90, 64, 0}}, {30, {0x90, 65, 200}}, {40, {0x90, 200, 100}}});
    plugin.process(64);
    EXPECT_EQ(plugin.output(0)[19], 1.0f);
    EXPECT_EQ(plugin.output(0)[20], 0.0f);
    EXPECT_EQ(plugin.output(0)[63], 0.0f) << "the messages with data bytes over 127 played nothing";
    // The effect counts only the messages forEachMidiMessage hands it. The two malformed ones are
    // rejected before that, leaving 2.
    EXPECT_EQ(loaded.stats().midiMessages, 2);
    EXPECT_EQ(plugin.dispatch(effProcessEvents, 0, 0, nullptr), 0);
}

TEST(Vst2EffectTest, ChunksGoOutAndComeBackAndBadBlocksAreRefused) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.setParameter(0, 0.125f);
    plugin.setParameter(1, 0.75f);
    const std::vector<uint8_t> chunk = plugin.getChunk();
    ASSERT_EQ(chunk.size(), static_cast<size_t>(kChunkSize));
    plugin.setParameter(0, 0.5f);
    EXPECT_EQ(plugin.setChunk(chunk), 1);
    EXPECT_EQ(plugin.getParameter(0), 0.125f);
    EXPECT_EQ(plugin.getParameter(1), 0.75f);

    std::vector<uint8_t> wrong = chunk;
    // Spoils the four-byte tag the effect checks first, so the block is refused even though its
    // size is right.
    wrong[0] = 'X';
    EXPECT_EQ(plugin.setChunk(wrong), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, kChunkSize, nullptr), 0);
    // A negative size and a size beyond 32 bits are both refused, even with valid data behind the
    // pointer.
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, -1, const_cast<uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, VstIntPtr(1) << 33, const_cast<uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(plugin.dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST(Vst2EffectTest, TheEditorIsReachedThroughTheDispatcher) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    ERect* rect = nullptr;
    // effEditGetRect writes into rect a pointer to the editor's own rectangle.
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    // The editor builds its rectangle as top, left, bottom, right, so bottom carries the height
    // and right the width.
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, nullptr), 0);
    int window = 0;
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, &window), 1);
    plugin.editIdle();
    plugin.editIdle();
    plugin.idle();
    EXPECT_EQ(plugin.dispatch(effEditClose), 1);
    const Stats stats = loaded.stats();
    EXPECT_EQ(stats.editorOpens, 1);
    EXPECT_EQ(stats.editorIdles, 2);
    EXPECT_EQ(stats.hostIdles, 1);
}

// Every opcode of the interface, with odd indexes and values, through a canary-guarded buffer:
// nothing is written past it and the effect still answers as before.
TEST(Vst2EffectTest, EveryOpcodeRespectsTheBufferItIsGiven) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 64);
    // The loop runs past the last defined opcode, so unknown opcodes are exercised too.
    for (VstInt32 opcode = 0; opcode <= kVstLastEffectOpcode + 10; ++opcode) {
        // effClose is skipped, because the effect must stay open for the later calls and for
        // Loaded's teardown.
        if (opcode == effClose)
            continue;
        for (VstInt32 index : {0, -1, 1 << 20}) {
            for (VstIntPtr value : {VstIntPtr(0), VstIntPtr(-1), VstIntPtr(1) << 35}) {
                SCOPED_TRACE(std::to_string(opcode) + " " + std::to_string(index) + " " + std::to_string(value));
                GuardedBuffer buffer(512);
                plugin.dispatch(opcode, index, value, buffer.data(), 0.5f);
                EXPECT_TRUE(buffer.intact());
                // The same call again without a buffer, with a negative float argument.
                plugin.dispatch(opcode, index, value, nullptr, -1.0f);
            }
        }
    }
    // Value 0 switches the effect off, in case one of the calls above left it resumed. The two
    // checks after it show the effect still answers normally.
    plugin.dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(plugin.textOf(effGetProductString), kProduct);
    EXPECT_EQ(plugin.effect()->uniqueID, kUniqueId);
}

TEST(Vst2EffectTest, ProcessingAndEventsAllocateNothing) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.dispatch(effSetBlockSize, 0, 64);
    plugin.resume();
    // The same two events are queued before each 256-frame block. The note off at 200 falls in the
    // fourth 64-frame sub-block.
    const std::vector<HostMidiEvent> events{{3, {0x90, 60, 100}}, {200, {0x80, 60, 0}}};
    const std::vector<int> nullChannels{0, 3};
    // Counts allocations from its construction on, so the loading and preparing above are
    // excluded.
    test::AllocationCounter counter;
    for (int block = 0; block < 20; ++block) {
        plugin.sendEvents(events);
        plugin.process(256);
        // Channels 0 and 3 are passed as null for a 100-frame call.
        plugin.processWithNullChannels(100, nullChannels);
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace skinthunder::vst2test
