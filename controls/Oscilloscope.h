#pragma once

// A scope of the signed 8-bit sample blocks the processor reports (value x 127): the master
// mix or one strip. Two looks:
//  - mode 0, columns: every 132 samples close one column holding their minimum and maximum
//    (value / 128; the maximum never below 0, the minimum never above 0); one column per
//    pixel, the newest at the right once the view is full, the oldest scrolling out;
//  - mode 1, latest block: the waveform of the last block received (value / 127) across the
//    view, positive samples downwards.
// Drawn at an alpha of 0.86 in the trace colour.
//
// An update redraws the view only when its picture changed: the picture (each column's two
// bar ends in whole pixels, or the sample under each pixel of the trace) is compared with the
// one the view last drew, so silence after silence, or a column closing with the same
// extremes as the one that scrolled out, repaints nothing. The column arrays hold 1600 columns;
// a wider view shows 1600 of them.

#include <cstdint>
#include <vector>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class Oscilloscope : public VSTGUI::CView {
public:
    static constexpr int32_t kMaxColumns = 1600;
    static constexpr int32_t kMaxBlock = 16384;
    static constexpr int32_t kSamplesPerColumn = 132;

    explicit Oscilloscope(const VSTGUI::CRect& size);
    Oscilloscope(const Oscilloscope& other) = default;

    // `count` signed 8-bit samples (kept within 0..16384).
    void addScopeData(const int8_t* bytes, int32_t count);
    // trunc(2 x value): 0 or 1 select the columns, 2 the latest block; both restart the
    // columns. Any other value changes nothing.
    void setMode(float value);
    int32_t getMode() const { return mode_; }
    void setTraceColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getTraceColor() const { return traceColour_; }

    // What the view shows.
    int32_t getColumnCount() const { return columnCount_; }
    float getColumnMax(int32_t column) const;
    float getColumnMin(int32_t column) const;
    int32_t getLatestCount() const { return latestCount_; }
    float getLatestSample(int32_t index) const;
    // How many columns fit: the view's whole width, at most 1600 (at least 1).
    int32_t columnCapacity() const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CView* newCopy() const override { return new Oscilloscope(*this); }

protected:
    ~Oscilloscope() override = default;

private:
    void closeColumn();
    // The picture as numbers: the mode, then per column the bar's lower and upper end below the
    // centre line (whole pixels), or per pixel of the trace its sample's byte.
    void tracePicture(std::vector<int32_t>& picture) const;
    void drawColumns(VSTGUI::CDrawContext* context, const std::vector<int32_t>& picture) const;
    void drawLatestBlock(VSTGUI::CDrawContext* context, const std::vector<int32_t>& picture) const;

    std::vector<float> maxima_;
    std::vector<float> minima_;
    int32_t columnCount_ = 0;
    int32_t samplesPerColumn_ = kSamplesPerColumn;
    int32_t currentCount_ = 0;
    float currentMax_ = 0;
    float currentMin_ = 0;
    std::vector<int8_t> latest_;  // the bytes; a sample is byte / 127
    int32_t latestCount_ = 1024;
    int32_t lastNonZeroCount_ = 1024;
    int32_t mode_ = 0;
    VSTGUI::CColor traceColour_{12, 255, 4, 255};
    std::vector<int32_t> drawn_;    // the picture of the last draw; empty before the first
    std::vector<int32_t> updated_;  // the picture after an update, compared with it
};

}  // namespace skinthunder
