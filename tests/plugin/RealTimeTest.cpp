// The real bundle's process call never allocates: thousands of blocks through the host with
// notes, parameter changes (effect types, bypasses, region points, RANDOM!), tempo changes,
// play and stop, step patterns, pad commands, states restored while audio runs and timer
// ticks in between, as a host's main thread would interleave them.

#include "tests/plugin/PluginTestHost.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

// A small deterministic generator, so that a failure can be replayed.
class Lcg {
public:
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    double unit() { return (next() & 0xFFFFFF) / double(0xFFFFFF); }

private:
    uint32_t state = 12345u;
};

TEST(RealTimeTest, ProcessNeverAllocatesThroughTheRealBundle) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(48000.0, 512)) << host.error;
    auto& instance = *host.instance;
    auto& transport = instance.transport();
    Lcg random;

    // Every strip plays a pattern from the start; loops on the loop strips.
    for (int32_t strip = 0; strip < 16; ++strip) {
        StepPattern pattern{};
        pattern.strip = strip;
        pattern.stepCount = 16;
        for (int32_t step = strip % 3; step < 16; step += 3)
            pattern.steps[step] = 1;
        ASSERT_EQ(host.sendRecord(command::kUpdateNotes, pattern), kResultOk);
    }
    const std::vector<char> savedState = host.state();

    const int32_t blockSizes[] = {512, 1, 17, 64, 300, 0, 512};
    size_t allocations = 0;
    size_t worstBlock = 0;
    const int32_t kBlocks = 6000;
    for (int32_t block = 0; block < kBlocks; ++block) {
        // Host side of the block: notes, parameters, transport.
        for (int32_t k = random.below(4); k > 0; --k) {
            const auto pitch = static_cast<int16>(random.below(140) - 6);  // some outside 0..127
            if (random.below(3) == 0)
                instance.inputEvents().addNoteOff(random.below(600) - 40, pitch, 0.5f);
            else
                instance.inputEvents().addNoteOn(random.below(600) - 40, pitch, static_cast<float>(random.unit()));
        }
        for (int32_t k = random.below(6); k > 0; --k) {
            static const int32_t ids[] = {0,   16,  32,  80,  96,  112, 176, 177, 178, 181, 182, 184, 185, 191,
                                          209, 225, 241, 257, 273, 289, 305, 321, 338, 354, 370, 386, 402, 418};
            const int32_t id = ids[random.below(static_cast<int32_t>(std::size(ids)))] + random.below(16);
            instance.inputParameterChanges().addChange(static_cast<Vst::ParamID>(id), random.below(64), random.unit());
        }
        // Effect parameters of every kind now and then.
        if (block % 7 == 0)
            instance.inputParameterChanges().addChange(static_cast<Vst::ParamID>(467 + random.below(704)), 0,
                                                       random.unit());
        if (block % 50 == 0)
            transport.tempo = 60.0 + random.below(140);
        if (block % 300 == 0)
            transport.playing = !transport.playing;
        if (block % 900 == 450)
            transport.locate(random.below(48000 * 30), 48000.0);

        const int32_t frames = blockSizes[block % std::size(blockSizes)];
        {
            test::AllocationCounter counter;
            ASSERT_TRUE(host.process(frames));
            allocations += counter.count();
            worstBlock = std::max(worstBlock, counter.count());
        }

        // Main-thread side between blocks.
        if (block % 3 == 0)
            host.tick();
        if (block % 40 == 0)
            host.sendInt(command::kPlaySound, random.below(18) - 1);
        if (block % 40 == 20)
            host.sendInt(command::kStopSound, random.below(16));
        if (block % 500 == 250) {
            StepPattern pattern{};
            pattern.strip = random.below(16);
            pattern.stepCount = 1 + random.below(128);
            pattern.steps[0] = 1;
            pattern.steps[pattern.stepCount / 2] = 1;
            host.sendRecord(command::kUpdateNotes, pattern);
        }
        if (block % 1000 == 999) {
            ASSERT_TRUE(instance.setComponentState(savedState));  // applied by the next block
        }
    }
    EXPECT_EQ(allocations, 0u) << "worst block: " << worstBlock;
    host.tick();
    EXPECT_GT(host.spy.count(command::kSyncParam), 0u) << "the restored states came through";
}

}  // namespace
}  // namespace skinthunder::plugintest
