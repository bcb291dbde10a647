// The window's controls driven with the mouse as a user drives them: parameter edits reach the
// plug-in bracketed by begin and end edit, action buttons send their commands, and the value
// tooltip shows the edited value under the control while the gesture lasts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ControlValueDisplay.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MiniSlider.h"
#include "controls/TabView.h"
#include "controls/WaveformDisplay.h"
#include "editor/SettingsView2.h"
#include "editor/ValueTooltip.h"
#include "platform/vstgui/COptionMenu.h"
#include "plugin/core/ParameterTarget.h"
#include "tests/editor/support/EditorFixture.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;
using VSTGUI::CRect;

using Lines = std::vector<std::string>;

class EditorEventsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        createAndOpen();
        link->calls.clear();
    }

    // A press and release at a window point.
    void click(double x, double y, int32_t buttons = VSTGUI::kLButton) {
        window().mouseDown(CPoint(x, y), buttons);
        window().mouseUp(CPoint(x, y), buttons);
    }
    // Strip s's mixer point at (x, y) inside its strip.
    static CPoint inStrip(int32_t s, double x, double y) { return CPoint(32 + 54 * s + x, 220 + y); }

    ControlValueDisplay& tooltip() { return *editor->views().valueTooltip; }

    static std::string perform(int32_t id, double value) {
        return "perform " + std::to_string(id) + " " + std::to_string(value);
    }
    static std::string begin(int32_t id) { return "begin " + std::to_string(id); }
    static std::string end(int32_t id) { return "end " + std::to_string(id); }
    // The edits of one parameter, in order.
    Lines editsOf(int32_t id) const {
        Lines out;
        const std::string performed = "perform " + std::to_string(id) + " ";
        for (const std::string& line : link->edits())
            if (line == begin(id) || line == end(id) || line.rfind(performed, 0) == 0)
                out.push_back(line);
        return out;
    }
};

// A knob drag is one edit: begin, every value on the way, end; the tooltip shows the value in
// decibels under the knob and goes at the release.
TEST_F(EditorEventsTest, AKnobDragIsOneBracketedEditWithItsValueUnderTheKnob) {
    const CPoint centre = inStrip(0, 26, 40);  // volume of strip 1, at its default 1.0
    window().mouseDown(centre, VSTGUI::kLButton);
    EXPECT_TRUE(tooltip().isVisible());
    EXPECT_EQ(tooltip().getText(), "0.00 dB");
    // The knob spans (42, 244)-(74, 276) in the window; the 76 x 24 box is centred under it,
    // 15 below: left 42 + (32 - 76) / 2 = 20, top 276 + 15 = 291.
    EXPECT_EQ(tooltip().getViewSize(), CRect(20, 291, 96, 315));

    // 128 pixels cover the whole range at the default knob speed: 64 pixels down is half.
    window().mouseMoved(CPoint(centre.x, centre.y + 32), VSTGUI::kLButton);
    window().mouseMoved(CPoint(centre.x, centre.y + 64), VSTGUI::kLButton);
    EXPECT_EQ(tooltip().getText(), "-6.02 dB");
    window().mouseUp(CPoint(centre.x, centre.y + 64), VSTGUI::kLButton);
    EXPECT_FALSE(tooltip().isVisible());

    EXPECT_EQ(editsOf(0), (Lines{begin(0), perform(0, 0.75), perform(0, 0.5), end(0)}));
}

TEST_F(EditorEventsTest, ThePanKnobsTooltipShowsBothSides) {
    window().mouseDown(inStrip(5, 26, 126), VSTGUI::kLButton);  // pan of strip 6 at 0.5
    EXPECT_EQ(tooltip().getText(), "L:70 | R:70");
    window().mouseUp(inStrip(5, 26, 126), VSTGUI::kLButton);
    EXPECT_EQ(editsOf(37), (Lines{begin(37), end(37)})) << "a click that moves nothing performs nothing";
}

