// What the plug-in reports, shown in the window: notes on the pads, scopes and meters, strip
// and panel colours, and the display record on the strip page, the mixer and the sample rows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/FxView.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MuteButton.h"
#include "controls/Oscilloscope.h"
#include "controls/PadButton.h"
#include "controls/PresetDisplay.h"
#include "controls/PushButton.h"
#include "controls/SimpleDisplay.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/Vumeter.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "tests/editor/support/EditorFixture.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CColor;
using VSTGUI::CRect;
using Lines = std::vector<std::string>;

// The colour the strip controls and the waveform keep when no strip colour reaches them; the tests
// compare against it to show that one strip's colour did not spread to another.
const CColor kAccent(28, 172, 245, 255);

class EditorReportsTest : public EditorFixture {
protected:
    // The editor is opened before each test, and the link's log is then cleared, so every log
    // check sees only the messages sent by that test's own calls and not those of opening.
    void SetUp() override {
        EditorFixture::SetUp();
        createAndOpen();
        link->calls.clear();
    }

    // Zero-fills the fixed-size record field and then copies at most size bytes, so "KICK" in a
    // 16-byte field leaves 4 letters and 12 zero bytes; a text of size bytes or more gets no
    // terminating zero.
    static void setText(char* field, size_t size, const std::string& text) {
        std::memset(field, 0, size);
        std::memcpy(field, text.data(), std::min(size, text.size()));
    }
};

TEST_F(EditorReportsTest, NotesLightThePadsOfTheirStrips) {
    // Maps each MIDI note number to a strip index, with -1 for a note that plays no strip.
    PluginToEditor::NoteTable table;
    table.fill(-1);
    table[36] = 0;
    table[40] = 3;
    editor->mixerStrips().views().pads[3]->setValue(1.f);
    editor->setMidiAssignTable(table);
    // Loading a table resets every pad, so a pad lit before the table arrives is cleared here.
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().pads[3]->getValue(), 0.f) << "a new table clears the pads";
    EXPECT_EQ(editor->noteTableEntry(40), 3);
    // An entry past the last note still reads as -1, the same as an unassigned note.
    EXPECT_EQ(editor->noteTableEntry(128), -1);

    // 144 and 128 are the MIDI note-on and note-off status bytes; note 40 maps to strip 3, so only
    // pad 3 lights, and note-off turns it off again.
    editor->onMidiNote(144, 40);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().pads[3]->getValue(), 1.f);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().pads[0]->getValue(), 0.f);
    editor->onMidiNote(128, 40);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().pads[3]->getValue(), 0.f);
    editor->onMidiNote(144, 41);  // plays no strip
    for (PadButton* pad : editor->mixerStrips().views().pads)
        EXPECT_FLOAT_EQ(pad->getValue(), 0.f);
}

TEST_F(EditorReportsTest, NoteNamesFollowTheMiddleCSetting) {
    PluginToEditor::NoteTable table;
    table.fill(-1);
    // Strip 5 gets the lowest note, middle C and the highest note, so both ends of the naming
    // range are checked.
    table[0] = 5;
    table[60] = 5;
    table[127] = 5;
    editor->setMidiAssignTable(table);
    // The editor reads this value when it names notes: 1.0 names note 60 "C4", and 0.0 shifts
    // every name down one octave, to "C3".
    link->values[1183] = 1.0;
    EXPECT_EQ(editor->midiNoteName(5), (Lines{"C-1", "C4", "G9"}));
    link->values[1183] = 0.0;
    EXPECT_EQ(editor->midiNoteName(5), (Lines{"C-2", "C3", "G8"}));
    // A strip with no note in the table gets the single text "Not Assigned" instead of an empty
    // list.
    EXPECT_EQ(editor->midiNoteName(6), (Lines{"Not Assigned"}));
}

