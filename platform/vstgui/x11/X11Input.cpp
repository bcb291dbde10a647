/*
 * Turns X event fields into the kit's input terms: button numbers into button bits, state masks
 * into modifier and held-button bits, wheel buttons into notches, press times and places into
 * double clicks, and keysyms into key codes. Every function works on the values it is given and
 * needs no connection to the server. Only DoubleClickDetector keeps state between calls: the last
 * press it saw and whether that press could start a double click.
 */
#include "platform/vstgui/x11/X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace VSTGUI {
namespace X11 {

// Buttons 4 to 7 fall to the default and give 0, because they are wheel notches that wheelNotch
// reports instead of presses.
int32_t buttonBit(unsigned xButton) {
    switch (xButton) {
        case 1:
            return kLButton;
        case 2:
            return kMButton;
        case 3:
            return kRButton;
        case 8:
            return kButton4;
        case 9:
            return kButton5;
        default:
            return 0;
    }
}

// Mod1 becomes kAlt and Mod4 becomes kApple. Lock and every other modifier mask add no bit.
int32_t modifierBits(unsigned xState) {
    int32_t bits = 0;
    if (xState & ShiftMask)
        bits |= kShift;
    if (xState & ControlMask)
        bits |= kControl;
    if (xState & Mod1Mask)
        bits |= kAlt;
    if (xState & Mod4Mask)
        bits |= kApple;
    return bits;
}

// Only three button masks are read, so buttons 8 and 9 never appear here, even while they are
// held.
int32_t heldButtonBits(unsigned xState) {
    int32_t bits = 0;
    if (xState & Button1Mask)
        bits |= kLButton;
    if (xState & Button2Mask)
        bits |= kMButton;
    if (xState & Button3Mask)
        bits |= kRButton;
    return bits;
}

// Button 4 gives Y +1, 5 gives Y -1, 6 gives X -1 and 7 gives X +1.
bool wheelNotch(unsigned xButton, CMouseWheelAxis& axis, float& distance) {
    switch (xButton) {
        case 4:
            axis = kMouseWheelAxisY;
            distance = 1.0f;
            return true;
        case 5:
            axis = kMouseWheelAxisY;
            distance = -1.0f;
            return true;
        case 6:
            axis = kMouseWheelAxisX;
            distance = -1.0f;
            return true;
        case 7:
            axis = kMouseWheelAxisX;
            distance = 1.0f;
            return true;
        default:
            return false;
    }
}

// With the defaults, a button 1 press at 1000 ms and another at 1300 ms, 3 pixels away, gives 300
// <= 400 and counts as a double. Across the wrap, time_ 0xFFFFFF00 and timeMs 0x50 differ by
// 0x150, which is 336 ms and still a double.
bool DoubleClickDetector::press(unsigned xButton, uint32_t timeMs, int x, int y) {
    // Unsigned subtraction measures the interval across the server clock's wrap.
    const bool isDouble = armed_ && xButton == button_ && timeMs - time_ <= maxInterval_ &&
                          std::abs(x - x_) <= maxDistance_ && std::abs(y - y_) <= maxDistance_;
    // A completed double disarms the detector, so a third quick press is a single press that arms
    // it again. Any single press, of any button, becomes the first press of a possible new pair.
    armed_ = !isDouble;
    button_ = xButton;
    time_ = timeMs;
    x_ = x;
    y_ = y;
    return isDouble;
}

namespace {

// Maps a keysym to its virtual key and to the character it also types. A character of 0 means the
// key types nothing.
struct VirtualKeyEntry {
    uint32_t keysym;
    uint8_t virt;
    char32_t character;  // the character the key also types, if any
};

// Keys with a virtual key of their own. The keypad gives its digits and operators both as
// virtual keys and as characters; with Num Lock off its keys are the cursor keys.
constexpr VirtualKeyEntry kVirtualKeys[] = {
    {XK_BackSpace, VKEY_BACK, 0},
    {XK_Tab, VKEY_TAB, 0},
    {XK_ISO_Left_Tab, VKEY_TAB, 0},
    {XK_Clear, VKEY_CLEAR, 0},
    {XK_Return, VKEY_RETURN, 0},
    {XK_Pause, VKEY_PAUSE, 0},
    {XK_Escape, VKEY_ESCAPE, 0},
    {XK_space, VKEY_SPACE, U' '},
    {XK_End, VKEY_END, 0},
    {XK_Home, VKEY_HOME, 0},
    {XK_Left, VKEY_LEFT, 0},
    {XK_Up, VKEY_UP, 0},
    {XK_Right, VKEY_RIGHT, 0},
    {XK_Down, VKEY_DOWN, 0},
    {XK_Page_Up, VKEY_PAGEUP, 0},
    {XK_Page_Down, VKEY_PAGEDOWN, 0},
    {XK_Select, VKEY_SELECT, 0},
    {XK_Print, VKEY_SNAPSHOT, 0},
    {XK_KP_Enter, VKEY_ENTER, 0},
    {XK_Insert, VKEY_INSERT, 0},
    {XK_Delete, VKEY_DELETE, 0},
    {XK_Help, VKEY_HELP, 0},
    {XK_KP_0, VKEY_NUMPAD0, U'0'},
    {XK_KP_1, VKEY_NUMPAD1, U'1'},
    {XK_KP_2, VKEY_NUMPAD2, U'2'},
    {XK_KP_3, VKEY_NUMPAD3, U'3'},
    {XK_KP_4, VKEY_NUMPAD4, U'4'},
    {XK_KP_5, VKEY_NUMPAD5, U'5'},
    {XK_KP_6, VKEY_NUMPAD6, U'6'},
    {XK_KP_7, VKEY_NUMPAD7, U'7'},
    {XK_KP_8, VKEY_NUMPAD8, U'8'},
    {XK_KP_9, VKEY_NUMPAD9, U'9'},
    {XK_KP_Multiply, VKEY_MULTIPLY, U'*'},
    {XK_KP_Add, VKEY_ADD, U'+'},
    {XK_KP_Separator, VKEY_SEPARATOR, U','},
    {XK_KP_Subtract, VKEY_SUBTRACT, U'-'},
    {XK_KP_Decimal, VKEY_DECIMAL, U'.'},
    {XK_KP_Divide, VKEY_DIVIDE, U'/'},
    {XK_KP_Equal, VKEY_EQUALS, U'='},
    {XK_KP_Space, VKEY_SPACE, U' '},
    {XK_KP_Tab, VKEY_TAB, 0},
    {XK_KP_Home, VKEY_HOME, 0},
    {XK_KP_End, VKEY_END, 0},
    {XK_KP_Left, VKEY_LEFT, 0},
    {XK_KP_Up, VKEY_UP, 0},
    {XK_KP_Right, VKEY_RIGHT, 0},
    {XK_KP_Down, VKEY_DOWN, 0},
    {XK_KP_Page_Up, VKEY_PAGEUP, 0},
    {XK_KP_Page_Down, VKEY_PAGEDOWN, 0},
    {XK_KP_Insert, VKEY_INSERT, 0},
    {XK_KP_Delete, VKEY_DELETE, 0},
    {XK_F1, VKEY_F1, 0},
    {XK_F2, VKEY_F2, 0},
    {XK_F3, VKEY_F3, 0},
    {XK_F4, VKEY_F4, 0},
    {XK_F5, VKEY_F5, 0},
    {XK_F6, VKEY_F6, 0},
    {XK_F7, VKEY_F7, 0},
    {XK_F8, VKEY_F8, 0},
    {XK_F9, VKEY_F9, 0},
    {XK_F10, VKEY_F10, 0},
    {XK_F11, VKEY_F11, 0},
    {XK_F12, VKEY_F12, 0},
    {XK_Num_Lock, VKEY_NUMLOCK, 0},
    {XK_Scroll_Lock, VKEY_SCROLL, 0},
    {XK_Shift_L, VKEY_SHIFT, 0},
    {XK_Shift_R, VKEY_SHIFT, 0},
    {XK_Control_L, VKEY_CONTROL, 0},
    {XK_Control_R, VKEY_CONTROL, 0},
    {XK_Alt_L, VKEY_ALT, 0},
    {XK_Alt_R, VKEY_ALT, 0},
    {XK_Meta_L, VKEY_ALT, 0},
    {XK_Meta_R, VKEY_ALT, 0},
};

}  // namespace

// Modifiers are set before the lookup so that both returns carry them. The table is searched in
// order and the first match wins, so a table key never takes its character from xkb.
VstKeyCode translateKey(uint32_t keysym, unsigned xState) {
    VstKeyCode key;
    if (xState & ShiftMask)
        key.modifier |= MODIFIER_SHIFT;
    if (xState & ControlMask)
        key.modifier |= MODIFIER_CONTROL;
    if (xState & Mod1Mask)
        key.modifier |= MODIFIER_ALTERNATE;
    if (xState & Mod4Mask)
        key.modifier |= MODIFIER_COMMAND;
    for (const VirtualKeyEntry& entry : kVirtualKeys) {
        if (entry.keysym == keysym) {
            key.virt = entry.virt;
            key.character = static_cast<int32_t>(entry.character);
            return key;
        }
    }
    // xkb_keysym_to_utf32 gives 0 for a keysym with no character, and the test below drops that 0.
    // For example, XK_a gives 0x61, so the key comes back as character 'a' with virt 0.
    const uint32_t character = xkb_keysym_to_utf32(keysym);
    // Control characters come only from the keys above; anything else without a printable
    // character (dead keys, function keys beyond F12) carries nothing.
    if (character >= 0x20 && character != 0x7f)
        key.character = static_cast<int32_t>(character);
    return key;
}

}  // namespace X11
}  // namespace VSTGUI
