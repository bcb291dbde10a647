#pragma once

// A horizontal peak meter in decibels over a 30 dB range: from the left edge (-30 dB) a bar
// grows to 30 pixels before the right edge at 0 dB; the last 30 pixels show up to +30 dB in a
// brightened colour. Under the bar lies a faint shadow, moved 2 pixels down and cut at the
// view's bottom edge. A meter that is not wider than high draws only the shadow.
//
// The level is 20 log10(value), truncated to whole decibels; a value that is 0, negative,
// not a number or below -30 dB counts as -31 dB and draws no bar. Nothing is drawn outside
// the view, however loud the value.
//
// The controller feeds the master meters on each timer tick (`addPeak`, see MeterBallistics);
// a change redraws only the part of the bar between its old and new ends.

#include <cstdint>

#include "controls/MeterBallistics.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class Vumeter : public VSTGUI::CView {
public:
    static constexpr int32_t kRange = 30;           // dB shown below 0 dB
    static constexpr int32_t kHeadroomPixels = 30;  // right of the 0 dB point

    // An exactly square rectangle is reported on standard output.
    explicit Vumeter(const VSTGUI::CRect& size);
    Vumeter(const Vumeter& other) = default;

    // The linear amplitude shown.
    void setValue(float value);
    float getValue() const { return meter_.value; }
    // One peak report: the ballistics of the master meters, then the new value is shown.
    void addPeak(float peak);
    const MeterState& getMeterState() const { return meter_; }
    void setMeterState(const MeterState& state);

    // The level shown, in whole dB (-31 for no bar).
    int32_t getLevel() const { return level_; }
    bool isHorizontal() const { return horizontal_; }
    // The bar's length in pixels from the left edge, within 0..W.
    int32_t barLength() const;

    void setBarColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getBarColor() const { return barColour_; }
    VSTGUI::CColor brightBarColor() const;

    // 20 log10(value) in whole dB; -31 for a value of 0, below it, not a number or under
    // -30 dB.
    static int32_t levelOf(float value);
    // The bar's length for a level on a meter of that whole width, within 0..width.
    static int32_t barLengthOf(int32_t level, int32_t width);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new Vumeter(*this); }

protected:
    ~Vumeter() override = default;

private:
    int32_t wholeWidth() const;

    MeterState meter_;
    int32_t level_ = -(kRange + 1);
    bool horizontal_;
    VSTGUI::CColor barColour_{190, 150, 30, 255};
};

}  // namespace skinthunder
