#pragma once

// A text or bitmap push button whose click calls a function of the editor (load or save a
// preset, undo, redo) or, bound to a parameter, reports the press to its listener (the
// RANDOM KIT button). It opens no edit bracket.
//
// A left press shows the pressed look, reports value 1 to the listener when the tag is a
// parameter id (0..1183; never for -1 or action tags) and then runs the click action, unless
// Shift, Ctrl or Alt is held. The release reports value 0 for the same tags. Values from
// outside (`setValue`) change only the look, never the control's value.

#include "controls/Button.h"
#include "controls/EditorAction.h"

namespace skinthunder {

class ControlsToEditor;

class PushButton : public Button {
public:
    // The editor is also the listener.
    PushButton(const VSTGUI::CRect& size, ControlsToEditor* editor, int32_t tag);
    PushButton(const PushButton& other) = default;

    void setClickAction(EditorAction action) { clickAction_ = std::move(action); }
    // The look: 1 pressed, 0 normal (separate from the control value).
    float getStateValue() const { return stateValue_; }

    int32_t stateIndex() const override;
    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new PushButton(*this); }

protected:
    ~PushButton() override = default;

private:
    bool reportsToListener() const;

    EditorAction clickAction_;
    float stateValue_ = 0.f;
};

}  // namespace skinthunder
