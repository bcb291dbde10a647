/*
 * Turns incoming 8-bit sample blocks into either scrolling min/max columns or a trace of the
 * latest block. addScopeData copies each block for the trace and folds its samples into the open
 * column, closing columns through closeColumn. It then computes the picture with tracePicture and
 * invalidates only when that differs from the picture of the last draw. draw recomputes the
 * picture into drawn_ and passes it to drawColumns or drawLatestBlock, so comparing and drawing
 * use the same numbers. setMode switches the look and empties the column history.
 */
#include "controls/Oscilloscope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGraphicsPath.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

// Applied to the whole view at construction.
constexpr float kAlpha = 0.86f;

// A sample of the latest block as the view shows it.
float latestValue(int32_t byte) {
    // A byte of 127 gives 1.0, and -64 gives about -0.504.
    return static_cast<float>(byte) / 127.f;
}

}  // namespace

Oscilloscope::Oscilloscope(const CRect& size)
    : CView(size), maxima_(kMaxColumns, 0.f), minima_(kMaxColumns, 0.f), latest_(kMaxBlock, 0) {
    setAlphaValue(kAlpha);
    // Reserved for the mode-0 picture: the mode plus two numbers per column.
    drawn_.reserve(2 * kMaxColumns + 1);
    updated_.reserve(2 * kMaxColumns + 1);
}

int32_t Oscilloscope::columnCapacity() const {
    const double width = std::trunc(getWidth());
    // A width of 300.7 gives 300 columns, 2000 gives 1600, and 0 still gives 1.
    return static_cast<int32_t>(std::clamp(width, 1.0, double(kMaxColumns)));
}

float Oscilloscope::getColumnMax(int32_t column) const {
    return column >= 0 && column < columnCount_ ? maxima_[static_cast<size_t>(column)] : 0.f;
}

float Oscilloscope::getColumnMin(int32_t column) const {
    return column >= 0 && column < columnCount_ ? minima_[static_cast<size_t>(column)] : 0.f;
}

float Oscilloscope::getLatestSample(int32_t index) const {
    return index >= 0 && index < kMaxBlock ? latestValue(latest_[static_cast<size_t>(index)]) : 0.f;
}

void Oscilloscope::closeColumn() {
    const int32_t capacity = columnCapacity();
    // Also runs after the view narrowed below the stored count: the first capacity columns shift
    // left by one, keeping capacity - 1 before the new one.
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
    // Restarting the extremes at 0 keeps a column's maximum from going below 0 and its minimum
    // from going above 0.
    currentMax_ = 0;
    currentMin_ = 0;
    currentCount_ = 0;
}

void Oscilloscope::addScopeData(const int8_t* bytes, int32_t count) {
    // A null pointer counts as an empty block.
    if (!bytes)
        count = 0;
    count = std::clamp(count, 0, kMaxBlock);
    std::copy(bytes, bytes + count, latest_.begin());
    latestCount_ = count;
    // An empty block keeps the last non-empty length for the trace.
    if (count != 0)
        lastNonZeroCount_ = count;

    // Column by column: a column closes when the sample after its last one arrives. Within a
    // column only its extremes matter; scaling by 1/128 keeps their order, so they are found
    // among the bytes first.
    bool closed = false;
    for (int32_t k = 0; k < count;) {
        if (currentCount_ >= samplesPerColumn_) {
            closeColumn();
            closed = true;
        }
        // Each chunk runs to the column's end or the block's end: 300 samples into an empty column
        // give chunks 0..132, 132..264 and 264..300. That closes two columns and leaves 36 samples
        // pending.
        const int32_t end = k + std::min(samplesPerColumn_ - currentCount_, count - k);
        int8_t high = bytes[k];
        int8_t low = bytes[k];
        for (int32_t i = k + 1; i < end; ++i) {
            high = std::max(high, bytes[i]);
            low = std::min(low, bytes[i]);
        }
        currentMax_ = std::max(currentMax_, high * 0.0078125f);
        currentMin_ = std::min(currentMin_, low * 0.0078125f);
        currentCount_ += end - k;
        k = end;
    }
    // Mode 1 checks for a repaint on any non-empty block; mode 0 only when a column closed.
    if (mode_ == 1 ? count == 0 : !closed)
        return;
    tracePicture(updated_);
    if (updated_ != drawn_)
        invalid();
}

void Oscilloscope::setMode(float value) {
    if (!std::isfinite(value))
        return;
    // A value of 0.3 gives 0 and 0.5 gives 1, both columns; 1.0 gives 2, the latest block; 1.5
    // gives 3, which is ignored.
    const double selector = std::trunc(2.0 * value);
    if (selector == 0 || selector == 1)
        mode_ = 0;
    else if (selector == 2)
        mode_ = 1;
    else
        return;
    // Only the stored columns are cleared; the open column's extremes and count carry on.
    columnCount_ = 0;
    invalid();
}

