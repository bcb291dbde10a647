// The step sequencer as a musician reaches it in the real Skinthunder.vst3's window, under a
// private X server, while the host plays: one click on SEQ shows the sample rows in the
// mixer's place, steps painted there play on their grid when the transport runs, a right click
// on a row erases its step and opens no menu, only the page shown takes clicks and the wheel,
// MIX brings the mixer back, and the window opens again on the page it was closed on. The
// screenshots are kept in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editor/support/LiveEditorSession.h"
#include "tests/editor/support/OnsetRecorder.h"
#include "tests/support/ScreenshotChecks.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

// Window points at zoom 1. The switch right of the mixer's top: "MIX" above "SEQ".
constexpr int kSwitchX = 914;
constexpr int kMixY = 240;
constexpr int kSeqY = 276;
// Step k of strip s's row: the rows' scroll area starts 74 right of the mixer's left edge, a
// row's step strip 140 right of that, 40 pixels a step; rows are 20 high from the mixer's top.
int stepX(int step) {
    return 32 + 74 + 140 + 40 * step + 20;
}
int rowY(int strip) {
    return 220 + 20 * strip + 10;
}

constexpr std::uint32_t kAccent = 0x1cacf5;
constexpr std::uint32_t kStepOffLight = 0x585858;  // steps 1-4 and 9-12 when off

// A screenshot's pixel as 0xRRGGBB.
std::uint32_t rgb(const Screenshot& image, int x, int y) {
    return image.at(x, y) & 0xffffff;
}

// Every window test of the sequencer: the live host with an onset recorder on its output.
class SequencerPageTest : public ::testing::Test {
protected:
    OnsetRecorder recorder;
    std::unique_ptr<LiveEditorSession> session;

    void SetUp() override {
        LiveEditorSession::Options options;
        options.blockObserver = recorder.observer();
        session = std::make_unique<LiveEditorSession>(options);
        ASSERT_TRUE(session->ok()) << session->error();
    }

