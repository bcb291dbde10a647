// The window as built: after `open`, every parameter the layout binds has exactly one control in
// the registry, of the layout's class, at the layout's place in the window and with the
// parameter's id as tag, reporting to the editor; and the registry holds nothing else. The
// expected controls are written out here from the layout tables, not taken from the builders.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MiniSlider.h"
#include "controls/MuteButton.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "tests/editor/support/EditorFixture.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CControl;
using VSTGUI::CRect;

enum class Kind { Knob, Knob2, MuteButton, OptionMenu, CheckBox, MiniSlider };

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Knob:
            return "Knob";
        case Kind::Knob2:
            return "Knob2";
        case Kind::MuteButton:
            return "MuteButton";
        case Kind::OptionMenu:
            return "COptionMenu";
        case Kind::CheckBox:
            return "CCheckBox";
        case Kind::MiniSlider:
            return "MiniSlider";
    }
    return "?";
}

bool isKind(CControl* control, Kind kind) {
    switch (kind) {
        case Kind::Knob:
            return dynamic_cast<Knob*>(control) != nullptr;
        case Kind::Knob2:
            return dynamic_cast<Knob2*>(control) != nullptr;
        case Kind::MuteButton:
            return dynamic_cast<MuteButton*>(control) != nullptr;
        case Kind::OptionMenu:
            return dynamic_cast<VSTGUI::COptionMenu*>(control) != nullptr;
        case Kind::CheckBox:
            return dynamic_cast<VSTGUI::CCheckBox*>(control) != nullptr;
        case Kind::MiniSlider:
            return dynamic_cast<MiniSlider*>(control) != nullptr;
    }
    return false;
}

struct Expected {
    Kind kind;
    CRect inWindow;  // the control's rectangle in window coordinates (base size)
    bool toEditor;   // the editor is its listener
    // The control may be wider than the layout gives it, to the right (a check box whose
    // title needs the room).
    bool mayGrowRight = false;
};

// Where the containers of the layout put their children, in window coordinates.
constexpr double kMixerX = 32, kMixerY = 220, kStripWidth = 54;
constexpr double kMasterX = 32 + 0 + 0, kMasterY = 12 + 2 + 16;         // left panel + tab view + page
constexpr double kStripPageX = 464 + 0 + 0, kStripPageY = 12 + 2 + 16;  // strip panel + tab view + page
constexpr double kSettingsX = 0, kSettingsY = 32 + 32;                  // tab view + page

CRect at(double x, double y, CRect r) {
    return r.offset(x, y);
}

// The controls the layout binds to parameters, by id.
std::map<int32_t, Expected> expectedInventory() {
    std::map<int32_t, Expected> expected;
    for (int32_t s = 0; s < 16; ++s) {
        const double x = kMixerX + kStripWidth * s;
        expected[0 + s] = {Kind::Knob, at(x, kMixerY, {10, 24, 42, 56}), true};
        expected[16 + s] = {Kind::Knob, at(x, kMixerY, {10, 66, 42, 98}), true};
        expected[32 + s] = {Kind::Knob, at(x, kMixerY, {10, 110, 42, 142}), true};
        expected[80 + s] = {Kind::MuteButton, at(x, kMixerY, {8, 328, 24, 344}), true};
        expected[96 + s] = {Kind::MuteButton, at(x, kMixerY, {28, 328, 44, 344}), false};
        expected[112 + s] = {Kind::OptionMenu, at(x, kMixerY, {2, 232, 50, 250}), true};
        // Each strip's effect view fills the STRIP FX page; its slot pages start at its corner.
        for (int32_t k = 0; k < 3; ++k) {
            expected[338 + 16 * k + s] = {Kind::OptionMenu, at(kStripPageX, kStripPageY, {116, 12, 316, 32}), false};
            expected[386 + 16 * k + s] = {Kind::CheckBox, at(kStripPageX, kStripPageY, {330, 11, 390, 31}), true, true};
        }
    }
    expected[176] = {Kind::Knob2, at(kMasterX, kMasterY, {20, 42, 56, 78}), true};
    expected[177] = {Kind::Knob2, at(kMasterX, kMasterY, {60, 42, 96, 78}), true};
    expected[182] = {Kind::Knob2, at(kMasterX, kMasterY, {100, 42, 136, 78}), true};
    // The settings panel's pages.
    expected[1178] = {Kind::CheckBox, at(kSettingsX, kSettingsY, {20, 190, 340, 220}), true};
    expected[1179] = {Kind::CheckBox, at(kSettingsX, kSettingsY, {20, 240, 340, 270}), true};
    expected[208] = {Kind::OptionMenu, at(kSettingsX, kSettingsY, {310, 90, 370, 114}), true};
    expected[188] = {Kind::MiniSlider, at(kSettingsX, kSettingsY, {310, 142, 400, 160}), true};
    expected[1180] = {Kind::MiniSlider, at(kSettingsX, kSettingsY, {580, 42, 720, 58}), true};
    expected[1181] = {Kind::OptionMenu, at(kSettingsX, kSettingsY, {580, 90, 640, 108}), true};
    expected[1182] = {Kind::CheckBox, at(kSettingsX, kSettingsY, {580, 140, 740, 164}), true};
    expected[185] = {Kind::MiniSlider, at(kSettingsX, kSettingsY, {580, 190, 720, 206}), true};
    expected[1183] = {Kind::OptionMenu, at(kSettingsX, kSettingsY, {170, 400, 210, 424}), true};
    return expected;
}