// Controls whose gestures open no edit (menus, mute buttons, sliders) still reach the host as
// complete edits.
TEST_F(EditorEventsTest, ValuesReportedWithoutAGestureBecomeCompleteEdits) {
    VSTGUI::CControl* output = editor->controlRegistry().controlOf(112 + 3);
    ASSERT_NE(output, nullptr);
    static_cast<VSTGUI::COptionMenu*>(output)->setCurrent(4);
    output->valueChanged();
    EXPECT_EQ(link->edits(), (Lines{begin(115), perform(115, 4.0 / 15.0), end(115)}));

    link->calls.clear();
    click(inStrip(2, 16, 336).x, inStrip(2, 16, 336).y);  // MUTE of strip 3
    EXPECT_EQ(editsOf(82), (Lines{begin(82), perform(82, 1.0), end(82)}));

    // The knob speed slider of the settings panel's GRAPHICS page, (310, 142)-(400, 160) on a
    // page that starts 64 below the window's top: a click on its track moves the handle there.
    link->calls.clear();
    editor->showSettingsView();
    editor->views().settingsView->getTabView()->selectTab(1);
    click(350, 142 + 64 + 9);
    const Lines slider = link->edits();
    ASSERT_EQ(slider.size(), 3u);
    EXPECT_EQ(slider[0], begin(188));
    EXPECT_EQ(slider[1].rfind("perform 188 ", 0), 0u);
    EXPECT_EQ(slider[2], end(188));
}

// Two controls of one parameter (the mixer's and the strip page's output menus) share one edit:
// only the outermost begin and end reach the plug-in.
TEST_F(EditorEventsTest, NestedEditsOfOneParameterReachThePluginOnce) {
    editor->beginEdit(112);
    editor->beginEdit(112);
    editor->endEdit(112);
    EXPECT_TRUE(editor->parameterEdits().isOpen(112));
    editor->endEdit(112);
    editor->endEdit(112);
    EXPECT_EQ(link->edits(), (Lines{begin(112), end(112)}));
}

// Closing the window in the middle of a gesture closes its edit.
TEST_F(EditorEventsTest, ClosingDuringADragEndsTheEdit) {
    window().mouseDown(inStrip(7, 26, 82), VSTGUI::kLButton);  // tune of strip 8
    editor->close();
    ASSERT_FALSE(link->edits().empty());
    EXPECT_EQ(editsOf(23), (Lines{begin(23), end(23)}));
}

//--- Actions ---------------------------------------------------------------------------------

TEST_F(EditorEventsTest, StripButtonsSendTheirCommandsOnPressOrRelease) {
    const CPoint pad = inStrip(4, 26, 278);
    window().mouseDown(pad, VSTGUI::kLButton);
    EXPECT_EQ(link->log("int"), (Lines{"PlaySound 4"}));
    window().mouseUp(pad, VSTGUI::kLButton);
    EXPECT_EQ(link->log("int"), (Lines{"PlaySound 4", "StopSound 4"}));

    link->calls.clear();
    const CPoint rnd = inStrip(9, 26, 161);
    window().mouseDown(rnd, VSTGUI::kLButton);
    EXPECT_TRUE(link->log("int").empty()) << "random sample acts on release";
    window().mouseUp(rnd, VSTGUI::kLButton);
    EXPECT_EQ(link->log("int"), (Lines{"randomsample 9"}));

    link->calls.clear();
    const CPoint previous = inStrip(11, 8, 316);
    window().mouseDown(previous, VSTGUI::kLButton);
    EXPECT_EQ(link->log("int"), (Lines{"previoussample 11"})) << "the arrows act on press";
    window().mouseUp(previous, VSTGUI::kLButton);
    click(inStrip(11, 45, 316).x, inStrip(11, 45, 316).y);
    EXPECT_EQ(link->log("int"), (Lines{"previoussample 11", "nextsample 11"}));
}

// A click anywhere in a mixer strip selects it; its header button selects it too.
TEST_F(EditorEventsTest, AClickInAStripSelectsIt) {
    click(inStrip(6, 27, 8).x, inStrip(6, 27, 8).y);
    const Lines edits = link->edits();
    ASSERT_FALSE(edits.empty());
    for (size_t i = 0; i < edits.size(); i += 3)
        EXPECT_EQ(Lines(edits.begin() + i, edits.begin() + i + 3),
                  (Lines{begin(178), perform(178, 6.0 / 15.0), end(178)}));
    EXPECT_FALSE(tooltip().isVisible()) << "an action tag has no value text";

    link->calls.clear();
    click(inStrip(3, 27, 190).x, inStrip(3, 27, 190).y);  // an empty spot between scope and toggle
    EXPECT_EQ(link->edits(), (Lines{begin(178), perform(178, 3.0 / 15.0), end(178)}));
}

