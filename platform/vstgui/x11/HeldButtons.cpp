#include "platform/vstgui/x11/HeldButtons.h"

#include "platform/vstgui/x11/X11Input.h"

namespace VSTGUI {
namespace X11 {

namespace {

// The buttons X has a state mask for.
constexpr int32_t kMaskedButtons = kLButton | kMButton | kRButton;

}  // namespace

bool HeldButtons::release(int32_t bit) {
    const bool seen = bit != 0 && (held_ & bit) == bit;
    held_ &= ~bit;
    return seen;
}

int32_t HeldButtons::takeLostReleases(unsigned xState) {
    const int32_t lost = held_ & kMaskedButtons & ~heldButtonBits(xState);
    held_ &= ~lost;
    return lost;
}

int32_t HeldButtons::bitsDownIn(unsigned xState) const {
    return held_ & (heldButtonBits(xState) | ~kMaskedButtons);
}

}  // namespace X11
}  // namespace VSTGUI