void Oscilloscope::setTraceColor(const CColor& colour) {
    if (colour == traceColour_)
        return;
    traceColour_ = colour;
    invalid();
}

void Oscilloscope::tracePicture(std::vector<int32_t>& picture) const {
    picture.clear();
    picture.push_back(mode_);
    const CRect& r = getViewSize();
    const auto width = static_cast<int64_t>(std::trunc(r.getWidth()));
    const auto height = static_cast<int64_t>(std::trunc(r.getHeight()));
    if (mode_ == 1) {
        // The picture then holds only the mode.
        if (width <= 0 || height <= 0)
            return;
        // Pixel i shows sample i n / W, stepped without a division per pixel.
        const int64_t n = latestCount_ != 0 ? latestCount_ : lastNonZeroCount_;
        int64_t index = 0, remainder = 0;
        for (int64_t i = 0; i < width; ++i) {
            picture.push_back(latest_[static_cast<size_t>(index)]);
            // The index is floor(i n / W): for n 1024 and width 300, each step is 3 with remainder
            // 124, and pixel 3 reaches 9 + 1 = 10 = floor(3072 / 300). Every index stays below n.
            index += n / width;
            remainder += n % width;
            if (remainder >= width) {
                remainder -= width;
                ++index;
            }
        }
        return;
    }
    const double halfHeight = 0.5 * static_cast<double>(height);
    for (int32_t j = 0; j < columnCount_; ++j) {
        // At height 100, a maximum of 0.5 gives 26 and a minimum of -0.25 gives -12; the +1 makes
        // even a silent column a one-pixel bar.
        picture.push_back(static_cast<int32_t>(std::trunc(maxima_[static_cast<size_t>(j)] * halfHeight + 1)));
        picture.push_back(static_cast<int32_t>(std::trunc(minima_[static_cast<size_t>(j)] * halfHeight)));
    }
}

void Oscilloscope::draw(CDrawContext* context) {
    // This picture becomes the reference the next update compares against.
    tracePicture(drawn_);
    if (mode_ == 1)
        drawLatestBlock(context, drawn_);
    else
        drawColumns(context, drawn_);
    setDirty(false);
}

void Oscilloscope::drawLatestBlock(CDrawContext* context, const std::vector<int32_t>& picture) const {
    const CRect& r = getViewSize();
    const auto height = static_cast<int64_t>(std::trunc(r.getHeight()));
    // Only the mode number is present, so there is nothing to trace.
    if (picture.size() <= 1)
        return;
    const double h2 = static_cast<double>(height / 2);
    const double halfHeight = 0.5 * static_cast<double>(height);
    SharedPointer<CGraphicsPath> path(context->createGraphicsPath(), true);
    // Starts on the centre line; each later point is one pixel further right, offset from the
    // integer half-height h2.
    path->beginSubpath(CPoint(r.left, r.top + halfHeight));
    for (size_t i = 1; i < picture.size(); ++i)
        path->addLine(CPoint(r.left + static_cast<double>(i - 1), r.top + h2 + halfHeight * latestValue(picture[i])));
    context->setDrawMode(kAntiAliasing);
    context->setFrameColor(traceColour_);
    context->setLineWidth(2);
    context->drawGraphicsPath(path.get(), CDrawContext::kPathStroked);
}

void Oscilloscope::drawColumns(CDrawContext* context, const std::vector<int32_t>& picture) const {
    if (columnCount_ == 0)
        return;
    const CRect& r = getViewSize();
    const auto height = static_cast<int64_t>(std::trunc(r.getHeight()));
    // The centre and the left edge are rounded to whole pixels, matching the whole-pixel bar ends.
    const double centre = std::round(r.top + static_cast<double>(height / 2));
    const double left = std::round(r.left);
    // All columns as one path, filled once.
    SharedPointer<CGraphicsPath> path(context->createGraphicsPath(), true);
    for (int32_t j = 0; j < columnCount_; ++j) {
        const double x = left + j;
        const double below = picture[static_cast<size_t>(1 + 2 * j)];
        const double above = picture[static_cast<size_t>(2 + 2 * j)];
        // Positive values reach down from the centre line, negative ones up.
        path->addRect(CRect(x, centre, x + 1, centre + below).normalize());
        path->addRect(CRect(x, centre, x + 1, centre + above).normalize());
    }
    // Aliased filling gives the one-pixel bars hard edges.
    context->setDrawMode(kAliasing);
    context->setFillColor(traceColour_);
    context->drawGraphicsPath(path.get(), CDrawContext::kPathFilled);
}

}  // namespace skinthunder