TEST_F(EditorReportsTest, MetersAndScopesTakeTheReports) {
    ASSERT_TRUE(editor->hasMasterMeters());
    // The meters show the peak times 0.707: 1.0 becomes 0.707 on the left, and 0.5 becomes 0.3535
    // on the right.
    editor->showMasterMeterPeak(0, 1.0f);
    editor->showMasterMeterPeak(1, 0.5f);
    EXPECT_FLOAT_EQ(editor->masterPage().views().leftMeter->getValue(), 0.707f);
    EXPECT_FLOAT_EQ(editor->masterPage().views().rightMeter->getValue(), 0.3535f);

    // 3 x 132 samples close two columns of strip 4's scope; the others stay empty.
    const std::vector<int8_t> samples(3 * 132, 64);
    editor->addStripScopeData(3, samples.data(), static_cast<int32_t>(samples.size()));
    EXPECT_EQ(editor->mixerStrips().views().stripScopes[3]->getColumnCount(), 2);
    EXPECT_EQ(editor->mixerStrips().views().stripScopes[2]->getColumnCount(), 0);
    // The master scope records how many samples the last call brought, here 100, which is fewer
    // than the buffer holds.
    editor->addMasterScopeData(samples.data(), 100);
    EXPECT_EQ(editor->masterPage().views().masterScope->getLatestCount(), 100);

    // Setting the play step of sequencer 7 leaves the other sequencers at -1, meaning no step is
    // playing.
    editor->setSequencerPlayStep(7, 5);
    EXPECT_EQ(editor->sequencerPlayStep(7), 5);
    EXPECT_EQ(editor->sequencerPlayStep(6), -1);
    EXPECT_EQ(editor->sequencerStepCount(7), 16);
    editor->setPlayHeadPosition(0.25);
    EXPECT_DOUBLE_EQ(editor->playHeadPosition(), 0.25);
}

// A strip's colour tints its mixer controls; only the selected strip's colour reaches the
// waveform page; the processor is told in the colour text form.
TEST_F(EditorReportsTest, AStripColourTintsItsStripAndIsSentAsText) {
    // The alpha of 200 matters: it is sent in the colour text, and it is replaced on the strip
    // page's menus.
    const CColor orange(255, 128, 0, 200);
    // The last argument decides whether the colour is also sent to the processor; strip 2 is not
    // the selected strip, so the waveform keeps the accent colour.
    editor->setStripColor(orange, 2, true);
    EXPECT_EQ(editor->mixerStrips().views().volumeKnobs[2]->getArcColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().panKnobs[2]->getPointerColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().rndButtons[2]->getFrameColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().pads[2]->getPadColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().muteButtons[2]->getFrameColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().soloButtons[2]->getFrameColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().stripScopes[2]->getTraceColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().volumeKnobs[1]->getArcColor(), kAccent);
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), kAccent) << "strip 3 is not selected";

    // The message is 18 bytes: the strip index in byte 0, and from byte 8 the colour text
    // "#ff8000c8" (255, 128, 0, 200 as lowercase hex) with its terminating zero, which makes 10
    // bytes.
    ASSERT_EQ(link->log("binary"), (Lines{"changestripcolor 18"}));
    const std::vector<uint8_t>& bytes = link->calls.back().bytes;
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end()), std::string("#ff8000c8", 10));
    EXPECT_EQ(bytes[0], 2);

    // Strip 0 is the selected strip here, so its colour reaches the waveform; with false as the
    // last argument nothing new is logged.
    editor->setStripColor(orange, 0, false);
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), orange);
    // The menu background takes the strip colour with alpha 64, and the frame takes it fully
    // opaque, whatever alpha the colour itself had.
    EXPECT_EQ(editor->stripPage().views().stripSettingMenus[kPlayModeMenu]->getBackColor(), orange.withAlpha(64));
    EXPECT_EQ(editor->stripPage().views().stripSettingMenus[kPlayModeMenu]->getFrameColor(), orange.withAlpha(255));
    EXPECT_EQ(link->log("binary").size(), 1u) << "not sent";
}

TEST_F(EditorReportsTest, TheLeftColourTintsTheMasterPage) {
    const CColor green(20, 200, 90, 255);
    // One colour reaches the meters, the scope, both knobs and the preset bar (at alpha 64); it is
    // sent as one 18-byte binary message.
    editor->setLeftColor(green);
    EXPECT_EQ(editor->masterPage().views().leftMeter->getBarColor(), green);
    EXPECT_EQ(editor->masterPage().views().rightMeter->getBarColor(), green);
    EXPECT_EQ(editor->masterPage().views().masterScope->getTraceColor(), green);
    EXPECT_EQ(editor->masterPage().views().masterVolume->getArcColor(), green);
    EXPECT_EQ(editor->masterPage().views().velocitySensitivity->getArcColor(), green);
    EXPECT_EQ(editor->masterPage().views().presetBar->getBackColor(), green.withAlpha(64));
    std::vector<PushButton*> buttons;
    // Collects every PushButton nested anywhere in the left tab view, so the count shows that all
    // five are tinted.
    editor->masterPage().views().leftTabView->getChildViewsOfType<PushButton>(buttons, true);
    ASSERT_EQ(buttons.size(), 5u) << "load and save preset, RANDOM KIT, undo and redo";
    for (PushButton* button : buttons)
        EXPECT_EQ(button->getFrameColor(), green);
    EXPECT_EQ(link->log("binary"), (Lines{"changeleftcolor 18"}));
}

