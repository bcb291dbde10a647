// The switch between the mixer and the sample rows, and what only the page shown takes: the
// editor's own clicks, drops and keys never reach a view the window does not show (a hidden
// one, or one inside a hidden container), so a right click on a row edits its steps instead of
// opening a strip's menu, and a drop on a row loads into that row's strip.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "controls/PageSwitch.h"
#include "controls/SequencerStrip.h"
#include "editor/TreeView.h"
#include "engine/DisplayRecords.h"
#include "engine/PatternPlayer.h"
#include "platform/vstgui/CTextLabel.h"
#include "tests/editor/support/BehaviourFixture.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;

// The switch's segments and a row's step k (strip s) in the window at zoom 1.
const CPoint kMix(914, 240);
const CPoint kSeq(914, 276);
CPoint stepOf(int32_t strip, int32_t step) {
    return CPoint(32 + 74 + 140 + 40 * step + 20, 220 + 20 * strip + 10);
}

class SampleRowsPageTest : public BehaviourFixture {
protected:
    TempDir files;

    void SetUp() override {
        BehaviourFixture::SetUp();
        createAndOpen();
        link->calls.clear();
    }
    bool rowsShown() const { return editor->sampleRows().views().sampleRowsPage->isShown(); }
    bool mixerShown() const { return editor->mixerStrips().views().mixer->isShown(); }
    // The steps of strip s's last "updatenotes", as a text of 0 and 1.
    std::string sentSteps(int32_t strip) const {
        for (auto it = link->calls.rbegin(); it != link->calls.rend(); ++it) {
            if (it->kind != "binary" || it->command != "updatenotes" || it->bytes.size() != sizeof(StepPattern) ||
                it->bytes[0] != strip)
                continue;
            std::string steps;
            for (int i = 0; i < 16; ++i)
                steps += it->bytes[8 + i] ? '1' : '0';
            return steps;
        }
        return "none";
    }
};

TEST_F(SampleRowsPageTest, OneClickOnTheSwitchShowsTheRowsAndOneMoreTheMixer) {
    EXPECT_TRUE(mixerShown());
    EXPECT_FALSE(rowsShown());
    EXPECT_EQ(editor->sampleRows().views().lowerPageSwitch->getShownSegment(), 0);

    click(kSeq);
    EXPECT_TRUE(rowsShown());
    EXPECT_FALSE(mixerShown());
    EXPECT_EQ(editor->sampleRows().views().lowerPageSwitch->getShownSegment(), 1);
    for (const VSTGUI::CTextLabel* label : editor->mixerStrips().views().rowLabels)
        EXPECT_FALSE(label->isShown()) << label->getText() << " labels a row of the mixer";
    EXPECT_TRUE(link->commands().empty()) << "the page is the window's own: nothing goes to the plug-in";

    click(kSeq);  // the lit segment: nothing changes
    EXPECT_TRUE(rowsShown());
    click(kMix);
    EXPECT_TRUE(mixerShown());
    EXPECT_FALSE(rowsShown());
    for (const VSTGUI::CTextLabel* label : editor->mixerStrips().views().rowLabels)
        EXPECT_TRUE(label->isShown());
}

// With the rows shown, the mixer's strips underneath select nothing, open no menu and solo
// nothing; a right click on a painted step switches it off.
TEST_F(SampleRowsPageTest, ClicksReachOnlyTheRowsWhileTheyShow) {
    click(kSeq);
    click(stepOf(2, 4));
    EXPECT_EQ(sentSteps(2), "0000100000000000");
    link->calls.clear();

    rightClick(stepOf(2, 4));
    EXPECT_EQ(sentSteps(2), "0000000000000000");
    EXPECT_FALSE(modalShown()) << "no strip menu";
    EXPECT_FALSE(editor->views().stripMenu && editor->views().stripMenu->isVisible());
    EXPECT_TRUE(link->edits().empty()) << "no strip selected";

    // Below the rows' area lie strip 5's pad and solo button: hidden, they take nothing.
    link->calls.clear();
    click(inStrip(4, 26, 278));
    click(inStrip(4, 36, 336));
    rightClick(inStrip(4, 26, 300));
    EXPECT_TRUE(link->edits().empty());
    EXPECT_TRUE(link->commands().empty());
    EXPECT_FALSE(modalShown());

    // The mixer shown again takes them as before.
    click(kMix);
    click(inStrip(4, 26, 200));
    EXPECT_FALSE(link->edits().empty()) << "strip 5 selected";
}

// A drop on a row loads into its strip; where the rows show nothing (below their area) the
// selected strip takes it, as on the master page; the hidden strips never do.
TEST_F(SampleRowsPageTest, DropsOnTheRowsLoadIntoTheirStrips) {
    const std::string sample = files.file("clap.wav");
    std::ofstream(sample) << std::string(1000, 'x');
    VSTGUI::DataPackage package;
    package.addFilePath(sample);
    const auto import = [&](int32_t strip) {
        return Commands{binaryCommand("importcustomwav3", stripText(strip, 0, sample))};
    };
    link->values[178] = 12 / 15.0;
    editor->refreshStripPage(DisplayRecord{});
    click(kSeq);
    for (const auto& [where, strip] : {std::pair{stepOf(5, 9), 5}, std::pair{CPoint(150, 220 + 20 * 7 + 10), 7},
                                        std::pair{inStrip(2, 27, 300), 12}}) {
        link->calls.clear();
        ASSERT_TRUE(drop(package, where));
        EXPECT_EQ(link->commands(), import(strip)) << where.x << "," << where.y;
    }
}

// Keys belong to the sample browser only while it shows: once its page is left (here by the
// host moving the left tab), the keyboard hook takes none of them.
TEST_F(SampleRowsPageTest, KeysReachTheSampleBrowserOnlyWhileItShows) {
    click(CPoint(356, 21));  // the SAMPLES tab
    link->values[434] = 1.0;
    click(CPoint(200, 120));  // into the browser
    VSTGUI::VstKeyCode down;
    down.virt = VSTGUI::VKEY_DOWN;
    EXPECT_EQ(editor->onKeyDown(down, frame()), 1);

    link->values[434] = 0.0;
    editor->parameterChanged(434, 0.f);
    EXPECT_FALSE(editor->sampleBrowserPanel().tree()->isShown());
    EXPECT_EQ(editor->onKeyDown(down, frame()), -1);
    EXPECT_EQ(editor->onKeyUp(down, frame()), -1);
}

}  // namespace
}  // namespace skinthunder::test
