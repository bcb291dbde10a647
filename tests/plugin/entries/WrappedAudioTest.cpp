// Audio and state through the VST2 entries of Skinthunder and SkinthunderAAX: notes on the
// outputs their strips are routed to and at their frames, rates and odd block sizes, the chunk
// and its restore, hostile chunks, a processReplacing that allocates nothing, and a RANDOM!
// click with the chunk saved at every point of it.

#include "tests/support/Vst2HostScenes.h"
#include "tests/support/SpoiltChunks.h"
#include "tests/plugin/entries/DeliverableHost.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/RandomKitClicks.h"
#include "tests/support/Signals.h"
#include "tools/vst2host/Render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::entrytest {
namespace {

using namespace skinthunder::vst2host;

class WrappedAudioTest : public ::testing::TestWithParam<Deliverable> {};

// The first frame whose sample is not 0; -1 for silence.
int firstSound(const std::vector<float>& channel) {
    for (size_t k = 0; k < channel.size(); ++k)
        if (channel[k] != 0.0f)
            return static_cast<int>(k);
    return -1;
}

// Notes 36, 37 and 38 play strips 1, 2 and 3. Strip 1 is routed to bus 3, strip 2 to bus 6,
// strip 3 stays on bus 1; each sound starts on its own bus right after its note's frame, and no
// other output carries anything.
TEST_P(WrappedAudioTest, NotesSoundOnTheBusesTheirStripsAreRoutedToFromTheirFrames) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    const int outIndex1 = loaded.indexOf("Out index 1");
    const int outIndex2 = loaded.indexOf("Out index 2");
    ASSERT_GE(outIndex1, 0);
    ASSERT_GE(outIndex2, 0);
    plugin.setParameter(outIndex1, 2.0f / 15.0f);  // bus index round(15 x value) = 2
    plugin.setParameter(outIndex2, 5.0f / 15.0f);

    RenderOptions options;
    options.sampleRate = 44100.0;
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
            EXPECT_GT(first, e.noteFrame - 1) << "nothing before the note";
            EXPECT_LE(first, e.noteFrame + 4) << "the sound starts with its note";
        }
    }
    for (int channel = 0; channel < 32; ++channel) {
        const int bus = channel / 2;
        if (bus != 0 && bus != 2 && bus != 5) {
            EXPECT_EQ(firstSound(result.channels[static_cast<size_t>(channel)]), -1) << "output " << channel + 1;
        }
    }
    EXPECT_TRUE(test::allFinite(result.channels[4], result.channels[5]));
}

// The same note 97 frames later gives the same sound 97 frames later: notes are placed at their
// frames inside the blocks, not at block starts (which would move it by 64). The engine's
// per-block smoothing makes the two renders differ a little; the shape is the same.
TEST_P(WrappedAudioTest, ANoteLaterByAFewFramesSoundsLaterByExactlyThoseFrames) {
    constexpr int kShift = 97;
    std::vector<std::vector<float>> renders;
    for (int start : {200, 200 + kShift}) {
        Loaded loaded(GetParam());
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        RenderOptions options;
        options.frames = 6000;
        options.blockSizes = {64};
        RenderResult result;
        ASSERT_TRUE(render(*loaded.plugin, {{start, {0x90, 36, 127}}}, options, result, loaded.error));
        renders.push_back(result.channels[0]);
    }
    ASSERT_GT(firstSound(renders[0]), 0);
    EXPECT_EQ(firstSound(renders[1]), firstSound(renders[0]) + kShift);
    float peak = 0.0f, worst = 0.0f;
    for (int k = 0; k + kShift < 6000; ++k) {
        peak = std::max(peak, std::fabs(renders[0][static_cast<size_t>(k)]));
        worst = std::max(worst,
                         std::fabs(renders[1][static_cast<size_t>(k + kShift)] - renders[0][static_cast<size_t>(k)]));
    }
    EXPECT_LT(worst, 0.05f * peak);
}

// A host's blocks larger than the processor takes are rendered in pieces of a size it takes.
TEST_P(WrappedAudioTest, HugeHostBlocksSoundAsSmallOnes) {
    for (const test::HugeHostBlocks& blocks : test::kHugeHostBlocks) {
        SCOPED_TRACE(blocks.what);
        Loaded large(GetParam());
        Loaded small(GetParam());
        ASSERT_TRUE(large.ok() && small.ok()) << large.error << small.error;
        test::expectHugeHostBlocksToSoundAsSmallOnes(blocks, *large.plugin, *small.plugin);
    }
}

TEST_P(WrappedAudioTest, EveryRateAndOddBlockSizesGiveCleanSound) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        Loaded loaded(GetParam());
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        RenderResult result;
        float peak = 0.0f;
        ASSERT_NO_FATAL_FAILURE(
            test::renderAtOddBlockSizes(*loaded.plugin, test::kitNotesSevenFramesApart(), rate, result, peak));
        EXPECT_GT(peak, 0.01f);
        EXPECT_LT(peak, 16.0f);
        EXPECT_GE(firstSound(result.channels[0]), 0);
    }
}

