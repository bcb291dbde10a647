#pragma once

// The vector rotary knob of the mixer strips and the effect pages: a dark disc with a value
// arc from 145 degrees over 250 degrees and a pointer; a bipolar knob draws its arc from the
// top (270 degrees) towards the value, and nothing at the centre value 0.5.
//
// A left press opens an edit and a left release closes it; dragging up raises the value
// (see KnobDrag). Ctrl-click or a double click resets to the default value and reports it
// once. While an edit is open, values from outside (`setValue`, the parameter's updates) are
// ignored, and so are values outside 0..1.

#include "controls/KnobDrag.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class Knob : public VSTGUI::CControl {
public:
    Knob(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    Knob(const Knob& other) = default;

    int32_t getSteps() const { return drag_.steps; }
    void setSensitivity(double stepsPerPixel) { drag_.sensitivity = stepsPerPixel; }
    double getSensitivity() const { return drag_.sensitivity; }
    double getPosition() const { return drag_.position; }

    void setBipolar(bool bipolar);
    bool isBipolar() const { return bipolar_; }
    void setArcColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getArcColor() const { return arcColour_; }
    void setPointerColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getPointerColor() const { return pointerColour_; }

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new Knob(*this); }

protected:
    ~Knob() override = default;

private:
    KnobDrag drag_;
    bool bipolar_ = false;
    VSTGUI::CColor arcColour_{28, 172, 245, 255};
    VSTGUI::CColor pointerColour_{28, 172, 245, 255};
};

}  // namespace skinthunder
