// The X11 binding's translations on their own: button bits, modifiers, wheel notches, double
// clicks and keys.

#include "platform/vstgui/x11/X11Input.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace VSTGUI;
using namespace VSTGUI::X11;

// X buttons 1, 2 and 3 map to left, middle and right, 8 and 9 to kButton4 and kButton5, and 4 to 7
// and 10 to no bit. heldButtonBits drops the Shift bit, and modifierBits drops the button bits.
TEST(X11InputTest, ButtonNumbersAndStateMasks) {
    const struct {
        unsigned button;
        int32_t bit;
    } buttons[] = {{1, kLButton}, {2, kMButton}, {3, kRButton}, {4, 0},        {5, 0},
                   {6, 0},        {7, 0},        {8, kButton4}, {9, kButton5}, {10, 0}};
    for (const auto& b : buttons)
        EXPECT_EQ(buttonBit(b.button), b.bit) << b.button;

    EXPECT_EQ(heldButtonBits(Button1Mask | Button3Mask | ShiftMask), kLButton | kRButton);
    EXPECT_EQ(heldButtonBits(Button2Mask | Button4Mask | Button5Mask), kMButton) << "wheel masks are no buttons";
    EXPECT_EQ(modifierBits(ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Button1Mask),
              kShift | kControl | kAlt | kApple);
    EXPECT_EQ(modifierBits(LockMask | Mod2Mask), 0) << "Caps Lock and Num Lock are no modifiers";
}

// Buttons 4 and 5 give vertical notches of +1 and -1, and 6 and 7 horizontal ones of -1 and +1;
// for buttons that are no notch the outputs go unchecked. ASSERT stops at the first wrong answer,
// since the following checks depend on it.
TEST(X11InputTest, WheelButtonsFourToSeven) {
    const struct {
        unsigned button;
        bool notch;
        CMouseWheelAxis axis;
        float distance;
    } cases[] = {{4, true, kMouseWheelAxisY, 1}, {5, true, kMouseWheelAxisY, -1}, {6, true, kMouseWheelAxisX, -1},
                 {7, true, kMouseWheelAxisX, 1}, {1, false, kMouseWheelAxisY, 0}, {8, false, kMouseWheelAxisY, 0}};
    for (const auto& c : cases) {
        CMouseWheelAxis axis = kMouseWheelAxisY;
        float distance = 0;
        ASSERT_EQ(wheelNotch(c.button, axis, distance), c.notch) << c.button;
        if (c.notch) {
            EXPECT_EQ(axis, c.axis) << c.button;
            EXPECT_EQ(distance, c.distance) << c.button;
        }
    }
}

// Each case gets a fresh detector. The table fixes the limits: 400 ms apart is a double, 401 is
// not; an offset of 4 px on each axis passes, 5 on one axis fails. After a double the next press
// starts afresh, so clicks 3 and 4 form a new pair. Across the wrap, 0x40 - 0xffffff00 is 0x140 =
// 320 ms in unsigned 32-bit arithmetic. A press that is too slow becomes the new first press, so
// 2100 pairs with 2000.
TEST(X11InputTest, DoubleClickNeedsTheSameButtonSoonAndNearby) {
    struct Press {
        unsigned button;
        uint32_t time;
        int x, y;
        bool isDouble;
    };
    const struct {
        const char* name;
        std::vector<Press> presses;
    } cases[] = {
        {"quick pair", {{1, 1000, 10, 10, false}, {1, 1400, 14, 6, true}}},
        {"too slow by one ms", {{1, 1000, 10, 10, false}, {1, 1401, 10, 10, false}}},
        {"too far", {{1, 1000, 10, 10, false}, {1, 1100, 15, 10, false}}},
        {"other button", {{1, 1000, 10, 10, false}, {3, 1100, 10, 10, false}}},
        {"triple click",
         {{1, 1000, 10, 10, false}, {1, 1100, 10, 10, true}, {1, 1200, 10, 10, false}, {1, 1300, 10, 10, true}}},
        {"across the server clock's wrap", {{1, 0xffffff00u, 10, 10, false}, {1, 0x40, 10, 10, true}}},
        {"slow pair restarts", {{1, 1000, 10, 10, false}, {1, 2000, 10, 10, false}, {1, 2100, 10, 10, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClickDetector detector;
        for (const Press& p : c.presses)
            EXPECT_EQ(detector.press(p.button, p.time, p.x, p.y), p.isDouble) << p.time;
    }
}

// Latin-1 keysyms give their code point (XK_eacute gives 0xe9); Unicode keysyms (0x1000000 plus a
// code point) and named ones such as the euro sign or Cyrillic ya give Unicode. Space and keypad
// digits and operators carry both a character and a virtual key. Keypad arrows give the plain
// arrow keys. Dead keys, F20 and keysym 0 give all zeros; state bits set only the modifier.
TEST(X11InputTest, KeysymsBecomeCharactersOrVirtualKeys) {
    const struct {
        uint32_t keysym;
        unsigned state;
        int32_t character;
        uint8_t virt;
        uint8_t modifier;
    } cases[] = {
        {XK_a, 0, 'a', 0, 0},
        {XK_A, ShiftMask, 'A', 0, MODIFIER_SHIFT},
        {XK_a, ControlMask, 'a', 0, MODIFIER_CONTROL},
        {XK_eacute, 0, 0xe9, 0, 0},
        {0x10020ac, 0, 0x20ac, 0, 0},  // the euro sign as a Unicode keysym
        {XK_EuroSign, 0, 0x20ac, 0, 0},
        {XK_Cyrillic_ya, 0, 0x44f, 0, 0},
        {XK_space, 0, ' ', VKEY_SPACE, 0},
        {XK_Return, Mod1Mask, 0, VKEY_RETURN, MODIFIER_ALTERNATE},
        {XK_KP_Enter, 0, 0, VKEY_ENTER, 0},
        {XK_BackSpace, 0, 0, VKEY_BACK, 0},
        {XK_Delete, Mod4Mask, 0, VKEY_DELETE, MODIFIER_COMMAND},
        {XK_ISO_Left_Tab, ShiftMask, 0, VKEY_TAB, MODIFIER_SHIFT},
        {XK_Escape, 0, 0, VKEY_ESCAPE, 0},
        {XK_Page_Down, 0, 0, VKEY_PAGEDOWN, 0},
        {XK_KP_5, 0, '5', VKEY_NUMPAD5, 0},
        {XK_KP_Subtract, 0, '-', VKEY_SUBTRACT, 0},
        {XK_KP_Left, 0, 0, VKEY_LEFT, 0},
        {XK_F12, 0, 0, VKEY_F12, 0},
        {XK_Shift_L, 0, 0, VKEY_SHIFT, 0},
        {XK_dead_acute, 0, 0, 0, 0},
        {XK_F20, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Labels each failure with the keysym's number.
        SCOPED_TRACE(c.keysym);
        const VstKeyCode key = translateKey(c.keysym, c.state);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.virt, c.virt);
        EXPECT_EQ(key.modifier, c.modifier);
    }
}

}  // namespace
