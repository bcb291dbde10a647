#pragma once

// The vertical drag that `Knob` and `Knob2` share: the knob keeps a position of 0..steps; a
// drag moves it by `sensitivity` steps per pixel (upward is positive), an eighth of that with
// Shift alone, and the value is position / steps. The editor's drag range sets the
// sensitivity to steps / range, so that a drag of `range` pixels covers the whole value.

#include <algorithm>
#include <cstdint>

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CPoint.h"
#include "platform/vstgui/CRect.h"

namespace skinthunder {

struct KnobDrag {
    int32_t steps = 64;
    double sensitivity = 0.5;
    double position = 0;
    int32_t lastRow = 0;
    float lastReported = 0;

    static int32_t row(const VSTGUI::CPoint& where, const VSTGUI::CRect& view) {
        return static_cast<int32_t>(where.y - view.top);
    }
    // A left click with Ctrl as its only modifier, or a left double click.
    static bool isResetClick(const VSTGUI::CButtonState& buttons) {
        return buttons.isLeftButton() && (buttons.getModifierState() == VSTGUI::kControl || buttons.isDoubleClick());
    }

    void setValue(float value) { position = steps * static_cast<double>(value); }
    // Moves by the rows between the last row and `newRow`; answers the new value.
    float dragTo(int32_t newRow, const VSTGUI::CButtonState& buttons) {
        double delta = lastRow - newRow;
        lastRow = newRow;
        if (buttons.getModifierState() == VSTGUI::kShift)
            delta *= 0.125;
        position = std::clamp(position + sensitivity * delta, 0.0, static_cast<double>(steps));
        return value();
    }
    // Moves by whole steps (the wheel); answers the new value.
    float stepBy(int32_t delta) {
        position = std::clamp(position + delta, 0.0, static_cast<double>(steps));
        return value();
    }
    float value() const { return steps > 0 ? static_cast<float>(position / steps) : 0.f; }

    // A left press on `knob` opens its edit and starts a drag from the knob's value; a reset
    // click sets the default value at once. The knob's own `setValue` (a value from outside) is
    // passed by: the gesture sets the control's value itself.
    template <class KnobControl>
    void press(KnobControl& knob, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) {
        knob.beginEdit();
        lastRow = row(where, knob.getViewSize());
        // A gesture compares with the value it starts from, whatever was reported before it.
        lastReported = knob.getValue();
        if (isResetClick(buttons)) {
            knob.VSTGUI::CControl::setValue(knob.getDefaultValue());
            setValue(knob.getValue());
            knob.valueChanged();
            lastReported = knob.getValue();
        }
    }
    // A left-button move during the gesture: the new value, reported only when it changed.
    template <class KnobControl>
    void move(KnobControl& knob, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) {
        const float newValue = dragTo(row(where, knob.getViewSize()), buttons);
        knob.VSTGUI::CControl::setValue(newValue);
        if (newValue != lastReported)
            knob.valueChanged();
        lastReported = newValue;
        knob.invalid();
    }
};

}  // namespace skinthunder
