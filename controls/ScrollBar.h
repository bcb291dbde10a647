#pragma once

// The horizontal bar under the waveform display. Its thumb shows which part of the sample
// the display shows (its width the visible share of the view, its left edge the first
// visible frame over the full-view zoom) and scrolls the display when dragged or clicked:
// a click beside the thumb moves it under the pointer (its left edge when the click is left
// of it, its right edge otherwise) and starts a drag. The thumb covers the bar's whole height:
// it is drawn over it, in the thumb colour, and pressed anywhere in it; the bar's frame, in the
// same colour, shows beside it. Main thread only.

#include <cstdint>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class WaveformDisplay;

class ScrollBar : public VSTGUI::CView {
public:
    // Links itself into the display and sizes and places its thumb at once.
    ScrollBar(const VSTGUI::CRect& size, WaveformDisplay& display);

    // Thumb width and left edge from the display's zoom and start frame; the vertical
    // extent stays. Called by the display after a zoom or a strip change.
    void updateThumb();

    // Relative to the bar's top-left corner; only its left and right edges count.
    const VSTGUI::CRect& getThumbRect() const { return thumb_; }
    // The thumb as it lies on the bar (parent coordinates): its edges over the bar's height.
    VSTGUI::CRect thumbOnBar() const;
    void setThumbRect(const VSTGUI::CRect& rect);
    void setThumbColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getThumbColor() const { return thumbColour_; }
    bool isDragging() const { return dragging_; }

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CView* newCopy() const override { return new ScrollBar(*this); }

protected:
    ~ScrollBar() override = default;

private:
    ScrollBar(const ScrollBar& other) = default;
    void moveThumbTo(double left);

    bool dragging_ = false;
    int32_t lastX_ = 0;
    VSTGUI::CRect thumb_{0, 2, 50, 20};
    VSTGUI::CColor thumbColour_{28, 172, 245, 192};
    WaveformDisplay* display_;
};

}  // namespace skinthunder
