#pragma once

// The buttons a window saw pressed and has not seen released: what its moves may report as
// held. X's state masks say which buttons are down on the whole display, also a press that
// another client took first (a window manager's grab that focuses the window and then passes
// the press on) or one the window never saw at all, so they never add a button here. They only
// tell that a release this window did not see has happened (the window was hidden in the
// middle of a drag, taking the drag's grab with it): such a button is down no more.
//
// Buttons are the kit's bits (kLButton, kMButton, kRButton, kButton4, kButton5). X keeps no
// mask for the extra buttons (8 and 9), so those end only with their own release.

#include <cstdint>

namespace VSTGUI {
namespace X11 {

class HeldButtons {
public:
    // The window saw `bit` pressed.
    void press(int32_t bit) { held_ |= bit; }
    // The window saw `bit` released; false when it never saw it pressed (the release then
    // answers no press of this window).
    bool release(int32_t bit);
    // The held buttons that the X state mask `xState` of an event shows up (left, middle,
    // right): their releases were lost. They are held no more from here on.
    int32_t takeLostReleases(unsigned xState);
    // The buttons held now.
    int32_t bits() const { return held_; }
    // Those of them that `xState`, the display's state now, also shows down.
    int32_t bitsDownIn(unsigned xState) const;

private:
    int32_t held_ = 0;
};

}  // namespace X11
}  // namespace VSTGUI
