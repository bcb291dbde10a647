// SkinthunderNKS's audio and state through the headless VST2 host: notes on the outputs their
// strips are routed to and at their frames, inside long host blocks too, note-offs, rates and
// odd block sizes, silence where nothing may be rendered, the host's transport, the chunk and
// spoilt chunks, the host's threads together, a processReplacing that allocates nothing, and
// a RANDOM! click with the chunk saved at every point of it.

#include "tests/support/Vst2HostScenes.h"
#include "tests/support/SpoiltChunks.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/RandomKitClicks.h"
#include "tests/support/Signals.h"
#include "tests/vst2/NksHost.h"
#include "tools/vst2host/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using namespace skinthunder::vst2host;

// The first frame whose sample is not 0; -1 for silence.
int firstSound(const std::vector<float>& channel) {
    for (size_t k = 0; k < channel.size(); ++k)
        if (channel[k] != 0.0f)
            return static_cast<int>(k);
    return -1;
}

int firstSound(const float* channel, int frames) {
    return firstSound(std::vector<float>(channel, channel + frames));
}

// Strip k's output bus b: the value b / 15 (the bus is round(15 x value)).
float busValue(int bus) {
    return static_cast<float>(bus) / 15.0f;
}

// Notes 36, 37 and 38 play strips 1, 2 and 3 (the default note table). Strip 1 is routed to
// bus 3 (outputs 5 and 6), strip 2 to bus 6 (outputs 11 and 12), strip 3 stays on bus 1; each
// sound starts on its own pair right after its note's frame, and no other output carries
// anything.
TEST(NksAudioTest, NotesSoundOnTheOutputsOfTheirStripsFromTheirFrames) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.setParameter(kOutIndex1, busValue(2));
    plugin.setParameter(kOutIndex1 + 1, busValue(5));

    RenderOptions options;
    options.frames = 12000;
    options.blockSizes = {1, 17, 333, 64};
    const std::vector<TimedMidi> notes{{100, {0x90, 36, 110}}, {1000, {0x90, 37, 110}}, {3000, {0x90, 38, 110}}};
    RenderResult result;
    ASSERT_TRUE(render(plugin, notes, options, result, loaded.error)) << loaded.error;
    ASSERT_EQ(result.channels.size(), 32u);

    const struct {
        int bus;
        int noteFrame;
    } expected[] = {{2, 100}, {5, 1000}, {0, 3000}};
    for (const auto& e : expected) {
        SCOPED_TRACE("bus " + std::to_string(e.bus + 1));
        for (int side = 0; side < 2; ++side) {
            const int first = firstSound(result.channels[static_cast<size_t>(2 * e.bus + side)]);
            EXPECT_GE(first, e.noteFrame) << "nothing before the note";
            EXPECT_LE(first, e.noteFrame + 4) << "the sound starts with its note";
        }
    }
    for (int channel = 0; channel < kOutputCount; ++channel) {
        const int bus = channel / 2;
        if (bus != 0 && bus != 2 && bus != 5) {
            EXPECT_EQ(firstSound(result.channels[static_cast<size_t>(channel)]), -1) << "output " << channel + 1;
        }
    }
    EXPECT_TRUE(test::allFinite(result.channels[4], result.channels[5]));
}