    vst3host::EditorWindow& window() { return *session->window(); }
    void click(int x, int y, int button = 1) {
        ASSERT_TRUE(window().click(x, y, button));
        session->pump(150);
    }
    Screenshot shot(const std::string& file) {
        Screenshot image;
        std::string error;
        // Rows below the panels (the scopes and meters above may move with the audio).
        EXPECT_TRUE(window().settledScreenshot(image, error, 220)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        return image;
    }
    // The onsets the transport plays for `seconds`, from the next block on.
    std::vector<OnsetRecorder::Onset> play(double seconds) {
        const std::size_t before = recorder.size();
        session->audio().setTransportPlaying(true);
        session->pump(seconds * 1000.0);
        session->audio().setTransportPlaying(false);
        session->pump(200);
        const std::vector<OnsetRecorder::Onset> all = recorder.onsets();
        return std::vector<OnsetRecorder::Onset>(all.begin() + static_cast<long>(before), all.end());
    }
    std::string settingsText() const {
        std::ifstream file(session->settingsFolder() + "/Skinthunder.conf");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// A click acts once however the desktop delivers it (with a window manager, whose grab of the
// button wraps every press in crossing events): on an unlit step it lights it, on a lit one it
// puts it out; a drag lights exactly the cells it crosses and no other row; a click on a knob
// leaves its value as it was.
TEST_F(SequencerPageTest, AClickTogglesAStepOnceADragPaintsTheCellsItCrossesAndAKnobClickMovesNothing) {
    const double volume = session->instance().controller()->getParamNormalized(0);
    click(32 + 26, 220 + 40);  // strip 1's volume knob, at its centre
    EXPECT_EQ(session->instance().controller()->getParamNormalized(0), volume) << "the knob did not move";

    click(kSwitchX, kSeqY);
    const auto lit = [](const Screenshot& image, int step, int strip) {
        return rgb(image, stepX(step), rowY(strip)) == kAccent;
    };
    click(stepX(1), rowY(2));
    const Screenshot once = shot("editor-step-one-click.png");
    EXPECT_TRUE(lit(once, 1, 2)) << "one click lights an unlit step";
    click(stepX(1), rowY(2));
    const Screenshot twice = shot("editor-step-two-clicks.png");
    EXPECT_FALSE(lit(twice, 1, 2)) << "a click on a lit step puts it out";

    // From the middle of step 1 to the middle of step 4 of strip 4's row.
    ASSERT_TRUE(window().drag(stepX(0), rowY(3), stepX(3), rowY(3)));
    session->pump(150);
    const Screenshot dragged = shot("editor-steps-dragged.png");
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(lit(dragged, step, 3), step <= 3) << "strip 4, step " << step + 1;
        for (int strip : {2, 4})
            EXPECT_FALSE(lit(dragged, step, strip)) << "strip " << strip + 1 << ", step " << step + 1;
    }
}

// The switch, the steps, their sound and the page kept across opens.
TEST_F(SequencerPageTest, OneClickShowsTheRowsWhoseStepsPlayOnTheirGridAndTheWindowReopensOnThem) {
    const Screenshot mixer = shot("editor-page-mixer.png");
    EXPECT_EQ(rgb(mixer, kSwitchX, kMixY - 12), kAccent) << "MIX lit while the mixer shows";
    EXPECT_NE(rgb(mixer, kSwitchX, kSeqY + 12), kAccent);
    EXPECT_TRUE(play(1.2).empty()) << "no step plays before one is painted";

    click(kSwitchX, kSeqY);
    const Screenshot rows = shot("editor-page-sequencer.png");
    EXPECT_EQ(rgb(rows, kSwitchX, kSeqY + 12), kAccent) << "SEQ lit while the rows show";
    EXPECT_NE(rgb(rows, kSwitchX, kMixY - 12), kAccent);
    for (int strip : {0, 5, 9})
        EXPECT_EQ(rgb(rows, stepX(0), rowY(strip)), kStepOffLight) << "row " << strip + 1 << "'s first step";
    // The mixer's row labels go with the mixer.
    int labelInk = 0;
    for (int y = 250; y < 392; ++y)
        for (int x = 0; x < 30; ++x)
            labelInk += channelDistance(rows.at(x, y), mixer.at(x, y)) > 40;
    EXPECT_GT(labelInk, 50);
    // Nothing of them stays: the column left of the rows is one plain shade across each line.
    for (int y = 236; y < 576; ++y)
        for (int x = 1; x < 32; ++x)
            ASSERT_EQ(rgb(rows, x, y), rgb(rows, 0, y)) << "beside the rows at " << x << "," << y;

    // Steps 1 and 9 of strip 1: quarter-bar steps, so they play on beats 0 and 2 of each bar.
    click(stepX(0), rowY(0));
    click(stepX(8), rowY(0));
    const Screenshot painted = shot("editor-page-sequencer-steps.png");
    EXPECT_EQ(rgb(painted, stepX(0), rowY(0)), kAccent);
    EXPECT_EQ(rgb(painted, stepX(8), rowY(0)), kAccent);
    // 3.2 seconds are 6.4 beats: at least three of the steps, wherever the song stood.
    const std::vector<OnsetRecorder::Onset> onsets = play(3.2);
    std::string beats;
    for (const OnsetRecorder::Onset& onset : onsets)
        beats += std::to_string(onset.beat) + " ";
    ASSERT_GE(onsets.size(), 3u) << "a step every second at 120 BPM: " << beats;
    for (const OnsetRecorder::Onset& onset : onsets) {
        EXPECT_TRUE(onset.playing);
        EXPECT_LT(OnsetRecorder::offGrid(onset.beat, 2.0), 0.005) << onset.beat;
    }

    // The window closed on the rows opens on them again.
    session->closeEditor();
    EXPECT_NE(settingsText().find("sequencerpage=1"), std::string::npos) << settingsText();
    ASSERT_TRUE(session->openEditor()) << session->error();
    const Screenshot reopened = shot("editor-page-sequencer-reopened.png");
    EXPECT_EQ(rgb(reopened, kSwitchX, kSeqY + 12), kAccent);
    EXPECT_EQ(rgb(reopened, stepX(3), rowY(0)), rgb(rows, stepX(3), rowY(0))) << "the rows, not the mixer";
    EXPECT_EQ(rgb(reopened, stepX(0), rowY(0)), kAccent) << "the painted steps shown again";
    EXPECT_EQ(rgb(reopened, stepX(8), rowY(0)), kAccent);

    // MIX brings the mixer back, also after the next open.
    click(kSwitchX, kMixY);
    const Screenshot back = shot("editor-page-mixer-again.png");
    int differing = 0;
    for (int y = 236; y < 576; ++y)
        for (int x = 0; x < 932; ++x)
            differing += back.at(x, y) != mixer.at(x, y);
    EXPECT_EQ(differing, 0) << "the mixer as it was";
    session->closeEditor();
    EXPECT_NE(settingsText().find("sequencerpage=0"), std::string::npos) << settingsText();
}

// A right click on a row's step erases it (the processor stops playing it) and opens no strip
// menu; while the rows show, the mixer beneath takes neither clicks nor the wheel.
TEST_F(SequencerPageTest, ARightClickOnARowErasesItsStepAndTheHiddenMixerTakesNothing) {
    click(kSwitchX, kSeqY);
    click(stepX(0), rowY(0));
    click(stepX(8), rowY(0));
    const Screenshot before = shot("editor-row-before-right-click.png");

    click(stepX(8), rowY(0), 3);
    const Screenshot after = shot("editor-row-after-right-click.png");
    EXPECT_EQ(rgb(after, stepX(8), rowY(0)), kStepOffLight) << "step 9 erased";
    EXPECT_EQ(rgb(after, stepX(0), rowY(0)), kAccent) << "step 1 kept";
    int changed = 0;
    for (int y = 220; y < 576; ++y)
        for (int x = 0; x < 932; ++x)
            changed += after.at(x, y) != before.at(x, y);
    EXPECT_LT(changed, 40 * 20) << "one cell changed, no menu opened";

    const std::vector<OnsetRecorder::Onset> onsets = play(4.2);
    ASSERT_GE(onsets.size(), 2u) << "step 1 every other second";
    for (const OnsetRecorder::Onset& onset : onsets)
        EXPECT_LT(OnsetRecorder::offGrid(onset.beat, 4.0), 0.005) << "only step 1 plays: " << onset.beat;

    // Strip 5's pad and strip 1's volume knob lie under the rows page's empty parts: hidden,
    // the pad plays nothing, its strip is not selected, and the knob keeps its value.
    const double volume = session->instance().controller()->getParamNormalized(0);
    const std::size_t sounds = recorder.size();
    click(32 + 54 * 4 + 26, 500);
    ASSERT_TRUE(window().wheel(58, 260, "down", 3));
    session->pump(300);
    EXPECT_EQ(recorder.size(), sounds) << "no pad played";
    EXPECT_EQ(session->instance().controller()->getParamNormalized(0), volume);
    EXPECT_EQ(session->instance().controller()->getParamNormalized(178), 0.0) << "no strip selected";
}

}  // namespace
}  // namespace skinthunder::test
