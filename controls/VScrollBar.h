#pragma once

// A vertical scroll bar with the waveform scroll bar's look, for the sample browser. Its
// value is the scroll position 0..1 (0: thumb at the top) = thumb top / (track height -
// thumb height); every change the user makes (click beside the thumb, drag, wheel) reports
// through the listener's `valueChanged`. A thumb as tall as the track cannot move: presses
// and the wheel are then not handled. Main thread only.

#include <cstdint>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"

namespace skinthunder {

class VScrollBar : public VSTGUI::CControl {
public:
    static constexpr double kWheelStep = 10;  // pixels per wheel notch

    VScrollBar(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    // Relative to the bar's top-left corner; its height is the thumb height.
    const VSTGUI::CRect& getThumbRect() const { return thumb_; }
    void setThumbRect(const VSTGUI::CRect& rect);
    // The width the thumb is drawn with (its corner radius follows it).
    int32_t getThumbWidth() const { return thumbWidth_; }
    void setThumbWidth(int32_t width);
    void setFrameColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getFrameColor() const { return frameColour_; }
    void setThumbColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getThumbColor() const { return thumbColour_; }
    bool isDragging() const { return dragging_; }

    // CControl: also places the thumb at the value.
    void setValue(float value) override;

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    CView* newCopy() const override { return new VScrollBar(*this); }

protected:
    ~VScrollBar() override = default;

private:
    VScrollBar(const VScrollBar& other) = default;
    double trackHeight() const { return getHeight(); }
    double thumbHeight() const { return thumb_.getHeight(); }
    bool canScroll() const { return thumbHeight() < trackHeight(); }
    // Moves the thumb to `top` (height kept), takes the matching value, tells the listener
    // and redraws.
    void scrollThumbTo(double top);

    bool dragging_ = false;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    VSTGUI::CRect thumb_{0, 2, 10, 50};
    int32_t thumbWidth_ = 10;
    VSTGUI::CColor frameColour_{0, 128, 0, 192};
    VSTGUI::CColor thumbColour_{0, 255, 0, 80};
};

}  // namespace skinthunder