// A note's place in time does not depend on how the host cuts its blocks: the same note 97
// frames later sounds 97 frames later, whether blocks are 64 frames or one host block is longer
// than the effect was prepared for (rendered in pieces, the note in a later piece). The strips'
// pan smoothers glide up from 0 over the first 20 ms or so after the effect is prepared, so a
// note in that time is a little quieter the earlier it comes; a note after it is the same
// sound, sample for sample, wherever it falls and however the blocks are cut.
TEST(NksAudioTest, NotesStartAtTheirFramesWhateverTheBlocksAndInsideLongHostBlocks) {
    constexpr int kShift = 97;
    constexpr int kFrames = 6000;
    const auto renderNote = [&](int frame, bool oneLongBlock, std::vector<float>& left) {
        Loaded loaded;
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        Plugin& plugin = *loaded.plugin;
        if (!oneLongBlock) {
            RenderOptions options;
            options.frames = kFrames;
            options.blockSizes = {64};
            RenderResult result;
            ASSERT_TRUE(render(plugin, {{frame, {0x90, 36, 127}}}, options, result, loaded.error));
            left = result.channels[0];
            return;
        }
        // Room for the host's block, but the effect is told of blocks of 256 frames only.
        plugin.prepare(44100.0, kFrames);
        plugin.dispatch(effSetBlockSize, 0, 256);
        plugin.resume();
        for (int c = 0; c < kOutputCount; ++c)
            std::fill(plugin.outputForWriting(c), plugin.outputForWriting(c) + kFrames,
                      std::numeric_limits<float>::quiet_NaN());
        plugin.sendEvents({{frame, {0x90, 36, 127}}});
        plugin.process(kFrames);
        for (int c = 0; c < kOutputCount; ++c)
            ASSERT_TRUE(test::allFinite(std::vector<float>(plugin.output(c), plugin.output(c) + kFrames)))
                << "every frame of output " << c + 1 << " is written";
        left.assign(plugin.output(0), plugin.output(0) + kFrames);
    };
    // `later` is `earlier` delayed by `delay` frames, exactly.
    const auto isDelayedCopy = [](const std::vector<float>& earlier, const std::vector<float>& later, int delay) {
        return std::all_of(later.begin(), later.begin() + delay, [](float x) { return x == 0.0f; }) &&
               std::equal(earlier.begin(), earlier.end() - delay, later.begin() + delay);
    };
    std::vector<float> early, late, longEarly, longLate, settled, settledLate, longSettledLate;
    renderNote(200, false, early);
    renderNote(200 + kShift, false, late);
    renderNote(200, true, longEarly);
    renderNote(1700 + kShift, true, longLate);
    const int start = firstSound(early);
    ASSERT_GE(start, 200);
    EXPECT_EQ(firstSound(late), start + kShift);
    EXPECT_EQ(firstSound(longEarly), start);
    EXPECT_EQ(firstSound(longLate), start + 1500 + kShift) << "in the seventh piece of the host's block";
    EXPECT_EQ(longEarly, early) << "the same blocks' worth of sound, cut differently";

    renderNote(1100, false, settled);
    renderNote(1100 + kShift, false, settledLate);
    renderNote(1100 + 2 * kShift, true, longSettledLate);
    ASSERT_GT(firstSound(settled), 0);
    EXPECT_TRUE(isDelayedCopy(settled, settledLate, kShift));
    EXPECT_TRUE(isDelayedCopy(settled, longSettledLate, 2 * kShift)) << "in the fifth piece of the host's block";
}

// A host's blocks larger than the engine takes are rendered in pieces of a size it takes.
TEST(NksAudioTest, HugeHostBlocksSoundAsSmallOnes) {
    for (const test::HugeHostBlocks& blocks : test::kHugeHostBlocks) {
        SCOPED_TRACE(blocks.what);
        Loaded large;
        Loaded small;
        ASSERT_TRUE(large.ok() && small.ok()) << large.error << small.error;
        test::expectHugeHostBlocksToSoundAsSmallOnes(blocks, *large.plugin, *small.plugin);
    }
}

