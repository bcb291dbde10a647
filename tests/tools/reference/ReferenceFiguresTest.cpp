// The figures and their comparison: what a render must keep to pass, and what fails it.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tools/reference/ReferenceFigures.h"

namespace skinthunder::reference {
namespace {

// Two buses of two channels, 2500 frames (two whole blocks and a short one): bus 0 sounds
// with a different signal on each side, bus 1 is silent.
RenderedBuses fixture() {
    // Indexed as buses[bus][channel][frame] and zero-filled, so bus 1 stays silent unless a case
    // writes into it; with blocks of 1024 frames, 2500 frames split into 1024, 1024 and a short
    // block of 452.
    RenderedBuses buses(2, std::vector<std::vector<float>>(2, std::vector<float>(2500, 0.0f)));
    for (int k = 0; k < 2500; ++k) {
        // The two sides differ in amplitude (0.5 against 0.3) and in frequency, so exchanging them
        // changes every block's figures, which the "channels swapped" case relies on.
        buses[0][0][k] = static_cast<float>(0.5 * std::sin(0.01 * k));
        buses[0][1][k] = static_cast<float>(0.3 * std::cos(0.023 * k));
    }
    return buses;
}

TEST(ReferenceFigures, EnergyIsTheSumOfSquaresAndProjectionsUseTheirSigns) {
    // A constant 0.5 squares to 0.25 at every frame, so each block's energy is simply its frame
    // count times 0.25.
    RenderedBuses buses(1, std::vector<std::vector<float>>(1, std::vector<float>(1500, 0.5f)));
    const ScenarioFigures figures = computeFigures("constant", buses);
    ASSERT_EQ(figures.channels.size(), 1u);
    // 1500 frames give one full block of 1024 and a short block of 476; the short block is kept,
    // not dropped.
    ASSERT_EQ(figures.channels[0].blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(figures.channels[0].blocks[0].energy, 1024 * 0.25);
    EXPECT_DOUBLE_EQ(figures.channels[0].blocks[1].energy, 476 * 0.25);
    for (int p = 0; p < kProjections; ++p) {
        double expected = 0.0;
        // The sign index k runs over the absolute frames 1024..1499, not over positions within the
        // block, so the signs follow the frame's place in the whole render.
        for (int k = 1024; k < 1500; ++k)
            expected += 0.5 * projectionSign(k, p);
        EXPECT_DOUBLE_EQ(figures.channels[0].blocks[1].projection[p], expected);
    }
    // frames holds the full rendered length, short block included.
    EXPECT_EQ(figures.frames, 1500);
}

TEST(ReferenceFigures, SilentBusesAreLeftOut) {
    // Bus 1 of the fixture is all zeros, so only the two channels of bus 0 remain, in channel
    // order.
    const ScenarioFigures figures = computeFigures("fixture", fixture());
    ASSERT_EQ(figures.channels.size(), 2u);
    EXPECT_EQ(figures.channels[0].bus, 0);
    EXPECT_EQ(figures.channels[1].channel, 1);
}

TEST(ReferenceFigures, SignsAreBalancedAndDifferPerProjection) {
    // Each entry adds +1 for a positive sign and -1 otherwise, so a balanced sign sequence keeps
    // it near zero.
    int sum[kProjections] = {};
    int agree = 0;
    for (int k = 0; k < 100000; ++k) {
        for (int p = 0; p < kProjections; ++p)
            sum[p] += projectionSign(k, p) > 0 ? 1 : -1;
        // Projections 0 and 1 are compared frame by frame; unrelated signs agree on about half of
        // the 100000 frames.
        agree += projectionSign(k, 0) == projectionSign(k, 1) ? 1 : 0;
    }
    for (int p = 0; p < kProjections; ++p)
        EXPECT_LT(std::abs(sum[p]), 1500) << p;
    EXPECT_NEAR(agree, 50000, 1500);
}

TEST(ReferenceFigures, WriteAndReadKeepTheFigures) {
    // Two scenarios with identical data but different names, so the read-back must keep them apart
    // and in order.
    const std::vector<ScenarioFigures> written = {computeFigures("a", fixture()), computeFigures("b", fixture())};
    std::stringstream text;
    writeFigures(text, written);
    std::vector<ScenarioFigures> read;
    std::string error;
    ASSERT_TRUE(readFigures(text, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, "b");
    EXPECT_EQ(read[1].frames, 2500);
    // The in-memory figures are compared with their copy read from text, so any precision the text
    // loses shows up in worstDb.
    const Comparison comparison = compareFigures(written[0], read[0]);
    EXPECT_TRUE(comparison.passed);
    EXPECT_LT(comparison.worstDb, -140.0) << "eight digits in the file";
}

TEST(ReferenceFigures, DamagedFilesAreRefused) {
    // The cases in turn: empty input, a wrong first line, a bus line before any scenario line, a
    // channel that announces 2 blocks but gives 1, a non-numeric field, and a block line starting
    // with 1 where the accepted lines start with 0.
    const char* damaged[] = {
        "",
        "something else\n",
        "skinthunder-reference-figures 1\nbus 0 channel 0 blocks 1\n0 1 1 1 1 1\n",
        "skinthunder-reference-figures 1\nscenario a frames 10\nbus 0 channel 0 blocks 2\n0 1 1 1 1 1\n",
        "skinthunder-reference-figures 1\nscenario a frames 10\nbus 0 channel 0 blocks 1\n0 1 1 1 x 1\n",
        "skinthunder-reference-figures 1\nscenario a frames 10\nbus 0 channel 0 blocks 1\n1 1 1 1 1 1\n",
    };
    for (const char* text : damaged) {
        std::istringstream in(text);
        std::vector<ScenarioFigures> read;
        std::string error;
        // Only the refusal is checked here; the error text is not examined.
        EXPECT_FALSE(readFigures(in, read, error)) << text;
    }
}

// What the stored-figures test relies on: a change of -94 dB fails, -114 dB passes; swapped,
// misrouted or shortened channels fail.
TEST(ReferenceFigures, ComparisonFailsChangesAboveMinus100Db) {
    const ScenarioFigures reference = computeFigures("fixture", fixture());
    struct Case {
        const char* what;
        void (*change)(RenderedBuses&);
        bool passes;
    };
    // A gain g changes each sample by g-1 times itself: 20·log10(0.000002) is about -114 dB and
    // 20·log10(0.00002) about -94 dB, on either side of the -100 dB limit; 3e-8 is about -150 dB
    // and 1e-4 is -80 dB.
    const Case cases[] = {
        {"unchanged", [](RenderedBuses&) {}, true},
        {"gain 1.000002 (-114 dB)",
         [](RenderedBuses& b) {
             for (float& v : b[0][0])
                 v *= 1.000002f;
         },
         true},
        {"gain 1.00002 (-94 dB)",
         [](RenderedBuses& b) {
             for (float& v : b[0][0])
                 v *= 1.00002f;
         },
         false},
        {"one frame off by 1e-3", [](RenderedBuses& b) { b[0][1][1700] += 1e-3f; }, false},
        {"channels swapped", [](RenderedBuses& b) { std::swap(b[0][0], b[0][1]); }, false},
        {"sent to the other bus", [](RenderedBuses& b) { std::swap(b[0], b[1]); }, false},
        {"a silent bus gets dust of -150 dB", [](RenderedBuses& b) { b[1][0][3] = 3e-8f; }, true},
        {"a silent bus sounds", [](RenderedBuses& b) { b[1][0][3] = 1e-4f; }, false},
        {"one block shorter",
         [](RenderedBuses& b) {
             // Dropping 1024 frames leaves 1476, so every channel has one block fewer than the
             // reference.
             for (auto& bus : b)
                 for (auto& channel : bus)
                     channel.resize(2500 - 1024);
         },
         false},
    };
    for (const Case& c : cases) {
        RenderedBuses changed = fixture();
        // change is a plain function pointer, which the capture-free lambdas above convert to.
        c.change(changed);
        const Comparison comparison = compareFigures(reference, computeFigures("fixture", changed));
        EXPECT_EQ(comparison.passed, c.passes) << c.what;
    }
}

}  // namespace
}  // namespace skinthunder::reference
