#include "controls/WaveformDisplay.h"

#include <algorithm>
#include <cmath>

#include "controls/LoopView.h"
#include "controls/ScrollBar.h"
#include "controls/StatusBar.h"
#include "controls/WaveformGeometry.h"
#include "engine/ParameterIds.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGradient.h"
#include "platform/vstgui/CGraphicsPath.h"
#include "plugin/core/EditorToPlugin.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

namespace {

constexpr char kProcessPeak[] = "processpeak";
constexpr char kProcessPeak2[] = "processpeak2";

constexpr CColor kGridColour(127, 127, 127, 255);
constexpr double kZoomInFactor = 0.78;
constexpr double kZoomOutFactor = 1.28205;

// The sign of a wheel turn: 2 x trunc(trunc(distance x 30) / 15) in whole numbers, so a
// distance under half a notch either way is no step.
int wheelSteps(float distance) {
    const double notches = std::trunc(std::trunc(static_cast<double>(distance) * 30) / 15);
    return notches > 0 ? 1 : notches < 0 ? -1 : 0;
}

// A start frame is never negative, whatever the zoom arithmetic gave.
int32_t startFrameOf(double frame) {
    return std::max(0, truncToInt32(frame));
}

// A hidden parameter's value: within 0..1, and `fallback` when the quotient is no number.
double hiddenValue(float value, float fallback) {
    return std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : fallback;
}

void editHidden(EditorToPlugin& plugin, int32_t id, double value) {
    plugin.beginEdit(id);
    plugin.performEdit(id, value);
    plugin.endEdit(id);
}

}  // namespace

WaveformDisplay::WaveformDisplay(const CRect& size, ControlsToEditor& editor) : CView(size), editor_(&editor) {
    setDropTarget(this);
}

WaveformDisplay::WaveformDisplay(const WaveformDisplay& other)
    : CView(other),
      IDropTarget(),
      displayMode_(other.displayMode_),
      frameCount_(other.frameCount_),
      fullViewZoom_(other.fullViewZoom_),
      zoom_(other.zoom_),
      startFrame_(other.startFrame_),
      verticalZoom_(other.verticalZoom_),
      scrollBar_(other.scrollBar_),
      statusBar_(other.statusBar_),
      loopView_(other.loopView_),
      editor_(other.editor_),
      strip_(other.strip_),
      waveColor_(other.waveColor_) {
    setDropTarget(this);  // a copy takes its own drops, not those of the view it copies
}

void WaveformDisplay::setWaveColor(const CColor& colour) {
    waveColor_ = colour;
    invalid();
}

void WaveformDisplay::setDisplayMode(int32_t mode) {
    displayMode_ = mode;
    invalid();
}

int32_t WaveformDisplay::columnCount() const {
    return std::clamp(truncToInt32(getWidth()), 0, SampleDisplayBlock::kMaxColumns);
}

void WaveformDisplay::refreshFollowers() {
    if (loopView_)
        loopView_->updateHandles();
    if (scrollBar_)
        scrollBar_->updateThumb();
    if (statusBar_)
        statusBar_->invalid();
}

void WaveformDisplay::showStrip(int32_t strip) {
    strip_ = std::clamp(strip, 0, kStripCount - 1);
    SampleDisplayBlock& b = block();
    b.strip = strip_;
    startFrame_ = b.firstFrame;
    b.columns = columnCount();
    if (EditorToPlugin* plugin = editor_->plugin())
        plugin->sendBinaryMessage(kProcessPeak, &b, sizeof(b));
    zoom_ = b.step;
    fullViewZoom_ = b.framesPerColumnAtZoom1;
    frameCount_ = b.frames;
    startFrame_ = b.firstFrame;
    refreshFollowers();
    invalid();
}

void WaveformDisplay::commitView() {
    SampleDisplayBlock& b = block();
    b.strip = strip_;
    b.firstFrame = startFrame_;
    b.columns = columnCount();
    b.step = zoom_;
    if (EditorToPlugin* plugin = editor_->plugin()) {
        // Both quotients in single precision; a view whose full-view zoom is not known yet
        // counts as the full view, and a sample without frames as position 0.
        const float ratio = static_cast<float>(zoom_) / static_cast<float>(b.framesPerColumnAtZoom1);
        const float position = b.frames == 0 ? 0.f : static_cast<float>(startFrame_) / static_cast<float>(b.frames);
        editHidden(*plugin, param::kSampleZoom + strip_, hiddenValue(ratio, 1.f));
        editHidden(*plugin, param::kSamplePos + strip_, hiddenValue(position, 0.f));
        plugin->sendBinaryMessage(kProcessPeak2, &b, sizeof(b));
    }
    zoom_ = b.step;
    fullViewZoom_ = b.framesPerColumnAtZoom1;
    frameCount_ = b.frames;
}