#if defined(SKINTHUNDER_VST3_BINARY)
// The VST3 deliverable's VST2 entry and this effect run the same engine behind two formats'
// glue: the same notes and values in the same blocks give the same samples on every output. A
// note's frame inside its block, its velocity (heard in full at velocity sensitivity 1), a
// note-off or a note-on of velocity 0, a strip's bus that either glue handles differently shows
// here, wherever the blocks fall (the notes sit before, on and after block boundaries, and inside
// the start-up glide of the strips' pan smoothers too). This effect's parameter index is the
// id; the other entry lists only the ids in use, found here by their titles.
TEST(NksAudioTest, TheOtherDeliverablesVst2EntryRendersTheSameSamples) {
    const std::vector<TimedMidi> notes{{5, {0x90, 36, 127}},   {63, {0x90, 37, 1}},    {64, {0x90, 38, 64}},
                                       {333, {0x90, 40, 100}}, {700, {0x80, 36, 0}},   {701, {0x90, 42, 99}},
                                       {1500, {0x90, 42, 0}},  {2222, {0x90, 45, 77}}, {2223, {0x90, 46, 126}}};
    RenderOptions options;
    options.frames = 8000;
    options.blockSizes = {64, 17, 333, 1};
    const struct {
        const char* title;
        VstInt32 id;
        float value;
    } values[] = {{"VeloSens", kVeloSens, 1.0f},
                  {"Out index 1", kOutIndex1, busValue(2)},
                  {"Out index 3", kOutIndex1 + 2, busValue(5)}};
    const auto renderWith = [&](const std::string& binary, bool indexIsId, RenderResult& result) {
        test::ScopedDataHome home;
        Host host;
        std::string error;
        std::unique_ptr<Module> module = Module::load(binary, error);
        ASSERT_NE(module, nullptr) << error;
        std::unique_ptr<Plugin> plugin = Plugin::create(*module, host, error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->open();
        for (const auto& v : values) {
            VstInt32 index = v.id;
            if (!indexIsId) {
                const VstInt32 count = plugin->effect()->numParams;
                index = 0;
                while (index < count && plugin->textOf(effGetParamName, index) != v.title)
                    ++index;
                ASSERT_LT(index, count) << v.title;
            }
            plugin->setParameter(index, v.value);
            ASSERT_EQ(plugin->getParameter(index), v.value) << v.title;
        }
        ASSERT_TRUE(render(*plugin, notes, options, result, error)) << error;
        plugin.reset();
    };
    RenderResult native, wrapped;
    renderWith(SKINTHUNDER_NKS_BINARY, true, native);
    renderWith(SKINTHUNDER_VST3_BINARY, false, wrapped);
    ASSERT_EQ(native.channels.size(), 32u);
    ASSERT_EQ(wrapped.channels.size(), 32u);
    for (int channel : {0, 4, 10})
        EXPECT_GT(*std::max_element(native.channels[static_cast<size_t>(channel)].begin(),
                                    native.channels[static_cast<size_t>(channel)].end()),
                  0.01f)
            << "output " << channel + 1 << " sounds";
    for (size_t c = 0; c < native.channels.size(); ++c)
        EXPECT_EQ(native.channels[c], wrapped.channels[c]) << "output " << c + 1;
}
#endif

// Note-on with velocity 0 stops the note exactly as a note-off does; without either the note
// rings on.
TEST(NksAudioTest, ANoteOnWithVelocityZeroIsANoteOff) {
    const auto renderWithEnd = [](std::vector<TimedMidi> notes, std::vector<float>& left) {
        Loaded loaded;
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        RenderOptions options;
        options.frames = 4000;
        options.blockSizes = {128};
        RenderResult result;
        ASSERT_TRUE(render(*loaded.plugin, notes, options, result, loaded.error));
        left = result.channels[0];
    };
    std::vector<float> noteOff, zeroVelocity, ringing;
    renderWithEnd({{0, {0x90, 36, 120}}, {1000, {0x80, 36, 0}}}, noteOff);
    renderWithEnd({{0, {0x90, 36, 120}}, {1000, {0x90, 36, 0}}}, zeroVelocity);
    renderWithEnd({{0, {0x90, 36, 120}}}, ringing);
    EXPECT_EQ(zeroVelocity, noteOff);
    ASSERT_EQ(ringing.size(), noteOff.size());
    EXPECT_TRUE(std::equal(ringing.begin(), ringing.begin() + 1000, noteOff.begin())) << "the same until the end";
    float after = 0.0f;
    for (size_t k = 1000; k < ringing.size(); ++k)
        after = std::max(after, std::fabs(ringing[k] - noteOff[k]));
    EXPECT_GT(after, 1e-3f) << "the note-off changed the sound";
}

TEST(NksAudioTest, EveryRateAndOddBlockSizesGiveCleanSound) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        Loaded loaded;
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        // Strip 15 (strip 16 has no built-in sound) plays on the last bus.
        loaded.plugin->setParameter(kOutIndex1 + 14, busValue(15));
        RenderResult result;
        float peak = 0.0f;
        ASSERT_NO_FATAL_FAILURE(
            test::renderAtOddBlockSizes(*loaded.plugin, test::kitNotesSevenFramesApart(), rate, result, peak));
        EXPECT_GT(peak, 0.01f);
        EXPECT_LT(peak, 16.0f);
        EXPECT_GE(firstSound(result.channels[0]), 0);
        EXPECT_GE(firstSound(result.channels[30]), 14 * 7) << "strip 15 on outputs 31 and 32";
        EXPECT_LE(firstSound(result.channels[30]), 14 * 7 + 4);
    }
}

