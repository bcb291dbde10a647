// The step strip through an offscreen frame: which cells a click, a drag and a right drag
// change, the "updatenotes" payload each change sends, the play mark from the song position,
// and the cells' colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "controls/SequencerStrip.h"
#include "tests/controls/support/ControlFrame.h"
#include "tests/controls/support/PixelMatch.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using Kind = RecordingPlugin::Kind;

// The strip as the sample rows show it: 640 x 20, 16 steps of 40 pixels.
constexpr double kL = 100, kT = 20, kW = 640, kH = 20;
constexpr double kCell = kW / 16;
constexpr int32_t kStrip = 7;
constexpr CColor kOn{28, 172, 245, 255};
constexpr CColor kLight{88, 88, 88, 255};
constexpr CColor kDark{55, 55, 55, 255};

// The pattern of one "updatenotes" message, decoded by its layout: int32 strip, int32 step
// count, 128 step bytes.
struct Pattern {
    int32_t strip = -1;
    int32_t count = -1;
    std::set<int> on;
};

Pattern decode(const RecordingPlugin::Entry& e) {
    Pattern p;
    EXPECT_EQ(e.kind, Kind::Binary);
    EXPECT_EQ(e.command, "updatenotes");
    EXPECT_EQ(e.bytes.size(), 136u);
    if (e.bytes.size() != 136)
        return p;
    std::memcpy(&p.strip, e.bytes.data(), 4);
    std::memcpy(&p.count, e.bytes.data() + 4, 4);
    for (int i = 0; i < 128; ++i) {
        if (e.bytes[8 + static_cast<size_t>(i)] == 1)
            p.on.insert(i);
        else
            EXPECT_EQ(e.bytes[8 + static_cast<size_t>(i)], 0) << "step " << i;
    }
    return p;
}

class StepStripTest : public ControlFrameTest {
protected:
    StepStripTest() {
        frameWidth = 800;
        frameHeight = 60;
    }
    void SetUp() override {
        ControlFrameTest::SetUp();
        strip = add(new SequencerStrip(CRect(kL, kT, kL + kW, kT + kH), &editor, kStrip, 16));
        window().paintAll();
    }
    // The middle of step i's cell, offset by dx.
    double x(int step, double dx = 20) const { return kL + step * kCell + dx; }
    static constexpr double y = kT + 10;

    // The steps each message switched on, in order.
    std::vector<std::set<int>> sentPatterns() {
        std::vector<std::set<int>> out;
        for (const auto& e : plugin().log) {
            const Pattern p = decode(e);
            EXPECT_EQ(p.strip, kStrip);
            EXPECT_EQ(p.count, 16);
            out.push_back(p.on);
        }
        return out;
    }
    std::set<int> stepsOn() const {
        std::set<int> on;
        for (int i = 0; i < strip->getStepCount(); ++i)
            if (strip->isStepOn(i))
                on.insert(i);
        return on;
    }

    SequencerStrip* strip = nullptr;
};

using Patterns = std::vector<std::set<int>>;

TEST_F(StepStripTest, AClickTogglesTheCellUnderThePointerWithOneMessageEach) {
    down(kL + 45, y);
    EXPECT_EQ(sentPatterns(), (Patterns{{1}}));
    up(kL + 45, y);
    EXPECT_EQ(sentPatterns(), (Patterns{{1}}));
    click(kL + 45, y);
    EXPECT_EQ(sentPatterns(), (Patterns{{1}, {}}));
    // Cell boundaries: x - L over 40, truncated.
    click(kL + 0, y);
    click(kL + 39.9, y);  // same cell again: off
    click(kL + 40, y);
    click(kL + 639.5, y);
    EXPECT_EQ(sentPatterns(), (Patterns{{1}, {}, {0}, {}, {1}, {1, 15}}));
}

TEST_F(StepStripTest, ALeftDragSwitchesOnEachCellItEntersWithOneMessagePerCell) {
    down(x(1), y, kLButton);
    move(x(1, 30), y, kLButton);  // within the cell: nothing
    move(x(2), y, kLButton);
    move(x(2, 25), y, kLButton);
    move(x(3), y, kLButton);
    move(x(4), y, kLButton);
    up(x(4), y, kLButton);
    EXPECT_EQ(sentPatterns(), (Patterns{{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}}));
    EXPECT_EQ(stepsOn(), (std::set<int>{1, 2, 3, 4}));

    // Dragging back over cells that are on sends again but keeps them on; the pointer beyond
    // the strip (the press holds it) counts as the last cell.
    plugin().clear();
    down(x(6), y, kLButton);
    move(x(5), y, kLButton);
    move(kL + kW + 50, y, kLButton);
    up(kL + kW + 50, y, kLButton);
    EXPECT_EQ(sentPatterns(), (Patterns{{1, 2, 3, 4, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 15}}));
}

