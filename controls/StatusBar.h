#pragma once

// The line under the waveform's scroll bar: the sample's start and end frames, its loop
// points while the strip loops, the zoom in percent of the full view, and two small zoom
// buttons "+" and "-" at its right end, which turn the display's wheel one notch in or out
// (with Ctrl, the vertical zoom). Main thread only.

#include <string>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class WaveformDisplay;

class StatusBar : public VSTGUI::CView {
public:
    static constexpr int kCellCount = 5;

    // Links itself into the display.
    StatusBar(const VSTGUI::CRect& size, WaveformDisplay& display);

    // The text of cell 0..4: "start:", "end:", "loopS:", "loopE:" with their frames (the
    // loop cells empty unless the strip loops; frames 0 without a sample), then the zoom as
    // "<percent>%".
    std::string cellText(int cell) const;

    void setFillColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getFillColor() const { return fillColour_; }
    void setLineColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getLineColor() const { return lineColour_; }

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CView* newCopy() const override { return new StatusBar(*this); }

protected:
    ~StatusBar() override = default;

private:
    StatusBar(const StatusBar& other) = default;

    WaveformDisplay* display_;
    VSTGUI::CColor fillColour_{28, 172, 245, 64};
    VSTGUI::CColor lineColour_{10, 192, 10, 48};
};

}  // namespace skinthunder