class WindowInventoryTest : public EditorFixture {
protected:
    // Checks the registry against `expected`; answers the number of registered ids.
    int32_t checkRegistry(const std::map<int32_t, Expected>& expected) {
        const ControlRegistry& registry = editor->controlRegistry();
        int32_t registered = 0;
        for (int32_t id = 0; id < param::kCount; ++id) {
            CControl* control = registry.controlOf(id);
            const auto it = expected.find(id);
            if (!control) {
                EXPECT_TRUE(it == expected.end()) << "no control registered for " << id;
                continue;
            }
            ++registered;
            if (it == expected.end()) {
                ADD_FAILURE() << "registered, but the layout binds no control to " << id << " ("
                              << typeid(*control).name() << ")";
                continue;
            }
            const Expected& e = it->second;
            EXPECT_TRUE(isKind(control, e.kind)) << id << " is no " << kindName(e.kind);
            EXPECT_EQ(control->getTag(), id);
            CRect inWindow = control->getViewSize();
            control->localToFrame(inWindow);
            CRect compared = inWindow;
            if (e.mayGrowRight && compared.right >= e.inWindow.right)
                compared.right = e.inWindow.right;
            EXPECT_EQ(compared, e.inWindow) << id << " at " << inWindow.left << "," << inWindow.top << ","
                                            << inWindow.right << "," << inWindow.bottom;
            EXPECT_EQ(control->getListener() == editor, e.toEditor) << id << ": listener";
            EXPECT_TRUE(control->isAttached()) << id << " is in the window";
        }
        return registered;
    }
};

TEST_F(WindowInventoryTest, EveryBoundParameterHasOneControlOfTheLayoutAndNothingElse) {
    createAndOpen();
    const std::map<int32_t, Expected> expected = expectedInventory();
    EXPECT_EQ(checkRegistry(expected), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(expected.size(), 16u * 6 + 16u * 6 + 3 + 9);
}

// A slot that holds an effect registers its page's knobs at open: strip 3's second slot on
// REVERB puts its five knobs on the 60-pixel grid of the slot page.
TEST_F(WindowInventoryTest, AnEffectInASlotRegistersItsPageControls) {
    create();
    const int32_t strip = 2;
    link->values[354 + strip] = 2.0 / 11.0;  // fx2Id: REVERB
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    std::map<int32_t, Expected> expected = expectedInventory();
    const int32_t reverbIds[] = {467, 483, 499, 515, 531};
    for (int32_t n = 0; n < 5; ++n) {
        const CRect cell(60 + 60 * n, 20, 100 + 60 * n, 60);
        // Type pages lie at (0, 40) inside their slot page.
        expected[reverbIds[n] + strip] = {Kind::Knob, at(kStripPageX, kStripPageY + 40, cell), true};
    }
    EXPECT_EQ(checkRegistry(expected), static_cast<int32_t>(expected.size()));
}

// Reopening builds a new window: the registry holds the new window's controls, none of the old.
TEST_F(WindowInventoryTest, ReopeningRegistersTheNewWindowsControls) {
    createAndOpen();
    CControl* before = editor->controlRegistry().controlOf(0);
    ASSERT_NE(before, nullptr);
    editor->close();
    EXPECT_EQ(editor->controlRegistry().size(), 0);
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    EXPECT_EQ(checkRegistry(expectedInventory()), static_cast<int32_t>(expectedInventory().size()));
}

}  // namespace
}  // namespace skinthunder::test