// Whatever a host's event list holds, only well-formed note messages play: a null list, a
// negative count, null entries, other event types, data bytes over 127 and notes no strip
// answers to (their note-offs included) pass without a sound and without harm; a good note in a
// list with a null entry still plays.
TEST(NksAudioTest, MalformedEventsAreIgnoredAndGoodNotesAmongThemStillPlay) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.resume();
    const auto midi = [](uint8_t status, uint8_t data1, uint8_t data2, VstInt32 type = kVstMidiType) {
        VstMidiEvent event{};
        event.type = type;
        event.byteSize = sizeof(VstMidiEvent);
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        return event;
    };
    // A list of up to 8 entries; null where `events` has no entry.
    struct List {
        std::array<uint8_t, sizeof(VstEvents) + 8 * sizeof(VstEvent*)> bytes{};
        VstEvents* get() { return reinterpret_cast<VstEvents*>(bytes.data()); }
    };
    const auto listOf = [](List& list, std::vector<VstMidiEvent*> events, VstInt32 count) {
        list.get()->numEvents = count;
        for (size_t i = 0; i < events.size(); ++i)
            list.get()->events[i] = reinterpret_cast<VstEvent*>(events[i]);
        return list.get();
    };
    const auto soundingOutputs = [&] {
        plugin.process(256);
        int sounding = 0;
        for (int c = 0; c < kOutputCount; ++c)
            sounding += firstSound(plugin.output(c), 256) >= 0;
        return sounding;
    };

    VstMidiEvent bigNote = midi(0x90, 200, 100);  // note number over 127
    VstMidiEvent loudNote = midi(0x90, 36, 200);  // velocity over 127
    VstMidiEvent sysex = midi(0x90, 36, 100, kVstSysExType);
    VstMidiEvent unmappedOn = midi(0x90, 5, 100);  // no strip plays note 5
    VstMidiEvent unmappedOff = midi(0x80, 5, 0);
    VstMidiEvent unmappedZero = midi(0x90, 127, 0);  // a note-off of note 127, unmapped
    VstMidiEvent good = midi(0x90, 36, 100);
    good.deltaFrames = 10;
    List a, b, c;
    plugin.dispatch(effProcessEvents, 0, 0, nullptr);
    plugin.dispatch(effProcessEvents, 0, 0, listOf(a, {&good}, -1));
    plugin.dispatch(effProcessEvents, 0, 0,
                    listOf(b, {nullptr, &bigNote, &loudNote, &sysex, &unmappedOn, &unmappedOff, &unmappedZero}, 7));
    EXPECT_EQ(soundingOutputs(), 0);
    plugin.dispatch(effProcessEvents, 0, 0, listOf(c, {nullptr, &good}, 2));
    plugin.process(256);
    const int first = firstSound(plugin.output(0), 256);
    EXPECT_GE(first, 10) << "the good note from its frame";
    EXPECT_LE(first, 14);
    EXPECT_EQ(firstSound(plugin.output(2), 256), -1);
}

