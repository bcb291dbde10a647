// SkinthunderNKS keeps the strips' step patterns in its chunk, through the headless VST2 host:
// a chunk that holds patterns is taken, handed out again with them, and a new instance given it
// plays them on the grid while the host's transport plays; a chunk from before the patterns
// were kept (version 7) is taken and leaves the instance's patterns as they are.

#include "tests/support/StepPatternChunks.h"
#include "tests/vst2/NksHost.h"
#include "tools/vst2host/Render.h"

#include <gtest/gtest.h>

#include <vector>

namespace skinthunder::nkstest {
namespace {

using namespace skinthunder::vst2host;
using test::PaintedPattern;

constexpr double kSamplesPerBeat = 22050.0;  // 120 BPM at 44100 Hz
constexpr int kBars = 2;
constexpr int64_t kFrames = 689 * 256;  // two bars, up to the block of the third bar's first step

// Strip 1 plays on bus 1 (output 1); strip 2 is routed to bus 4 (output 7).
const PaintedPattern kStripOne{0, 16, {0, 4, 8, 12}};
const PaintedPattern kStripTwo{1, 32, {2, 19}};
constexpr int kStripTwoBus = 3;

// An instance with strip 2 routed to bus 4 that takes a chunk with both strips' patterns: the
// chunk it hands out afterwards.
std::vector<uint8_t> paintedChunk() {
    Loaded painter;
    EXPECT_TRUE(painter.ok()) << painter.error;
    if (!painter.ok())
        return {};
    painter.plugin->setParameter(kOutIndex1 + 1, kStripTwoBus / 15.0f);
    const std::vector<uint8_t> painted = test::withPatterns(painter.plugin->getChunk(), {kStripOne, kStripTwo});
    EXPECT_EQ(painter.plugin->setChunk(painted), 1);
    return painter.plugin->getChunk();
}

// The transport plays from beat 0 at 120 BPM: the left outputs of bus 1 and of strip 2's bus.
std::vector<std::vector<float>> playFromTheTop(Loaded& loaded) {
    RenderOptions options;
    options.frames = kFrames;
    options.blockSizes = {256};
    options.playing = true;
    RenderResult result;
    EXPECT_TRUE(render(*loaded.plugin, {}, options, result, loaded.error)) << loaded.error;
    if (result.channels.size() != 32)
        return {std::vector<float>(), std::vector<float>()};
    return {result.channels[0], result.channels[2 * kStripTwoBus]};
}

TEST(NksStepPatternTest, PatternsInTheChunkComeBackInANewInstanceAndPlayOnTheGrid) {
    const std::vector<uint8_t> saved = paintedChunk();
    for (const PaintedPattern& p : {kStripOne, kStripTwo}) {
        const PaintedPattern stored = test::storedPattern(saved, p.strip);
        EXPECT_EQ(stored.stepCount, p.stepCount) << "the effect hands out the patterns it took";
        EXPECT_EQ(stored.steps, p.steps) << p.strip;
    }

    Loaded player;
    ASSERT_TRUE(player.ok()) << player.error;
    ASSERT_EQ(player.plugin->setChunk(saved), 1);
    const auto heard = playFromTheTop(player);
    EXPECT_TRUE(test::onGrid(test::onsets(heard[0]), test::stepFrames(kStripOne, kBars, kSamplesPerBeat)))
        << "strip 1 on bus 1";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(kStripTwo, kBars, kSamplesPerBeat)))
        << "strip 2 on bus 4";
}

TEST(NksStepPatternTest, AnOlderChunkLeavesTheInstancesPatternsAsTheyAre) {
    const std::vector<uint8_t> old = test::asVersion7(paintedChunk());

    Loaded keeper;
    ASSERT_TRUE(keeper.ok()) << keeper.error;
    const PaintedPattern own{1, 8, {1, 6}};
    ASSERT_EQ(keeper.plugin->setChunk(test::withPatterns(keeper.plugin->getChunk(), {own})), 1);
    ASSERT_EQ(keeper.plugin->setChunk(old), 1);
    EXPECT_EQ(keeper.plugin->getParameter(kOutIndex1 + 1), kStripTwoBus / 15.0f) << "the older chunk was taken";

    const auto heard = playFromTheTop(keeper);
    EXPECT_TRUE(test::onsets(heard[0]).empty()) << "strip 1 keeps its empty pattern";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(own, kBars, kSamplesPerBeat)))
        << "strip 2's own pattern, on the bus of the older chunk";
}

}  // namespace
}  // namespace skinthunder::nkstest
