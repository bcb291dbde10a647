// The strip and global menus as a person opens them (a right click) and chooses (mouse or
// keyboard), the colours they set, the colour clipboard and its swatch, and the colour
// editors shown over the window.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/ColorEdit.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/PadButton.h"
#include "controls/Vumeter.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CMenuItem.h"
#include "tests/editor/support/BehaviourFixture.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CColor;
using VSTGUI::CPoint;
using Titles = std::vector<std::string>;

const CColor kDefault(28, 172, 245, 255);

class ContextMenuTest : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        createAndOpen();
        link->values[178] = 0.0;  // strip 1 selected
        link->calls.clear();
    }
    // Where strip s's menu is opened: just below its header, clear of its controls.
    static CPoint menuPoint(int32_t s) { return inStrip(s, 27, 20); }

    VSTGUI::COptionMenu& stripMenu() const { return *editor->views().stripMenu; }
    static Titles titles(const VSTGUI::COptionMenu& menu) {
        Titles out;
        for (VSTGUI::CMenuItem* item : menu.getItems())
            out.push_back(item->getTitle());
        return out;
    }
    // A strip menu entry of strip s chosen with the mouse.
    void chooseInStripMenu(int32_t s, const std::string& title) {
        rightClick(menuPoint(s));
        const Titles shown = titles(stripMenu());
        const auto at = std::find(shown.begin(), shown.end(), title);
        ASSERT_NE(at, shown.end()) << title;
        clickMenuEntry(menuPoint(s), static_cast<int32_t>(at - shown.begin()));
    }
    void chooseInGlobalMenu(int32_t index) {
        rightClick(CPoint(300, 120));
        clickMenuEntry(CPoint(300, 120), index);
    }
    static CColor iconPixel(VSTGUI::CBitmap* icon) {
        cairo_surface_t* surface = icon->getSurface();
        cairo_surface_flush(surface);
        const unsigned char* p =
            cairo_image_surface_get_data(surface) + 8 * cairo_image_surface_get_stride(surface) + 4 * 8;
        // ARGB32, premultiplied, little-endian: B, G, R, A.
        return CColor(p[2], p[1], p[0], p[3]);
    }
};