TEST_F(StepStripTest, MovingOverSixteenPixelsWithinTheCellJustSwitchedOffSwitchesItOnAgain) {
    strip->setStep(2, true);
    down(x(2, 10), y, kLButton);  // off
    move(x(2, 26), y, kLButton);  // 16 pixels: not yet
    EXPECT_FALSE(strip->isStepOn(2));
    move(x(2, 26.9), y, kLButton);  // still 16 once truncated
    EXPECT_FALSE(strip->isStepOn(2));
    move(x(2, 27), y, kLButton);  // 17
    EXPECT_TRUE(strip->isStepOn(2));
    move(x(2, 30), y, kLButton);  // already on: nothing more
    up(x(2, 30), y, kLButton);
    EXPECT_EQ(sentPatterns(), (Patterns{{}, {2}}));
}

TEST_F(StepStripTest, ARightDragSwitchesOffEveryCellItEnters) {
    for (int i : {0, 1, 2, 3, 5})
        strip->setStep(i, true);
    EXPECT_TRUE(plugin().log.empty()) << "setting steps from outside sends nothing";
    down(x(1), y, kRButton);
    move(x(2), y, kRButton);
    move(x(3), y, kRButton);
    move(x(3, 35), y, kRButton);
    move(x(4), y, kRButton);  // already off: sent again, still off
    up(x(4), y, kRButton);
    EXPECT_EQ(sentPatterns(), (Patterns{{0, 2, 3, 5}, {0, 3, 5}, {0, 5}, {0, 5}}));
    EXPECT_EQ(stepsOn(), (std::set<int>{0, 5}));

    // A right press on a cell that is off changes and sends nothing.
    plugin().clear();
    click(x(7), y, kRButton);
    EXPECT_TRUE(plugin().log.empty());
}

TEST_F(StepStripTest, OtherButtonsAreHandledButChangeNothing) {
    for (int32_t buttons : {int32_t(kMButton), int32_t(kLButton | kRButton), int32_t(kButton4)}) {
        click(x(3), y, buttons);
        EXPECT_TRUE(stepsOn().empty()) << buttons;
    }
    EXPECT_TRUE(plugin().log.empty());
    click(x(3), y, 0x12);  // Shift+left is still a left click
    EXPECT_EQ(sentPatterns(), (Patterns{{3}}));
}

TEST_F(StepStripTest, ACellPastTheLastStepIsClampedOnThePress) {
    // A left edge off the pixel grid: x - trunc(L) reaches 16 cells inside the view.
    auto* shifted = add(new SequencerStrip(CRect(100.5, 45, 740.5, 55), &editor, 2, 16));
    EXPECT_EQ(shifted->cellAt(740.3), 15);
    click(740.3, 50);
    ASSERT_EQ(plugin().log.size(), 1u);
    const Pattern p = decode(plugin().log[0]);
    EXPECT_EQ(p.strip, 2);
    EXPECT_EQ(p.on, (std::set<int>{15}));
    click(740.3, 50, kRButton);
    EXPECT_FALSE(shifted->isStepOn(15));
}

TEST_F(StepStripTest, PatternsOfOtherStepCountsCarryTheirCountAndOnlyTheirSteps) {
    struct Case {
        int32_t count;
        double x;  // inside a 640-pixel strip at L
        int step;
    };
    const Case cases[] = {
        {128, kL + 5 * 127 + 2, 127}, {128, kL + 4.9, 0}, {32, kL + 20 * 31 + 1, 31}, {12, kL + 639, 11}};
    for (const Case& c : cases) {
        plugin().clear();
        auto* other = add(new SequencerStrip(CRect(kL, 45, kL + kW, 55), &editor, 4, c.count));
        click(c.x, 50);
        ASSERT_EQ(plugin().log.size(), 1u) << c.count;
        const Pattern p = decode(plugin().log[0]);
        EXPECT_EQ(p.strip, 4);
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.on, (std::set<int>{c.step})) << c.count;
        frame->removeView(other);
    }
    // Step counts outside 1..128 are kept within it.
    auto* tooMany = add(new SequencerStrip(CRect(kL, 45, kL + kW, 55), &editor, 4, 500));
    EXPECT_EQ(tooMany->getStepCount(), 128);
    auto* none = add(new SequencerStrip(CRect(kL, 45, kL + kW, 55), &editor, 4, 0));
    EXPECT_EQ(none->getStepCount(), 1);
}

TEST_F(StepStripTest, WithoutALinkOrPlugInCellsChangeAndNothingIsSent) {
    auto* unlinked = add(new SequencerStrip(CRect(kL, 45, kL + kW, 55), nullptr, 0, 16));
    click(x(2), 50);
    EXPECT_TRUE(unlinked->isStepOn(2));
    editor.plug = nullptr;
    click(x(3), y);
    EXPECT_TRUE(strip->isStepOn(3));
    EXPECT_TRUE(plugin().log.empty());
}