//--- The display record --------------------------------------------------------------------

class StripPageRefreshTest : public EditorReportsTest {
protected:
    // Value-initialised, so every name and colour text is empty and every random flag is 0 unless
    // a test sets it.
    DisplayRecord record{};

    // The editor reads the selected strip from this value; the 16 strips map onto 0..1 in steps of
    // 1/15, so strip 12 becomes 0.8.
    void select(int32_t strip) { link->values[178] = strip / 15.0; }
};

TEST_F(StripPageRefreshTest, TheRecordNamesColoursAndHighlightsTheStrips) {
    select(12);
    // The same record feeds three places: the mixer name, the sample row of the same strip, and
    // the strip page caption for the selected strip.
    setText(record.stripName[12], 16, "KICK");
    setText(record.stripName[0], 16, "SNARE");
    setText(record.stripColor[12], 16, "#ff0000ff");
    setText(record.presetName, 32, "Dusty Breaks");
    // A single random flag sets both the toggle and the flag marker of strip 4, and leaves its
    // neighbours at 0.
    record.stripRandom[4] = 1;
    editor->refreshStripPage(record);

    EXPECT_EQ(editor->mixerStrips().views().stripNames[12]->getText(), "KICK");
    EXPECT_EQ(editor->sampleRows().views().rowNames[0]->getText(), "SNARE");
    // The caption is one-based, so strip index 12 shows "Strip 13"; the mode part shows the menu
    // values at zero.
    EXPECT_EQ(editor->stripPage().views().stripCaption->getText(), "Strip 13");
    EXPECT_EQ(editor->stripPage().views().stripNameAndMode->getText(), "KICK | mode:DRUM/SINGLE");
    EXPECT_EQ(editor->masterPage().views().presetDisplay->getPresetName(), "Dusty Breaks");
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().randomToggles[4]->getValue(), 1.f);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().randomFlags[4]->getValue(), 1.f);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().randomFlags[3]->getValue(), 0.f);

    // The colour text "#ff0000ff" in the record is parsed into the strip colour, and it reaches
    // the waveform and the row mark because strip 12 is selected.
    EXPECT_EQ(editor->stripColor(12), CColor(255, 0, 0, 255));
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), CColor(255, 0, 0, 255));
    EXPECT_EQ(editor->sampleRows().views().rowColourMarks[12]->getBackColor(), CColor(255, 0, 0, 255));
    // The order matters: the waveform asks for the selected strip's peaks before the colour taken
    // from the record is sent back.
    EXPECT_EQ(link->log("binary"), (Lines{"processpeak 131136", "changestripcolor 18"}))
        << "the waveform asks for strip 13's peaks; the colour goes back to the processor";

    // Only the selected strip's container gets the white background with alpha 30; the others stay
    // fully transparent.
    EXPECT_EQ(editor->mixerStrips().views().stripContainers[12]->getBackgroundColor(), CColor(255, 255, 255, 30));
    EXPECT_EQ(editor->mixerStrips().views().stripContainers[0]->getBackgroundColor().alpha, 0);
    // Rows are 20 pixels high, so strip 12's highlight spans y 240 to 260 across the 780-pixel
    // width.
    EXPECT_EQ(editor->sampleRows().views().rowHighlight->getViewSize(), CRect(0, 240, 780, 260));
    EXPECT_EQ(editor->stripPage().views().waveform->getStrip(), 12);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(editor->stripPage().views().fxViews[s]->isVisible(), s == 12) << s;
}