void WaveformDisplay::scrollTo(CCoord x) {
    const double width = getWidth();
    double start = std::trunc(x * fullViewZoom_);
    if (start + width * zoom_ > width * fullViewZoom_)
        start = std::trunc(width * fullViewZoom_ - width * zoom_);
    startFrame_ = startFrameOf(start);
    commitView();
    if (loopView_)
        loopView_->updateHandles();
    invalid();
}

bool WaveformDisplay::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                              const CButtonState& buttons) {
    if (frameCount_ == 0)
        return false;
    const int steps = wheelSteps(distance);
    if (buttons.getModifierState() == kControl) {
        if (steps > 0)
            verticalZoom_ = std::min(verticalZoom_ * 2, kMaxVerticalZoom);
        else if (steps < 0)
            verticalZoom_ = std::max(verticalZoom_ * 0.5, 1.0);
        invalid();
        return true;
    }

    const double width = getWidth();
    const double anchor = std::trunc(where.x - getViewSize().left);
    if (steps > 0) {
        const double zoom = zoom_ * kZoomInFactor;
        // Stops before the visible span would be less than one frame across the view.
        if (!(zoom < 1 / width)) {
            startFrame_ = startFrameOf(std::trunc((zoom_ - zoom) * anchor + startFrame_));
            zoom_ = zoom;
            commitView();
            invalid();
        }
    } else if (steps < 0) {
        double zoom = zoom_ * kZoomOutFactor;
        if (zoom >= fullViewZoom_)
            zoom = fullViewZoom_;
        double start = std::max(0.0, std::trunc((zoom_ - zoom) * anchor + startFrame_));
        // Pulled back so that the view does not run past the last frame.
        if (width > (frameCount_ - start) / zoom)
            start = std::trunc(frameCount_ - width * zoom);
        startFrame_ = startFrameOf(start);
        zoom_ = zoom;
        commitView();
        invalid();
    }
    refreshFollowers();
    return true;
}

void WaveformDisplay::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const double middle = r.top + r.getHeight() / 2;
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(kGridColour);
    for (const double y : {middle, r.top + r.getHeight() / 4, r.top + 3 * r.getHeight() / 4})
        context->drawLine(CPoint(r.left, y), CPoint(r.right, y));

    const SampleDisplayBlock& b = block();
    if (b.hasSample == 0)
        return;
    drawPeaks(context, b);
}

