#pragma once

// How X11 input becomes the kit's: button words, wheel notches, double clicks and keys. Pure
// functions of the X event fields (no connection needed), so the rules are testable alone.

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/Events.h"
#include "platform/vstgui/VstKeyCode.h"

#include <cstdint>

namespace VSTGUI {
namespace X11 {

// The kit's button bit of an X button number: 1 left, 2 middle, 3 right, 8 and 9 the extra
// buttons (back, forward); 0 for the wheel buttons 4 to 7 and anything else.
int32_t buttonBit(unsigned xButton);

// The modifier bits (kShift, kControl, kAlt, kApple) of an X state mask.
int32_t modifierBits(unsigned xState);

// The buttons down according to an X state mask (left, middle, right; X keeps no mask for the
// extra buttons). Down on the display, not necessarily pressed in this window: HeldButtons.h
// says which of them a window reports held.
int32_t heldButtonBits(unsigned xState);

// A wheel notch of X buttons 4 to 7: axis and distance (+1 up and right, -1 down and left).
// False for any other button.
bool wheelNotch(unsigned xButton, CMouseWheelAxis& axis, float& distance);

// Tells the second press of a double click: the same button again within `maxIntervalMs` of
// the previous press (X server time, which wraps) and within `maxDistance` pixels on each axis.
// A press that completes a double click does not start another: the third press of a quick
// triple click is a single press again.
class DoubleClickDetector {
public:
    static constexpr uint32_t kDefaultIntervalMs = 400;
    static constexpr int kDefaultDistance = 4;

    explicit DoubleClickDetector(uint32_t maxIntervalMs = kDefaultIntervalMs, int maxDistance = kDefaultDistance)
        : maxInterval_(maxIntervalMs), maxDistance_(maxDistance) {}

    // Records a press; answers whether it is the second press of a double click.
    bool press(unsigned xButton, uint32_t timeMs, int x, int y);
    void reset() { armed_ = false; }

private:
    uint32_t maxInterval_;
    int maxDistance_;
    bool armed_ = false;
    unsigned button_ = 0;
    uint32_t time_ = 0;
    int x_ = 0;
    int y_ = 0;
};

// The kit's key of an X keysym (as XLookupString gives it, Shift and Caps Lock applied) and
// state mask. Keys without a character and without a virtual key (a dead key, an unknown
// function key) come back with both 0: the binding does not pass them on.
VstKeyCode translateKey(uint32_t keysym, unsigned xState);

}  // namespace X11
}  // namespace VSTGUI