TEST_F(ContextMenuTest, TheStripMenuNamesItsStripAndNotes) {
    PluginToEditor::NoteTable table;
    table.fill(-1);
    table[36] = 0;
    table[48] = 0;
    editor->setMidiAssignTable(table);
    link->values[1183] = 1.0;  // middle C is C4
    rightClick(menuPoint(0));
    ASSERT_TRUE(stripMenu().isPopupOpen());
    EXPECT_EQ(titles(stripMenu()),
              (Titles{"STRIP 1  (C2 | C3)", "-", "Set Folder for Random!", "-", "Load Sample", "Random Sample",
                      "Remove Sample", "Assign MIDI Note", "Remove All MIDI Note Assign", "-", "Set Strip 1 Color",
                      "Copy Strip 1 Color", "Paste Color", "Paste Color To ALL UI", "Reset Strip 1 to default color"}));
    EXPECT_TRUE(stripMenu().getEntry(0)->isTitle()) << "a heading, never chosen";
    EXPECT_EQ(stripMenu().getEntry(12)->getTag(), 32801);
    key(VSTGUI::VKEY_ESCAPE);
    EXPECT_FALSE(stripMenu().isPopupOpen());
    EXPECT_EQ(link->edits(), (std::vector<std::string>{"begin 178", "perform 178 0.000000", "end 178"}))
        << "the right click selected the strip; Escape chose nothing";

    // Strip 2 plays no note; while the host plays, no note can be learnt.
    editor->setHostPlaying(true);
    rightClick(menuPoint(1));
    const Titles shown = titles(stripMenu());
    EXPECT_EQ(shown.front(), "STRIP 2  (Not Assigned)");
    EXPECT_EQ(shown.size(), 14u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Assign MIDI Note"), 0);
    EXPECT_EQ(stripMenu().getEntry(11)->getTag(), 32801 + 1) << "tags are the entry's base plus the strip";
    EXPECT_EQ(stripMenu().getEntry(12)->getTag(), 32913 + 1);
}

// Copy in strip 3's menu, paste in strip 5's: strip 5 takes the colour, and both menus' paste
// entries show the clipboard's colour.
TEST_F(ContextMenuTest, TheClipboardCopiesAColourBetweenStrips) {
    const CColor orange(255, 128, 0, 200);
    editor->setStripColor(orange, 2, false);
    chooseInStripMenu(2, "Copy Strip 3 Color");
    EXPECT_EQ(editor->colorClipboard(), orange);

    rightClick(menuPoint(4));
    VSTGUI::CBitmap* icon = stripMenu().getEntry(12)->getIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getSize(), CPoint(16, 16));
    // (255, 128, 0) at alpha 200, premultiplied: 255 * 200 / 255 and 128 * 200 / 255.
    EXPECT_EQ(iconPixel(icon), CColor(200, 100, 0, 200));
    EXPECT_EQ(stripMenu().getEntry(13)->getIcon(), icon) << "one swatch for both paste entries";
    link->calls.clear();
    clickMenuEntry(menuPoint(4), 12);
    EXPECT_EQ(editor->stripColor(4), orange);
    EXPECT_EQ(editor->mixerStrips().views().volumeKnobs[4]->getArcColor(), orange);
    EXPECT_EQ(editor->mixerStrips().views().pads[4]->getPadColor(), orange);
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("changestripcolor", stripText(4, 0, "#ff8000c8"))}));
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), orange) << "the right click selected strip 5";

    // Recolouring a strip that is not selected leaves the waveform page alone.
    editor->setStripColor(CColor(0, 255, 0, 255), 2, true);
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), orange);

    // Reset to the default colour.
    link->calls.clear();
    chooseInStripMenu(4, "Reset Strip 5 to default color");
    EXPECT_EQ(editor->stripColor(4), kDefault);
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("changestripcolor", stripText(4, 0, "#1cacf5ff"))}));
}

TEST_F(ContextMenuTest, PasteToAllColoursEveryStripAndTheLeftPanel) {
    const CColor green(10, 200, 30, 255);
    editor->setStripColor(green, 6, false);
    chooseInStripMenu(6, "Copy Strip 7 Color");
    link->calls.clear();
    chooseInStripMenu(1, "Paste Color To ALL UI");
    Commands expected;
    for (int32_t s = 0; s < 16; ++s)
        expected.push_back(binaryCommand("changestripcolor", stripText(s, 0, "#0ac81eff")));
    expected.push_back(binaryCommand("changeleftcolor", stripText(0, 0, "#0ac81eff")));
    EXPECT_EQ(link->commands(), expected);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(editor->stripColor(s), green) << s;
    EXPECT_EQ(editor->leftColor(), green);
    EXPECT_EQ(editor->masterPage().views().leftMeter->getBarColor(), green);
    EXPECT_EQ(editor->masterPage().views().masterVolume->getArcColor(), green);
    EXPECT_EQ(editor->stripPage().views().waveform->getWaveColor(), green) << "strip 1, the selected one";
}

// The left panel's colour through the global menu, chosen with the keyboard.
TEST_F(ContextMenuTest, TheGlobalMenuSetsTheLeftPanelsColour) {
    rightClick(CPoint(300, 120));
    ASSERT_TRUE(editor->views().globalMenu->isPopupOpen());
    EXPECT_EQ(
        titles(*editor->views().globalMenu),
        (Titles{"Auto Name All Strips", "Reset All Strip Names", "Set All Sample on TRIG", "Set All Sample on GATE",
                "-", "Set Color", "Copy Color", "Paste Color", "Paste Color to ALL UI", "Reset Color"}));
    key(VSTGUI::VKEY_ESCAPE);

    const CColor violet(120, 40, 200, 255);
    editor->setStripColor(violet, 3, false);
    chooseInStripMenu(3, "Copy Strip 4 Color");
    link->calls.clear();
    rightClick(CPoint(300, 120));
    chooseWithKeys(7);  // Paste Color (the separator is skipped)
    EXPECT_EQ(editor->leftColor(), violet);
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("changeleftcolor", stripText(0, 0, "#7828c8ff"))}));

    link->calls.clear();
    chooseInGlobalMenu(9);  // Reset Color
    EXPECT_EQ(editor->leftColor(), kDefault);
    chooseInGlobalMenu(6);  // Copy Color
    EXPECT_EQ(editor->colorClipboard(), kDefault);
}