void WaveformDisplay::drawPeaks(CDrawContext* context, const SampleDisplayBlock& b) const {
    const CRect& r = getViewSize();
    const double halfHeight = r.getHeight() / 2;
    const double middle = r.top + halfHeight;
    const int columns = std::clamp(static_cast<int>(std::ceil(r.getWidth())), 0, SampleDisplayBlock::kMaxColumns);
    const auto peakY = [&](float v) { return middle - std::trunc(v * halfHeight * verticalZoom_); };
    const auto x = [&](int i) { return r.left + i; };
    const auto lowPoint = [&](int i) { return CPoint(x(i), peakY(b.minima[i])); };
    const auto highPoint = [&](int i) { return CPoint(x(i), peakY(b.maxima[i])); };

    // Only the columns that can reach the clip are drawn (a play-head tick repaints two
    // columns), with a margin wide enough for the paths' joins (miters reach 5 line widths),
    // so the pixels inside the clip are those of a full drawing.
    constexpr int kJoinMargin = 8;
    const CRect clip = context->getClipRect();
    const int first = std::clamp(static_cast<int>(std::floor(clip.left - r.left)) - kJoinMargin, 0, columns);
    const int last = std::clamp(static_cast<int>(std::ceil(clip.right - r.left)) + kJoinMargin, first, columns);

    switch (displayMode_) {
        case kPlain: {
            context->setFrameColor(waveColor_);
            for (int i = first; i < last; ++i)
                context->drawLine(lowPoint(i), highPoint(i));
            break;
        }
        case kWavo: {
            // One line through the non-zero peaks from the middle of the left edge. A part of
            // it starts at the last point before the drawn columns and ends at the first
            // after them, so segments across silent columns are kept.
            CPoint from(r.left, middle);
            for (int i = first - 1; i >= 0; --i) {
                if (b.maxima[i] != 0 || b.minima[i] != 0) {
                    from = b.maxima[i] != 0 ? highPoint(i) : lowPoint(i);
                    break;
                }
            }
            context->setDrawMode(kAntiAliasing);
            CGraphicsPath* path = context->createGraphicsPath();
            path->beginSubpath(from);
            for (int i = first; i < last; ++i) {
                if (b.minima[i] != 0)
                    path->addLine(lowPoint(i));
                if (b.maxima[i] != 0)
                    path->addLine(highPoint(i));
            }
            for (int i = last; i < columns; ++i) {
                if (b.maxima[i] != 0 || b.minima[i] != 0) {
                    path->addLine(b.minima[i] != 0 ? lowPoint(i) : highPoint(i));
                    break;
                }
            }
            context->setFrameColor(waveColor_);
            context->setLineWidth(1);
            context->drawGraphicsPath(path, CDrawContext::kPathStroked);
            path->forget();
            break;
        }
        case kBsp: {
            context->setDrawMode(kAntiAliasing);
            CGraphicsPath* lows = context->createGraphicsPath();
            CGraphicsPath* highs = context->createGraphicsPath();
            // Every column has a point, so the margin alone keeps the clip's segments.
            lows->beginSubpath(first == 0 ? CPoint(r.left, middle) : lowPoint(first));
            highs->beginSubpath(first == 0 ? CPoint(r.left, middle) : highPoint(first));
            context->setFrameColor(waveColor_.withAlpha(32));
            for (int i = first; i < last; ++i) {
                context->drawLine(lowPoint(i), highPoint(i));
                lows->addLine(lowPoint(i));
                highs->addLine(highPoint(i));
            }
            context->setFrameColor(waveColor_);
            context->setLineWidth(1);
            context->drawGraphicsPath(lows, CDrawContext::kPathStroked);
            context->drawGraphicsPath(highs, CDrawContext::kPathStroked);
            lows->forget();
            highs->forget();
            break;
        }
        case kRg3: {
            context->setDrawMode(kAntiAliasing);
            CGraphicsPath* highs = context->createGraphicsPath();
            CGraphicsPath* lows = context->createGraphicsPath();
            for (int i = first; i < last; ++i) {
                // Bars grow from the middle line up (maxima) or down (minima), untruncated.
                highs->addRect(
                    CRect(x(i), middle, x(i) + 1, middle - b.maxima[i] * halfHeight * verticalZoom_).normalize());
                lows->addRect(
                    CRect(x(i), middle, x(i) + 1, middle - b.minima[i] * halfHeight * verticalZoom_).normalize());
            }
            const CColor bright(static_cast<uint8_t>(std::min(2 * waveColor_.red, 255)),
                                static_cast<uint8_t>(std::min(2 * waveColor_.green, 255)), waveColor_.blue, 210);
            CGradient gradient;
            gradient.addColorStop(0.2, waveColor_.withAlpha(192));
            gradient.addColorStop(0.5, bright);
            gradient.addColorStop(0.8, waveColor_.withAlpha(192));
            const CPoint from(r.left, r.top);
            const CPoint to(r.left, r.bottom);
            context->fillLinearGradient(highs, gradient, from, to);
            context->fillLinearGradient(lows, gradient, from, to);
            highs->forget();
            lows->forget();
            break;
        }
        default:
            break;
    }
}

DragOperation WaveformDisplay::onDragEnter(const DragEventData&) {
    return DragOperation::Copy;
}

// Copy, never move: a file manager deletes what it moved.
DragOperation WaveformDisplay::onDragMove(const DragEventData&) {
    return DragOperation::Copy;
}

void WaveformDisplay::onDragLeave(const DragEventData&) {}

bool WaveformDisplay::onDrop(const DragEventData&) {
    return true;
}

}  // namespace skinthunder
