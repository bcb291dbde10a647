#pragma once

// The window's resize grip in the bottom-right corner: three diagonal lines. Dragging it with
// the left button asks the editor for a window whose bottom-right corner follows the pointer
// (keeping the pointer's offset from the corner at the press); the editor keeps the aspect
// and the minimum size. Over the grip the pointer shows the diagonal resize cursor.

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class ControlsToEditor;

class Resizer : public VSTGUI::CControl {
public:
    // Tag -1; the editor's control listener is its listener.
    Resizer(const VSTGUI::CRect& size, ControlsToEditor* editor);
    Resizer(const Resizer& other) = default;

    const VSTGUI::CPoint& getGrabOffset() const { return grabOffset_; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new Resizer(*this); }

    static constexpr VSTGUI::CColor kLineColour{77, 77, 77, 200};

protected:
    ~Resizer() override = default;

private:
    ControlsToEditor* editor_;
    VSTGUI::CPoint grabOffset_;
};

}  // namespace skinthunder