// "Set Strip n Color" shows the colour editor over the window: every change applies at once
// and is sent, "X" brings back the colour it opened with, and while it shows the clicks
// belong to it.
TEST_F(ContextMenuTest, TheColourEditorAppliesAtOnceAndXRestores) {
    chooseInStripMenu(5, "Set Strip 6 Color");
    VSTGUI::CView* modal = frame()->getModalView();
    auto* colours = dynamic_cast<ColorEdit*>(modal);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->getViewSize(), VSTGUI::CRect(300, 180, 600, 380));
    EXPECT_EQ(colours->getIndex(), 5);
    EXPECT_EQ(colours->getInitialColor(), kDefault);

    link->calls.clear();
    colours->colorChanged(colours->getChooser(), CColor(255, 0, 0, 255));
    EXPECT_EQ(editor->stripColor(5), CColor(255, 0, 0, 255));
    EXPECT_EQ(link->commands(), (Commands{binaryCommand("changestripcolor", stripText(5, 0, "#ff0000ff"))}));

    link->calls.clear();
    rightClick(menuPoint(1));
    EXPECT_TRUE(link->commands().empty());
    EXPECT_TRUE(link->edits().empty()) << "the strip under the click is not selected";
    EXPECT_EQ(frame()->getModalView(), colours);

    click(CPoint(300 + 300 - 10, 180 + 12));  // "X"
    EXPECT_EQ(editor->stripColor(5), kDefault);
    EXPECT_EQ(frame()->getModalView(), nullptr);

    // The left panel's editor; "SET COLOR" keeps the colour.
    chooseInGlobalMenu(5);
    colours = dynamic_cast<ColorEdit*>(frame()->getModalView());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->getIndex(), -1);
    colours->colorChanged(colours->getChooser(), CColor(0, 0, 255, 255));
    click(CPoint(450, 370));
    EXPECT_EQ(frame()->getModalView(), nullptr);
    EXPECT_EQ(editor->leftColor(), CColor(0, 0, 255, 255));
}

// A right click on the waveform opens its one-entry menu where the click was, only while the
// strip page shows the waveform and neither Shift nor Ctrl is held.
TEST_F(ContextMenuTest, TheWaveformsMenuOpensOnAPlainRightClick) {
    const CPoint where(700, 100);
    struct Case {
        const char* what;
        int32_t buttons;
        double stripTab;  // parameter 435, strip 1's page
        bool opens;
    };
    const Case cases[] = {
        {"a right click", VSTGUI::kRButton, 0.0, true},
        {"with Shift", VSTGUI::kRButton | VSTGUI::kShift, 0.0, false},
        {"with Ctrl", VSTGUI::kRButton | VSTGUI::kControl, 0.0, false},
        {"a left click", VSTGUI::kLButton, 0.0, false},
        {"on the STRIP FX page", VSTGUI::kRButton, 0.5, false},
    };
    for (const Case& c : cases) {
        link->values[435] = c.stripTab;
        click(where, c.buttons);
        VSTGUI::COptionMenu* menu = editor->views().waveformMenu;
        const bool open = menu && menu->isPopupOpen();
        EXPECT_EQ(open, c.opens) << c.what;
        if (!open)
            continue;
        EXPECT_EQ(titles(*menu), Titles{"Show in explorer"});
        EXPECT_EQ(menu->getViewSize().getTopLeft(), where) << "the menu pops up where the click was";
        key(VSTGUI::VKEY_ESCAPE);
    }
    EXPECT_TRUE(link->commands().empty());
}

}  // namespace
}  // namespace skinthunder::test
