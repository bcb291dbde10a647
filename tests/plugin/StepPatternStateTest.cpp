// Step patterns in the state the host saves, through the real bundle: patterns painted as the
// editor sends them, saved by the host, restored into a new instance that plays them on the
// grid when the transport runs and shows them to its editor; an older state leaves an
// instance's patterns as they are.

#include "tests/plugin/PluginTestHost.h"
#include "tests/support/StepPatternChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;
using test::PaintedPattern;
using test::stepPatternOf;

constexpr double kSamplesPerBeat = 22050.0;  // 120 BPM at 44100 Hz
constexpr int kBars = 2;
constexpr int kBlocks = 689;  // two bars, up to the block of the third bar's first step

// Strip 1 plays on bus 1; strip 2 is routed to bus 4, so each strip's sounds are its own.
const PaintedPattern kStripOne{0, 16, {0, 4, 8, 12}};
const PaintedPattern kStripTwo{1, 32, {2, 19}};
constexpr int32_t kStripTwoBus = 3;

std::vector<uint8_t> bytesOf(const std::vector<char>& state) {
    return std::vector<uint8_t>(state.begin(), state.end());
}

// An instance with strip 2 routed to bus 4 and both strips' patterns painted: its saved state.
std::vector<uint8_t> paintedState() {
    PluginHost painter;
    EXPECT_TRUE(painter.ok() && painter.prepare(44100.0, 256)) << painter.error;
    if (!painter.ok())
        return {};
    painter.instance->inputParameterChanges().addChange(param::kOutIndex + 1, 0, kStripTwoBus / 15.0);
    EXPECT_TRUE(painter.process(256));
    for (const PaintedPattern& p : {kStripOne, kStripTwo})
        EXPECT_EQ(painter.sendRecord(command::kUpdateNotes, stepPatternOf(p)), kResultOk);
    return bytesOf(painter.state());
}

// Runs the transport from beat 0 at 120 BPM for `blocks` blocks of 256 frames; the left channel
// of each bus asked for.
std::vector<std::vector<float>> playFromTheTop(PluginHost& host, const std::vector<int32_t>& buses, int blocks) {
    host.instance->transport().playing = true;
    std::vector<std::vector<float>> heard(buses.size());
    for (int block = 0; block < blocks; ++block) {
        EXPECT_TRUE(host.process(256));
        for (size_t i = 0; i < buses.size(); ++i) {
            const float* left = host.instance->outputChannel(buses[i], 0);
            heard[i].insert(heard[i].end(), left, left + 256);
        }
    }
    return heard;
}

TEST(StepPatternStateTest, PaintedPatternsComeBackInANewInstanceAndPlayOnTheGrid) {
    const std::vector<uint8_t> state = paintedState();
    ASSERT_FALSE(state.empty());

    PluginHost player;
    ASSERT_TRUE(player.ok() && player.prepare(44100.0, 256)) << player.error;
    ASSERT_TRUE(player.instance->setComponentState(std::vector<char>(state.begin(), state.end())));
    const auto heard = playFromTheTop(player, {0, kStripTwoBus}, kBlocks);
    EXPECT_TRUE(test::onGrid(test::onsets(heard[0]), test::stepFrames(kStripOne, kBars, kSamplesPerBeat)))
        << "strip 1 on bus 1";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(kStripTwo, kBars, kSamplesPerBeat)))
        << "strip 2 on bus 4";

    // The new instance's editor is shown the patterns it plays.
    player.spy.clear();
    player.tick();
    const RecordedMessage* shown = player.spy.last(command::kSetStepPatterns);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->bytes.size(), 16 * sizeof(StepPattern));
    for (const PaintedPattern& p : {kStripOne, kStripTwo}) {
        StepPattern row{};
        std::memcpy(&row, shown->bytes.data() + p.strip * sizeof(StepPattern), sizeof row);
        EXPECT_EQ(row.stepCount, p.stepCount) << p.strip;
        std::vector<int> on;
        for (int step = 0; step < 128; ++step)
            if (row.steps[step] != 0)
                on.push_back(step);
        EXPECT_EQ(on, p.steps) << p.strip;
    }
}

// A state saved before the patterns were kept (version 7: the same chunk without them) is
// taken, strip 2's routing with it, and the instance's own patterns go on playing.
TEST(StepPatternStateTest, AnOlderStateLeavesTheInstancesPatternsAsTheyAre) {
    const std::vector<uint8_t> old = test::asVersion7(paintedState());
    ASSERT_FALSE(old.empty());

    PluginHost keeper;
    ASSERT_TRUE(keeper.ok() && keeper.prepare(44100.0, 256)) << keeper.error;
    const PaintedPattern own{1, 8, {1, 6}};
    ASSERT_EQ(keeper.sendRecord(command::kUpdateNotes, stepPatternOf(own)), kResultOk);
    ASSERT_TRUE(keeper.process(256));
    ASSERT_TRUE(keeper.instance->setComponentState(std::vector<char>(old.begin(), old.end())));
    EXPECT_EQ(PluginHost::parameterInState(keeper.state(), param::kOutIndex + 1), kStripTwoBus / 15.0)
        << "the older state was taken";

    const auto heard = playFromTheTop(keeper, {0, kStripTwoBus}, kBlocks);
    EXPECT_TRUE(test::onsets(heard[0]).empty()) << "strip 1 keeps its empty pattern";
    EXPECT_TRUE(test::onGrid(test::onsets(heard[1]), test::stepFrames(own, kBars, kSamplesPerBeat)))
        << "strip 2's own pattern, on the bus of the older state";
}

}  // namespace
}  // namespace skinthunder::plugintest