TEST(StepStripSongPosition, ThePlayingStepFollowsTheSongPositionForAnyStepCount) {
    // The pattern spans 4 beats: step floor(p x count / 4), wrapped into the pattern.
    struct Case {
        int32_t count;
        double beats;
        int32_t step;
    };
    const Case cases[] = {
        {16, 2.5, 10}, {16, 4.0, 0},     {16, 0.0, 0}, {16, 3.99, 15},  {16, 7.25, 13}, {16, 1000.0, 0},
        {32, 2.5, 20}, {128, 3.99, 127}, {8, 1.0, 2},  {12, 1.0, 3},    {12, 3.7, 11},  {6, 1.0, 1},
        {6, 2.0, 3},   {2, 2.0, 1},      {1, 3.0, 0},  {16, -0.25, 15},  // pre-roll counts back from the end of the
                                                                         // pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(SequencerStrip::stepAtSongPosition(c.beats, c.count), c.step) << c.count << " @ " << c.beats;
    EXPECT_EQ(SequencerStrip::stepAtSongPosition(std::numeric_limits<double>::quiet_NaN(), 16), -1);
    EXPECT_EQ(SequencerStrip::stepAtSongPosition(std::numeric_limits<double>::infinity(), 16), -1);
}

TEST_F(StepStripTest, TheMarkFollowsTheSongPositionAndStaysThroughRedrawsUntilTheTransportStops) {
    strip->setSongPosition(2.5);
    EXPECT_EQ(strip->getPlayStep(), 10);
    for (int i = 0; i < 3; ++i) {
        window().paintAll();
        EXPECT_EQ(strip->getPlayStep(), 10) << "draw " << i;
        // The mark: the cell's box, 1 pixel in from top and bottom, stroked in white.
        EXPECT_EQ(window().pixel(static_cast<int>(x(10, 5)), static_cast<int>(kT + 2)), kWhiteCColor);
        EXPECT_EQ(window().pixel(static_cast<int>(x(10, 1)), static_cast<int>(y)), kWhiteCColor);
        EXPECT_EQ(window().pixel(static_cast<int>(x(10, 30)), static_cast<int>(kT + kH - 3)), kWhiteCColor);
        EXPECT_EQ(window().pixel(static_cast<int>(x(10, 38)), static_cast<int>(y)), kWhiteCColor);
        EXPECT_EQ(window().pixel(static_cast<int>(x(10, 2)), static_cast<int>(y)), kLight);
    }
    strip->setSongPosition(2.75);
    EXPECT_EQ(strip->getPlayStep(), 11);
    EXPECT_EQ(pixel(static_cast<int>(x(11)), static_cast<int>(kT + 2)), kWhiteCColor);
    EXPECT_EQ(pixel(static_cast<int>(x(10)), static_cast<int>(kT + 2)), kLight) << "the old mark goes";
    strip->clearPlayStep();
    EXPECT_EQ(strip->getPlayStep(), -1);
    EXPECT_EQ(pixel(static_cast<int>(x(11)), static_cast<int>(kT + 2)), kLight);
}

TEST_F(StepStripTest, RepaintingOnlyTheMarkedCellsGivesTheSamePictureAsAFullRepaint) {
    for (int i : {3, 9, 10, 14})
        strip->setStep(i, true);
    window().paintAll();
    const auto row = [&](double yy) {
        std::vector<CColor> out;
        for (int xx = 0; xx < frameWidth; ++xx)
            out.push_back(window().pixel(xx, static_cast<int>(yy)));
        return out;
    };
    for (double beats : {2.25, 2.5, 2.75, 3.5, 0.0}) {
        strip->setSongPosition(beats);
        window().paintDirty();
        const auto partialMiddle = row(y);
        const auto partialEdge = row(kT + 2);
        window().paintAll();
        EXPECT_EQ(partialMiddle, row(y)) << beats;
        EXPECT_EQ(partialEdge, row(kT + 2)) << beats;
    }
}

TEST_F(StepStripTest, CellsShowGroupsOfFourOnStepsAndThePlayingOnStep) {
    strip->setStep(1, true);
    strip->setStep(6, true);
    strip->setSongPosition(1.5);  // step 6, which is on
    window().paintAll();
    const auto centre = [&](int step) { return window().pixel(static_cast<int>(x(step)), static_cast<int>(y)); };
    // Off cells: steps 0-3 and 8-11 lighter than 4-7 and 12-15.
    const CColor expected[16] = {kLight, kOn,    kLight, kLight, kDark, kDark, kWhiteCColor, kDark,
                                 kLight, kLight, kLight, kLight, kDark, kDark, kDark,        kDark};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(centre(i), expected[i]) << "step " << i << " " << show(centre(i));
    // The gaps between cells and the border stay black.
    EXPECT_EQ(window().pixel(static_cast<int>(kL + kCell - 1), static_cast<int>(y)), kBlackCColor);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + kCell), static_cast<int>(y)), kBlackCColor);
    EXPECT_EQ(window().pixel(static_cast<int>(x(3)), static_cast<int>(kT)), kBlackCColor);

    // The strip colour the editor gives becomes the on colour.
    strip->setOnColor(CColor(200, 40, 90, 255));
    EXPECT_EQ(pixel(static_cast<int>(x(1)), static_cast<int>(y)), CColor(200, 40, 90, 255));
}

}  // namespace
}  // namespace skinthunder::test
