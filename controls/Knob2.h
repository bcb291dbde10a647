#pragma once

// The rotary knob of the master section and the sample rows: a grey disc, a value arc from
// 125 degrees over 290 degrees, a short thick pointer arc at the value and, unless hidden, the
// value in percent in the middle.
//
// Dragging works as for `Knob` (KnobDrag), except that every release closes the edit (one
// that never opened is ignored by the control's edit counter) and a press always redraws.
// A wheel notch moves the knob by one step; each notch is reported as an edit of its own
// (begin, value, end) so that hosts record it, and the knob redraws once more 300 ms after
// the last notch through its own timer.

#include <string>

#include "controls/KnobDrag.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CVSTGUITimer.h"

namespace skinthunder {

class Knob2 : public VSTGUI::CControl {
public:
    Knob2(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    Knob2(const Knob2& other);

    int32_t getSteps() const { return drag_.steps; }
    void setSensitivity(double stepsPerPixel) { drag_.sensitivity = stepsPerPixel; }
    double getSensitivity() const { return drag_.sensitivity; }
    double getPosition() const { return drag_.position; }

    void setArcColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getArcColor() const { return arcColour_; }
    void setTextColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getTextColor() const { return textColour_; }
    // The knob then shows its arc only.
    void hideValueText();
    bool showsValueText() const { return showValue_; }
    // The text last drawn in the middle.
    const std::string& getValueText() const { return valueText_; }
    // The timer of the redraw after the wheel (owned by the knob).
    const VSTGUI::CVSTGUITimer* getTimer() const { return timer_; }

    // "Arial" 16 bold, shared by every Knob2 and made on first use.
    static VSTGUI::CFontDesc* valueFont();

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    VSTGUI::CView* newCopy() const override { return new Knob2(*this); }

protected:
    ~Knob2() override;

private:
    KnobDrag drag_;
    double arcWidth_ = 3.0;
    VSTGUI::CColor arcColour_{28, 172, 245, 255};
    VSTGUI::CColor textColour_{28, 172, 245, 255};
    bool showValue_ = true;
    std::string valueText_;
    VSTGUI::CVSTGUITimer* timer_;
};

}  // namespace skinthunder
