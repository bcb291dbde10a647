#pragma once

// A triangle arrow (left, right or down): the preset bar's previous/next/menu arrows and the
// strips' previous/next sample buttons. Lighter while hovered and while pressed.
//
// A left press either runs the click action (when one is installed) or reports value 1 to
// the listener; any release reports value 0 the same way. Other presses do nothing.

#include "controls/EditorAction.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class ControlsToEditor;

class ArrowButton : public VSTGUI::CControl {
public:
    enum Direction : int32_t { kLeft = 0, kRight = 1, kDown = 2 };

    // The editor is also the listener.
    ArrowButton(const VSTGUI::CRect& size, ControlsToEditor* editor, int32_t tag);
    ArrowButton(const ArrowButton& other) = default;

    void setClickAction(EditorAction action) { clickAction_ = std::move(action); }
    void setDirection(int32_t direction);
    int32_t getDirection() const { return direction_; }
    bool isHovered() const { return hover_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new ArrowButton(*this); }

    static constexpr VSTGUI::CColor kNormalColour{100, 100, 100, 255};
    static constexpr VSTGUI::CColor kPressedColour{176, 176, 176, 255};
    static constexpr VSTGUI::CColor kHoverColour{150, 150, 150, 255};

protected:
    ~ArrowButton() override = default;

private:
    ControlsToEditor* editor_;
    EditorAction clickAction_;
    int32_t direction_ = kLeft;
    bool hover_ = false;
    VSTGUI::CColor current_ = kNormalColour;
};

}  // namespace skinthunder
