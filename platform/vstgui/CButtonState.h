#pragma once

#include <cstdint>

namespace VSTGUI {

// The mouse-button word. Mouse down and moved carry the buttons held (plus modifiers); mouse up
// carries the released button. A left click is (word & 0x30e) == kLButton, a right click
// (word & 0x30e) == kRButton; "Ctrl alone" means (word & kModifierMask) == kControl.
enum CButton : int32_t {
    kLButton = 1 << 1,      // 0x002
    kMButton = 1 << 2,      // 0x004
    kRButton = 1 << 3,      // 0x008
    kShift = 1 << 4,        // 0x010
    kControl = 1 << 5,      // 0x020
    kAlt = 1 << 6,          // 0x040
    kApple = 1 << 7,        // 0x080: the system key (Super on Linux)
    kButton4 = 1 << 8,      // 0x100
    kButton5 = 1 << 9,      // 0x200
    kDoubleClick = 1 << 10  // 0x400
};

constexpr int32_t kButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5;  // 0x30e
constexpr int32_t kModifierMask = kShift | kControl | kAlt | kApple;                   // 0xf0

class CButtonState {
public:
    constexpr CButtonState(int32_t state = 0) : state_(state) {}

    constexpr int32_t getButtonState() const { return state_ & kButtonMask; }
    constexpr int32_t getModifierState() const { return state_ & kModifierMask; }
    constexpr bool isLeftButton() const { return getButtonState() == kLButton; }
    constexpr bool isRightButton() const { return getButtonState() == kRButton; }
    constexpr bool isDoubleClick() const { return (state_ & kDoubleClick) != 0; }
    constexpr bool has(int32_t bits) const { return (state_ & bits) != 0; }

    constexpr operator int32_t() const { return state_; }
    constexpr int32_t operator()() const { return state_; }
    constexpr CButtonState& operator|=(int32_t bits) {
        state_ |= bits;
        return *this;
    }
    constexpr CButtonState& operator&=(int32_t bits) {
        state_ &= bits;
        return *this;
    }

private:
    int32_t state_;
};

}  // namespace VSTGUI