// Before the host resumes the effect, and after it suspends it, whatever the host's buffers
// held becomes silence; output channels the host leaves out (null) are skipped.
TEST(NksAudioTest, OutputsAreSilentOutsideResumeAndNullChannelsAreSkipped) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    const auto fillAll = [&](float value) {
        for (int c = 0; c < kOutputCount; ++c)
            std::fill(plugin.outputForWriting(c), plugin.outputForWriting(c) + 256, value);
    };
    const auto allSilent = [&] {
        for (int c = 0; c < kOutputCount; ++c)
            for (int k = 0; k < 256; ++k)
                if (plugin.output(c)[k] != 0.0f)
                    return false;
        return true;
    };
    fillAll(1.0f);
    plugin.sendEvents({{0, {0x90, 36, 127}}});
    plugin.process(256);
    EXPECT_TRUE(allSilent()) << "before resume";

    plugin.resume();
    fillAll(1.0f);
    plugin.sendEvents({{0, {0x90, 36, 127}}});
    plugin.processWithNullChannels(256, {0, 3, 31});
    EXPECT_GE(firstSound(plugin.output(1), 256), 0) << "the right side of bus 1 still sounds";
    EXPECT_EQ(plugin.output(2)[100], 0.0f) << "a silent bus is written";
    for (int skipped : {0, 3, 31})
        EXPECT_EQ(plugin.output(skipped)[100], 1.0f) << "output " << skipped + 1 << " was handed over as null";

    plugin.suspend();
    fillAll(1.0f);
    plugin.process(256);
    EXPECT_TRUE(allSilent()) << "after suspend";
}

// The effect asks for MIDI when it resumes and for the host's transport on the audio thread of
// each block, with the filter of everything the sequencers follow.
TEST(NksAudioTest, TheEffectAsksForMidiAndTheHostsTransport) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    RenderOptions options;
    options.frames = 1024;
    options.blockSizes = {256};
    options.playing = true;
    RenderResult result;
    ASSERT_TRUE(render(plugin, {}, options, result, loaded.error));
    int timeRequests = 0;
    bool askedForMidi = false;
    for (const HostCall& call : loaded.host.calls()) {
        if (call.opcode == audioMasterWantMidi && call.value == 1)
            askedForMidi = true;
        if (call.opcode == audioMasterGetTime) {
            ++timeRequests;
            EXPECT_EQ(call.value, 0x3E07);
            EXPECT_TRUE(call.onAudioThread);
        }
    }
    EXPECT_TRUE(askedForMidi);
    EXPECT_EQ(timeRequests, 4) << "once per block";
}

// While the effect runs, a host value waits for the next block; the host reads it back at once.
TEST(NksAudioTest, AValueSetWhileRunningIsReadBackAtOnceAndHeardFromTheNextBlock) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.resume();
    plugin.sendEvents({{0, {0x90, 36, 127}}});
    plugin.process(256);
    ASSERT_GE(firstSound(plugin.output(0), 256), 0);
    plugin.setParameter(kOutIndex1, busValue(7));
    EXPECT_EQ(plugin.getParameter(kOutIndex1), busValue(7));
    plugin.sendEvents({{0, {0x90, 36, 127}}});
    plugin.process(256);
    EXPECT_GE(firstSound(plugin.output(14), 256), 0) << "the new note plays on bus 8";
}

TEST(NksAudioTest, ProcessReplacingAndEventsAllocateNothing) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(48000.0, 512);
    plugin.resume();
    loaded.host.time.flags |= kVstTransportPlaying | kVstTransportChanged;
    const std::vector<HostMidiEvent> notes{
        {0, {0x90, 36, 100}}, {100, {0x90, 40, 90}}, {300, {0x80, 36, 0}}, {400, {0xE0, 0, 64}}};
    for (int warm = 0; warm < 8; ++warm)
        plugin.process(512);
    test::AllocationCounter counter;
    for (int block = 0; block < 100; ++block) {
        plugin.setParameter(kVolume1, static_cast<float>(block % 10) / 10.0f);
        plugin.sendEvents(notes);
        plugin.process(block % 3 == 0 ? 511 : 512);
        loaded.host.time.ppqPos += 0.5;
        loaded.host.time.samplePos += 512;
    }
    EXPECT_EQ(counter.count(), 0u);
}

