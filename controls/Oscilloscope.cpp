#include "controls/Oscilloscope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGraphicsPath.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

constexpr float kAlpha = 0.86f;

}  // namespace

Oscilloscope::Oscilloscope(const CRect& size)
    : CView(size), maxima_(kMaxColumns, 0.f), minima_(kMaxColumns, 0.f), latest_(kMaxBlock, 0.f) {
    setAlphaValue(kAlpha);
}

int32_t Oscilloscope::columnCapacity() const {
    const double width = std::trunc(getWidth());
    return static_cast<int32_t>(std::clamp(width, 1.0, double(kMaxColumns)));
}

float Oscilloscope::getColumnMax(int32_t column) const {
    return column >= 0 && column < columnCount_ ? maxima_[static_cast<size_t>(column)] : 0.f;
}

float Oscilloscope::getColumnMin(int32_t column) const {
    return column >= 0 && column < columnCount_ ? minima_[static_cast<size_t>(column)] : 0.f;
}

float Oscilloscope::getLatestSample(int32_t index) const {
    return index >= 0 && index < kMaxBlock ? latest_[static_cast<size_t>(index)] : 0.f;
}

void Oscilloscope::closeColumn() {
    const int32_t capacity = columnCapacity();
    if (columnCount_ >= capacity) {
        // The oldest column scrolls out.
        const auto keep = static_cast<std::ptrdiff_t>(capacity);
        std::move(maxima_.begin() + 1, maxima_.begin() + keep, maxima_.begin());
        std::move(minima_.begin() + 1, minima_.begin() + keep, minima_.begin());
        columnCount_ = capacity - 1;
    }
    maxima_[static_cast<size_t>(columnCount_)] = currentMax_;
    minima_[static_cast<size_t>(columnCount_)] = currentMin_;
    ++columnCount_;
    currentMax_ = 0;
    currentMin_ = 0;
    currentCount_ = 0;
}

void Oscilloscope::addScopeData(const int8_t* bytes, int32_t count) {
    if (!bytes)
        count = 0;
    count = std::clamp(count, 0, kMaxBlock);
    for (int32_t k = 0; k < count; ++k)
        latest_[static_cast<size_t>(k)] = bytes[k] / 127.f;
    latestCount_ = count;
    if (count != 0)
        lastNonZeroCount_ = count;

    bool closed = false;
    for (int32_t k = 0; k < count; ++k) {
        if (currentCount_ >= samplesPerColumn_) {
            closeColumn();
            closed = true;
        }
        const float v = bytes[k] * 0.0078125f;
        currentMax_ = std::max(currentMax_, v);
        currentMin_ = std::min(currentMin_, v);
        ++currentCount_;
    }
    if (mode_ == 1 ? count > 0 : closed)
        invalid();
}

void Oscilloscope::setMode(float value) {
    if (!std::isfinite(value))
        return;
    const double selector = std::trunc(2.0 * value);
    if (selector == 0 || selector == 1)
        mode_ = 0;
    else if (selector == 2)
        mode_ = 1;
    else
        return;
    columnCount_ = 0;
    invalid();
}

void Oscilloscope::setTraceColor(const CColor& colour) {
    if (colour == traceColour_)
        return;
    traceColour_ = colour;
    invalid();
}

void Oscilloscope::draw(CDrawContext* context) {
    if (mode_ == 1)
        drawLatestBlock(context);
    else
        drawColumns(context);
    setDirty(false);
}

void Oscilloscope::drawLatestBlock(CDrawContext* context) const {
    const CRect& r = getViewSize();
    const auto width = static_cast<int64_t>(std::trunc(r.getWidth()));
    const auto height = static_cast<int64_t>(std::trunc(r.getHeight()));
    if (width <= 0 || height <= 0)
        return;
    const int64_t n = latestCount_ != 0 ? latestCount_ : lastNonZeroCount_;
    const double h2 = static_cast<double>(height / 2);
    const double halfHeight = 0.5 * static_cast<double>(height);
    SharedPointer<CGraphicsPath> path(context->createGraphicsPath(), true);
    path->beginSubpath(CPoint(r.left, r.top + halfHeight));
    for (int64_t i = 0; i < width; ++i) {
        const float s = latest_[static_cast<size_t>(i * n / width)];
        path->addLine(CPoint(r.left + static_cast<double>(i), r.top + h2 + halfHeight * s));
    }
    context->setDrawMode(kAntiAliasing);
    context->setFrameColor(traceColour_);
    context->setLineWidth(2);
    context->drawGraphicsPath(path.get(), CDrawContext::kPathStroked);
}

void Oscilloscope::drawColumns(CDrawContext* context) const {
    if (columnCount_ == 0)
        return;
    const CRect& r = getViewSize();
    const auto height = static_cast<int64_t>(std::trunc(r.getHeight()));
    const double centre = std::round(r.top + static_cast<double>(height / 2));
    const double halfHeight = 0.5 * static_cast<double>(height);
    const double left = std::round(r.left);
    // All columns as one path, filled once: a scope redraws on every timer tick.
    SharedPointer<CGraphicsPath> path(context->createGraphicsPath(), true);
    for (int32_t j = 0; j < columnCount_; ++j) {
        const double x = left + j;
        const double below = std::trunc(maxima_[static_cast<size_t>(j)] * halfHeight + 1);
        const double above = std::trunc(minima_[static_cast<size_t>(j)] * halfHeight);
        // Positive values reach down from the centre line, negative ones up.
        path->addRect(CRect(x, centre, x + 1, centre + below).normalize());
        path->addRect(CRect(x, centre, x + 1, centre + above).normalize());
    }
    context->setDrawMode(kAliasing);
    context->setFillColor(traceColour_);
    context->drawGraphicsPath(path.get(), CDrawContext::kPathFilled);
}

}  // namespace skinthunder