TEST_F(EditorEventsTest, TheRandomToggleSendsTheStripsRandomFlag) {
    click(inStrip(13, 27, 181).x, inStrip(13, 27, 181).y);
    ASSERT_EQ(link->log("binary"), (Lines{"setisrnd 8"}));
    const std::vector<uint8_t>& bytes = link->calls.back().bytes;
    const std::vector<uint8_t> expected = {13, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

// RANDOM KIT sends "randomall" unless the settings file asks it to edit its parameter.
TEST_F(EditorEventsTest, TheRandomKitButtonSendsRandomAll) {
    // The button lies in the random kit box of the MASTER page: (15, 10) inside (8, 120).
    const CPoint button(32 + 8 + 15 + 50, 12 + 2 + 16 + 120 + 10 + 12);
    click(button.x, button.y);
    EXPECT_EQ(link->log("int"), (Lines{"randomall 1"}));
    EXPECT_TRUE(link->edits().empty());
}

// The solo buttons: a click makes the strip the only one soloed (or unsolos it); with Ctrl it
// toggles alone.
TEST_F(EditorEventsTest, SoloClicksAreExclusiveUnlessCtrlIsHeld) {
    const CPoint solo3 = inStrip(2, 36, 336);
    click(solo3.x, solo3.y);
    std::vector<std::string> expected;
    for (int32_t id = 96; id < 112; ++id)
        for (const std::string& line : {begin(id), perform(id, 0.0), end(id)})
            expected.push_back(line);
    for (const std::string& line : {begin(98), perform(98, 1.0), end(98)})
        expected.push_back(line);
    EXPECT_EQ(link->edits(), expected);

    link->calls.clear();
    link->values[96 + 5] = 1.0;
    const CPoint solo6 = inStrip(5, 36, 336);
    click(solo6.x, solo6.y, VSTGUI::kLButton | VSTGUI::kControl);
    EXPECT_EQ(link->edits(), (Lines{begin(101), perform(101, 0.0), end(101)}));
}

//--- Parameter changes from the plug-in --------------------------------------------------------

TEST_F(EditorEventsTest, ParameterChangesReachTheirControlsAndTheSettingsThatFollowThem) {
    deliverParameterChange(*editor, 4, 0.25);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().volumeKnobs[4]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().volumeKnobs[3]->getValue(), 1.0f);

    // Knob speed 0: 512 pixels over the range, 64 / 512 steps per pixel for every knob.
    deliverParameterChange(*editor, 188, 0.0);
    EXPECT_DOUBLE_EQ(editor->mixerStrips().views().panKnobs[9]->getSensitivity(), 0.125);
    EXPECT_DOUBLE_EQ(editor->masterPage().views().masterVolume->getSensitivity(), 0.125);
    EXPECT_FLOAT_EQ(editor->controlRegistry().controlOf(188)->getValue(), 0.0f);

    deliverParameterChange(*editor, 208, 0.0);
    EXPECT_EQ(editor->stripPage().views().waveform->getDisplayMode(), 0);

    deliverParameterChange(*editor, 112 + 5, 1.0);
    EXPECT_EQ(editor->stripPage().views().outputMenu->getCurrentIndex(), 15) << "the strip page's output menu";
}

}  // namespace
}  // namespace skinthunder::test

namespace skinthunder::test {
namespace {

// The tooltip's place under a control at each zoom: the control's edges as the frame draws
// them (zoomed), divided by the editor's zoom, the tooltip's own size kept.
TEST(ValueTooltipPlace, CentredUnderTheControlFifteenBelow) {
    struct Case {
        VSTGUI::CRect control;
        double frameZoom, editorZoom;
        VSTGUI::CRect expected;
    };
    const Case cases[] = {
        // 42 + (32 - 76) / 2 = 20; 276 + 15 = 291.
        {{42, 244, 74, 276}, 1.0, 1.0, {20, 291, 96, 315}},
        // Edges 52.5 .. 92.5, bottom 345: 52.5 / 1.25 + (40 - 76) / 2 = 24; 345 / 1.25 + 15 = 291.
        {{42, 244, 74, 276}, 1.25, 1.25, {24, 291, 100, 315}},
        // A wide control: 100 + (200 - 76) / 2 = 162.
        {{100, 10, 300, 30}, 1.0, 1.0, {162, 45, 238, 69}},
        // The host has not yet taken the zoom: the frame still at 1, the editor at 2.
        {{40, 40, 80, 80}, 1.0, 2.0, {20 - 18, 55, 20 - 18 + 76, 79}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueTooltipRect(c.control, c.frameZoom, c.editorZoom, 76, 24), c.expected)
            << c.frameZoom << " " << c.editorZoom;
}

}  // namespace
}  // namespace skinthunder::test
