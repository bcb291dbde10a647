#pragma once

// The menu button that opens the settings view: three dark rounded bars on a transparent
// ground. A left press runs its click action; it has no value and no listener.

#include "controls/EditorAction.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class ControlsToEditor;

class BurgerButton : public VSTGUI::CView {
public:
    BurgerButton(const VSTGUI::CRect& size, ControlsToEditor* editor);
    BurgerButton(const BurgerButton& other) = default;

    void setClickAction(EditorAction action) { clickAction_ = std::move(action); }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new BurgerButton(*this); }

    static constexpr VSTGUI::CColor kBarColour{25, 25, 25, 255};

protected:
    ~BurgerButton() override = default;

private:
    ControlsToEditor* editor_;
    EditorAction clickAction_;
};

}  // namespace skinthunder
