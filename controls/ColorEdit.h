#pragma once

// The colour editor pop-up of a strip (index 0..15) or of the left panel (index -1): the
// kit's colour chooser over a "SET COLOR" button, with an "X" button in the top-right corner.
// The editor opens it as the frame's modal view.
//
// Every change in the chooser is applied at once (a strip's colour is also sent to the
// processor). "SET COLOR" keeps the colour and closes the pop-up; "X" restores the colour the
// pop-up was opened with and closes it. The editor ends the modal session, from inside the
// button's release; the kit finishes that once the event returns, so the pop-up and its
// button outlive their own handlers.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CColorChooser.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/IControlListener.h"

namespace skinthunder {

class Button;
class ControlsToEditor;

class ColorEdit : public VSTGUI::CViewContainer, public VSTGUI::IColorChooserDelegate, public VSTGUI::IControlListener {
public:
    static constexpr int32_t kSetTag = 0x4000;
    static constexpr int32_t kCancelTag = 0x8000;

    ColorEdit(const VSTGUI::CRect& size, ControlsToEditor* editor, int32_t index, const VSTGUI::CColor& colour);

    int32_t getIndex() const { return index_; }
    const VSTGUI::CColor& getInitialColor() const { return initial_; }
    VSTGUI::CColorChooser* getChooser() const { return chooser_; }
    Button* getSetButton() const { return setButton_; }
    Button* getCancelButton() const { return cancelButton_; }

    // IColorChooserDelegate
    void colorChanged(VSTGUI::CColorChooser* chooser, const VSTGUI::CColor& colour) override;
    // IControlListener: the buttons, on their release.
    void valueChanged(VSTGUI::CControl* button) override;

protected:
    ~ColorEdit() override = default;

private:
    bool isStrip() const;
    void apply(const VSTGUI::CColor& colour);
    void close();

    ControlsToEditor* editor_;
    int32_t index_;
    VSTGUI::CColor initial_;
    VSTGUI::CColorChooser* chooser_;
    Button* setButton_;
    Button* cancelButton_;
};

}  // namespace skinthunder