// The chunk is the engine's state: get, set and get give the same bytes, and the host reads the
// restored parameters after the restore. Suspended, at once (the processor's report reaches the
// controller through the wrapper's messages and run loop within the call); while processing, after
// the next block and the host's idle (the engine applies a state at the start of a block).
TEST_P(WrappedAudioTest, TheChunkComesBackWholeAndTheHostReadsTheRestoredValues) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    const int volume1 = loaded.indexOf("Volume 1");
    const int pan1 = loaded.indexOf("Pan 1");
    plugin.prepare(44100.0, 256);
    plugin.resume();
    plugin.setParameter(volume1, 0.25f);
    plugin.setParameter(pan1, 0.75f);
    plugin.process(256);
    const std::vector<uint8_t> chunk = plugin.getChunk();
    ASSERT_GT(chunk.size(), 9472u) << "at least the 1184 parameters as doubles";

    const auto spoilValues = [&] {
        plugin.setParameter(volume1, 0.9f);
        plugin.setParameter(pan1, 0.1f);
        plugin.process(256);
        plugin.idle();
        ASSERT_EQ(plugin.getParameter(volume1), 0.9f);
    };

    // While processing.
    spoilValues();
    ASSERT_EQ(plugin.setChunk(chunk), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (plugin.getParameter(volume1) != 0.25f && std::chrono::steady_clock::now() < end) {
        plugin.process(256);
        plugin.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(plugin.getParameter(volume1), 0.25f);
    EXPECT_EQ(plugin.getParameter(pan1), 0.75f);
    EXPECT_EQ(plugin.getChunk(), chunk);

    // Suspended.
    spoilValues();
    plugin.suspend();
    ASSERT_EQ(plugin.setChunk(chunk), 1);
    EXPECT_EQ(plugin.getParameter(volume1), 0.25f);
    EXPECT_EQ(plugin.getParameter(pan1), 0.75f);
    EXPECT_EQ(plugin.getChunk(), chunk);
}

// Chunks spoilt in every way a file or a host can spoil them: the effect refuses or takes each
// without harm (the sanitizer build watches the reads) and plays on.
TEST_P(WrappedAudioTest, SpoiltChunksAreRefusedOrTakenWithoutHarm) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 128);
    plugin.resume();
    const std::vector<uint8_t> good = plugin.getChunk();
    ASSERT_FALSE(good.empty());
    std::mt19937 random(1234);
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<uint8_t> spoilt = test::spoiltChunk(good, round, random);
        accepted += plugin.setChunk(spoilt) == 1 ? 1 : 0;
        plugin.sendEvents({{0, {0x90, 36, 100}}});
        plugin.process(128);
        for (int c = 0; c < kOutputCount; ++c)
            for (int k = 0; k < 128; ++k)
                ASSERT_TRUE(std::isfinite(plugin.output(c)[k])) << round;
    }
    EXPECT_LT(accepted, 60);
    EXPECT_EQ(plugin.setChunk(good), 1);
    EXPECT_EQ(plugin.getChunk(), good);
}

TEST_P(WrappedAudioTest, ProcessReplacingAndEventsAllocateNothing) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(48000.0, 512);
    plugin.resume();
    const int volume = loaded.indexOf("Volume");
    const std::vector<HostMidiEvent> notes{{0, {0x90, 36, 100}}, {100, {0x90, 40, 90}}, {300, {0x80, 36, 0}}};
    for (int warm = 0; warm < 8; ++warm)
        plugin.process(512);
    test::AllocationCounter counter;
    for (int block = 0; block < 100; ++block) {
        plugin.setParameter(volume, static_cast<float>(block % 10) / 10.0f);
        plugin.sendEvents(notes);
        plugin.process(block % 3 == 0 ? 511 : 512);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// A host's threads as they come: audio blocks with notes on one, automation from another, and
// the main thread idling, reading parameters and saving and restoring the state meanwhile.
TEST_P(WrappedAudioTest, AudioAutomationAndTheMainThreadRunTogether) {
    Loaded loaded(GetParam());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Plugin& plugin = *loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.resume();
    EXPECT_GE(test::runHostThreadsTogether(plugin, kParameterCount), 20);
    for (int c = 0; c < kOutputCount; ++c)
        ASSERT_TRUE(test::allFinite(std::vector<float>(plugin.output(c), plugin.output(c) + 256)));
}

// A click on "RANDOM!" makes one random kit wherever in it the host saves the chunk.
TEST_P(WrappedAudioTest, EveryRandomKitClickMakesOneKitWhereverTheHostSavesTheChunk) {
    const Deliverable deliverable = GetParam();
    test::expectEveryRandomKitClickToMakeOneKit([deliverable] {
        return std::make_unique<test::Vst2ClickHost<Loaded>>(
            [deliverable](Loaded& loaded) { loaded.load(deliverable); },
            [](Loaded& loaded) { return loaded.indexOf("RANDOM!"); });
    });
}

INSTANTIATE_TEST_SUITE_P(Deliverables, WrappedAudioTest, ::testing::Values(kSkinthunder, kSkinthunderAax),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skinthunder::entrytest