// The chunk is the engine's state: get, set and get give the same bytes, and the host reads the
// restored values. Suspended, at once; while processing, after the next block (the engine takes
// a state at the start of a block). A host may hand back the very block it was given.
TEST(NksAudioTest, TheChunkComesBackWholeAndTheHostReadsTheRestoredValues) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.setParameter(kVolume1, 0.25f);
    plugin.setParameter(kPan1, 0.75f);
    char name[] = "Round Trip";
    plugin.dispatch(effSetProgramName, 0, 0, name);
    const std::vector<uint8_t> chunk = plugin.getChunk();
    ASSERT_GT(chunk.size(), 1184u * 8u) << "at least the parameters as doubles";

    const auto spoil = [&] {
        plugin.setParameter(kVolume1, 0.9f);
        plugin.setParameter(kPan1, 0.1f);
        char other[] = "Other";
        plugin.dispatch(effSetProgramName, 0, 0, other);
    };

    spoil();
    ASSERT_EQ(plugin.setChunk(chunk), 1);
    EXPECT_EQ(plugin.getParameter(kVolume1), 0.25f);
    EXPECT_EQ(plugin.getParameter(kPan1), 0.75f);
    EXPECT_EQ(plugin.textOf(effGetProgramName), "Round Trip");
    EXPECT_EQ(plugin.getChunk(), chunk);

    plugin.resume();
    plugin.process(256);
    spoil();
    plugin.process(256);
    ASSERT_EQ(plugin.getParameter(kVolume1), 0.9f);
    ASSERT_EQ(plugin.setChunk(chunk), 1);
    plugin.process(256);
    EXPECT_EQ(plugin.getParameter(kVolume1), 0.25f);
    EXPECT_EQ(plugin.getParameter(kPan1), 0.75f);
    EXPECT_EQ(plugin.getChunk(), chunk);

    // The block the effect handed out, given straight back.
    void* block = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, 0, 0, &block);
    ASSERT_EQ(size, static_cast<VstIntPtr>(chunk.size()));
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, size, block), 1);
    EXPECT_EQ(plugin.getChunk(), chunk);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, size, nullptr), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, -1, const_cast<uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, VstIntPtr{1} << 32, const_cast<uint8_t*>(chunk.data())), 0);
    EXPECT_EQ(plugin.dispatch(effGetChunk, 0, 0, nullptr), 0);
}

// Chunks spoilt in every way a file or a host can spoil them: the effect refuses or takes each
// without harm (the sanitizer build watches the reads) and plays on.
TEST(NksAudioTest, SpoiltChunksAreRefusedOrTakenWithoutHarm) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 128);
    plugin.resume();
    const std::vector<uint8_t> good = plugin.getChunk();
    ASSERT_FALSE(good.empty());
    std::mt19937 random(4321);
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<uint8_t> spoilt = test::spoiltChunk(good, round, random);
        accepted += plugin.setChunk(spoilt) == 1 ? 1 : 0;
        plugin.sendEvents({{0, {0x90, 36, 100}}});
        plugin.process(128);
        for (int c = 0; c < kOutputCount; ++c)
            ASSERT_TRUE(test::allFinite(std::vector<float>(plugin.output(c), plugin.output(c) + 128))) << round;
    }
    EXPECT_LT(accepted, 60);
    EXPECT_EQ(plugin.setChunk(good), 1);
    plugin.process(128);
    EXPECT_EQ(plugin.getChunk(), good);
}

// A host's threads as they come: audio blocks with notes on one, automation from another, and
// the main thread idling, reading parameters, saving and restoring the state meanwhile.
TEST(NksAudioTest, AudioAutomationAndTheMainThreadRunTogether) {
    Loaded loaded;
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.resume();
    EXPECT_GE(test::runHostThreadsTogether(plugin, kParameterCount), 20);
    for (int c = 0; c < kOutputCount; ++c)
        ASSERT_TRUE(test::allFinite(std::vector<float>(plugin.output(c), plugin.output(c) + 256)));
}

// A click on "RANDOM!" (index 191) makes one random kit wherever in it the host saves the chunk.
TEST(NksAudioTest, EveryRandomKitClickMakesOneKitWhereverTheHostSavesTheChunk) {
    test::expectEveryRandomKitClickToMakeOneKit([] {
        return std::make_unique<test::Vst2ClickHost<Loaded>>([](Loaded& loaded) { loaded.load(); },
                                                             [](Loaded&) { return 191; });
    });
}

}  // namespace
}  // namespace skinthunder::nkstest
