/*
 * Drives a momentary control: pressed_ links a left press, which reports 1 and opens an edit, to
 * the release that reports 0 and closes it.
 */
#include "controls/MomentaryButton.h"

using namespace VSTGUI;

namespace skinthunder {

CMouseEventResult MomentaryButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (buttons.isLeftButton()) {
        beginEdit();
        pressed_ = true;
        value_ = 1.f;
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult MomentaryButton::onMouseUp(CPoint&, const CButtonState&) {
    // A release after a non-left press reports nothing.
    if (pressed_) {
        endEdit();
        pressed_ = false;
        value_ = 0.f;
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

}  // namespace skinthunder