// The strip page's controls take the selected strip's parameters.
TEST_F(StripPageRefreshTest, TheStripPageFollowsTheSelectedStrip) {
    select(12);
    // The normalised value 1.0 at the selected strip's output parameter selects the last entry,
    // index 15, of the output menu.
    link->values[112 + 12] = 1.0;
    editor->refreshStripPage(record);
    // Every strip page control is retagged to its base id plus the selected strip index, so edits
    // go to strip 12's parameters.
    EXPECT_EQ(editor->stripPage().views().stripTabView->getTag(), 435 + 12);
    EXPECT_EQ(editor->stripPage().views().outputMenu->getTag(), 112 + 12);
    EXPECT_EQ(editor->stripPage().views().outputMenu->getCurrentIndex(), 15);
    EXPECT_EQ(editor->stripPage().views().loadSampleButton->getTag(), 16384 + 12);
    EXPECT_EQ(editor->stripPage().views().randomFolderButton->getTag(), 16496 + 12);
    // The base ids of the six strip setting menus, in the order of their menu indices.
    const int32_t bases[] = {160, 192, 289, 209, 305, 321};
    for (int32_t m = 0; m < 6; ++m)
        EXPECT_EQ(editor->stripPage().views().stripSettingMenus[m]->getTag(), bases[m] + 12);
}

// Looping and stretching belong to strips 13 to 16: their menus show only there and only in
// break mode; the bar length only while the strip repitches.
TEST_F(StripPageRefreshTest, TheBreakMenusShowOnlyWhereTheyApply) {
    // Each case gives a strip index, the normalised strip mode and stretch mode, and which of the
    // optional menus must show.
    struct Case {
        int32_t strip;
        double stripMode, stretchMode;
        bool stripMenu, loop, stretch, barLength;
    };
    // Strip 3 lies outside strips 13 to 16, so it shows no break menus; the case with stretch at
    // 1.0 hides only the bar length; mid values such as 0.5 and 0.4 count as break mode and
    // repitch.
    const Case cases[] = {
        {3, 1.0, 0.0, false, false, false, false}, {12, 0.0, 0.0, true, false, false, false},
        {12, 1.0, 0.0, true, true, true, true},    {15, 1.0, 1.0, true, true, true, false},
        {15, 0.5, 0.4, true, true, true, true},
    };
    for (const Case& c : cases) {
        select(c.strip);
        link->values[289 + c.strip] = c.stripMode;
        link->values[305 + c.strip] = c.stretchMode;
        editor->refreshStripPage(record);
        const auto shown = [this](StripSettingMenu m) { return editor->stripPage().views().stripSettingMenus[m]->isVisible(); };
        // The resample and play mode menus show in every case.
        EXPECT_TRUE(shown(kResampleMenu) && shown(kPlayModeMenu));
        EXPECT_EQ(shown(kStripModeMenu), c.stripMenu) << c.strip;
        EXPECT_EQ(shown(kLoopMenu), c.loop) << c.strip;
        EXPECT_EQ(shown(kStretchMenu), c.stretch) << c.strip;
        EXPECT_EQ(shown(kBarLengthMenu), c.barLength) << c.strip << " " << c.stretchMode;
    }
}

TEST_F(StripPageRefreshTest, LongSamplePathsShowTheirTwoEnds) {
    // 1 + 57 + 6 characters: exactly 64, the longest path shown whole.
    const std::string sixtyFour = "/" + std::string(57, 'a') + "/b.wav";
    ASSERT_EQ(sixtyFour.size(), 64u);
    editor->setSampleInfo(sixtyFour, "/kits/breaks");
    editor->refreshStripPage(record);
    EXPECT_EQ(editor->stripPage().views().sampleName->getText(), sixtyFour);
    // The file name shows without its folder or extension, and the random folder shows only its
    // last part, "breaks".
    EXPECT_EQ(editor->stripPage().views().sampleFileName->getText(), "b");
    EXPECT_EQ(editor->stripPage().views().randomFolderName->getText(), "breaks");

    const std::string sixtyFive = "/x" + sixtyFour.substr(1);
    editor->setSampleInfo(sixtyFive, "");
    editor->refreshStripPage(record);
    // At 65 characters the path keeps its first 30 and its last 30 characters around "...", which
    // gives 63 characters.
    EXPECT_EQ(editor->stripPage().views().sampleName->getText(), sixtyFive.substr(0, 30) + "..." + sixtyFive.substr(35));
    EXPECT_EQ(editor->stripPage().views().randomFolderName->getText(), "breaks") << "an empty folder keeps the text";
}

TEST_F(StripPageRefreshTest, AClosedEditorIgnoresTheRecord) {
    editor->close();
    setText(record.stripName[0], 16, "KICK");
    // After close the record is dropped whole, so even the stored strip name stays empty.
    editor->refreshStripPage(record);
    EXPECT_EQ(editor->stripName(0), "");
}

}  // namespace
}  // namespace skinthunder::test
