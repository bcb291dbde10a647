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
// An update redraws the view only when its picture changed: in mode 0 when a column closed,
// in mode 1 when samples arrived. The column arrays hold 1600 columns; a wider view shows
// 1600 of them.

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
    void drawColumns(VSTGUI::CDrawContext* context) const;
    void drawLatestBlock(VSTGUI::CDrawContext* context) const;

    std::vector<float> maxima_;
    std::vector<float> minima_;
    int32_t columnCount_ = 0;
    int32_t samplesPerColumn_ = kSamplesPerColumn;
    int32_t currentCount_ = 0;
    float currentMax_ = 0;
    float currentMin_ = 0;
    std::vector<float> latest_;
    int32_t latestCount_ = 1024;
    int32_t lastNonZeroCount_ = 1024;
    int32_t mode_ = 0;
    VSTGUI::CColor traceColour_{12, 255, 4, 255};
};

}  // namespace skinthunder
