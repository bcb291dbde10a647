/*
 * Holds up to 128 step flags for one strip, paints them as a row of rounded cells and edits them
 * with the mouse. The mouse handlers map the pointer to a cell with cellAt and change it with
 * switchStep, which redraws only that cell's column, then send the whole pattern; setStep changes
 * cells without sending. The play mark is a separate index, and draw batches the cells by colour
 * into one path each.
 */
#include "controls/SequencerStrip.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlsToEditor.h"
#include "controls/RoundRect.h"
#include "engine/PatternPlayer.h"
#include "plugin/core/EditorToPlugin.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CGraphicsPath.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

constexpr CColor kBackground{0, 0, 0, 255};
constexpr CColor kPlaying{255, 255, 255, 255};
constexpr CColor kLightOff{88, 88, 88, 255};
constexpr CColor kDarkOff{55, 55, 55, 255};
constexpr CCoord kCornerRadius = 1;
// How far the pointer moves inside the pressed cell before a cell just switched off comes
// back on.
constexpr double kRepaintDistance = 16;

}  // namespace

SequencerStrip::SequencerStrip(const CRect& size, ControlsToEditor* editor, int32_t strip, int32_t stepCount)
    : CView(size), editor_(editor), strip_(strip), stepCount_(std::clamp(stepCount, 1, kMaxSteps)) {}

bool SequencerStrip::isStepOn(int32_t step) const {
    return step >= 0 && step < stepCount_ && steps_[static_cast<size_t>(step)] != 0;
}

void SequencerStrip::setStep(int32_t step, bool on) {
    if (step < 0 || step >= stepCount_ || isStepOn(step) == on)
        return;
    switchStep(step, on);
}

// There is no range check here: callers pass a cell from cellAt, which is clamped, or a step they
// have already checked.
void SequencerStrip::switchStep(int32_t step, bool on) {
    steps_[static_cast<size_t>(step)] = on ? 1 : 0;
    invalidStep(step);
}

void SequencerStrip::setPlayStep(int32_t step) {
    // Out-of-range steps become -1, which hides the mark. Both the old and the new cell are
    // invalidated, and invalidStep ignores -1.
    if (step < -1 || step >= stepCount_)
        step = -1;
    if (step == playStep_)
        return;
    invalidStep(playStep_);
    playStep_ = step;
    invalidStep(playStep_);
}

int32_t SequencerStrip::stepAtSongPosition(double beats, int32_t stepCount) {
    if (stepCount < 1 || !std::isfinite(beats))
        return -1;
    // With 16 steps, 5.3 beats gives floor(21.2) = 21, which wraps to 5. At -0.5 beats, floor(-2)
    // = -2, fmod gives -2, and adding 16 gives 14.
    const double step = std::floor(beats * stepCount / 4.0);
    // fmod keeps huge positions in range before the conversion; a negative position
    // (pre-roll) wraps like the pattern does.
    double wrapped = std::fmod(step, static_cast<double>(stepCount));
    if (wrapped < 0)
        wrapped += stepCount;
    return static_cast<int32_t>(wrapped);
}

void SequencerStrip::setSongPosition(double beats) {
    const int32_t step = stepAtSongPosition(beats, stepCount_);
    // Here only a non-finite position gives -1, and the mark then stays where it was.
    if (step >= 0)
        setPlayStep(step);
}

void SequencerStrip::setOnColor(const CColor& colour) {
    if (colour == onColour_)
        return;
    onColour_ = colour;
    invalid();
}

int32_t SequencerStrip::cellAt(CCoord x) const {
    const CRect& r = getViewSize();
    const double w = r.getWidth() / stepCount_;
    // A cell width that is zero, negative or NaN maps every x to cell 0.
    if (!(w > 0))
        return 0;
    // With left 10.6, width 160 and 16 steps, w is 10, and x 35 gives trunc(2.5) = 2. An x left of
    // the strip clamps to 0.
    const double c = std::trunc((x - std::trunc(r.left)) / w);
    return static_cast<int32_t>(std::clamp(c, 0.0, double(stepCount_ - 1)));
}

CRect SequencerStrip::cellRect(int32_t step) const {
    const CRect& r = getViewSize();
    const double w = r.getWidth() / stepCount_;
    // Each cell is its column less a 1-pixel gap on every side: with left 10 and w 10, step 2
    // spans 31 to 39.
    return CRect(r.left + 1 + step * w, r.top + 1, r.left + (step + 1) * w - 1, r.bottom - 1);
}

void SequencerStrip::invalidStep(int32_t step) {
    if (step < 0 || step >= stepCount_)
        return;
    CRect cell = cellRect(step);
    cell.extend(1, 1);  // the whole column of the cell, gaps included
    invalidRect(cell);
}

void SequencerStrip::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(kBackground);
    context->drawRect(getViewSize(), kDrawFilled);
    const int32_t half = stepCount_ / 2;
    const int32_t quarter = stepCount_ / 4;
    // A play-mark move repaints two cells: the others are left alone.
    CRect clip = context->getClipRect();
    clip.extend(1, 1);
    // The cells of one colour go into one path, filled once: four fills draw the strip.
    enum Fill { kLight, kDark, kOn, kPlay, kFillCount };
    std::array<SharedPointer<CGraphicsPath>, kFillCount> paths;
    for (int32_t i = 0; i < stepCount_; ++i) {
        const CRect cell = cellRect(i);
        if (!cell.rectOverlap(clip))
            continue;
        Fill fill;
        if (steps_[static_cast<size_t>(i)])
            fill = i == playStep_ ? kPlay : kOn;
        else
            fill = (half > 0 ? i % half : 0) < quarter ? kLight : kDark;
        auto& path = paths[fill];
        if (!path)
            path = SharedPointer<CGraphicsPath>(context->createGraphicsPath(), true);
        path->addRoundRect(cell, kCornerRadius);
    }
    const CColor colours[kFillCount] = {kLightOff, kDarkOff, onColour_, kPlaying};
    for (int f = 0; f < kFillCount; ++f) {
        if (!paths[static_cast<size_t>(f)])
            continue;
        context->setFillColor(colours[f]);
        context->drawGraphicsPath(paths[static_cast<size_t>(f)].get(), CDrawContext::kPathFilled);
    }
    if (playStep_ >= 0) {
        // The cell's box 1 pixel in from top and bottom, outlined on the pixels just inside it
        // (the line runs half a pixel in from the box's edges).
        CRect mark = cellRect(playStep_);
        mark.inset(0.5, 1.5);
        strokeRoundRect(context, mark, kCornerRadius, kPlaying, 1);
    }
    setDirty(false);
}

CMouseEventResult SequencerStrip::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const int32_t c = cellAt(where.x);
    if (buttons.isLeftButton()) {
        pressPoint_ = where;
        switchStep(c, !isStepOn(c));
        lastCell_ = c;
        pressedCell_ = c;
        send();
    } else if (buttons.isRightButton() && isStepOn(c)) {
        switchStep(c, false);
        lastCell_ = c;
        send();
    }
    return kMouseEventHandled;
}

CMouseEventResult SequencerStrip::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const int32_t c = cellAt(where.x);
    if (buttons.isLeftButton()) {
        if (c != lastCell_) {
            // switchStep does not check the old state, so entering a cell that is already on still
            // redraws it and sends the pattern.
            switchStep(c, true);
            send();
        }
        // This applies only when the press switched the cell off. The distance is truncated, so 17
        // pixels is the least that counts.
        if (c == pressedCell_ && !isStepOn(c) && std::trunc(std::fabs(where.x - pressPoint_.x)) > kRepaintDistance) {
            switchStep(c, true);
            send();
        }
        lastCell_ = c;
    } else if (buttons.isRightButton()) {
        if (c != lastCell_) {
            switchStep(c, false);
            send();
        }
        lastCell_ = c;
    }
    return kMouseEventHandled;
}

CMouseEventResult SequencerStrip::onMouseUp(CPoint&, const CButtonState&) {
    lastCell_ = -1;
    pressedCell_ = -1;
    invalid();
    return kMouseEventHandled;
}

void SequencerStrip::send() const {
    EditorToPlugin* plugin = editor_ ? editor_->plugin() : nullptr;
    if (!plugin)
        return;
    // The pattern is value-initialised, so steps past stepCount_ are sent as 0.
    StepPattern pattern{};
    pattern.strip = strip_;
    pattern.stepCount = stepCount_;
    std::copy(steps_.begin(), steps_.begin() + stepCount_, pattern.steps);
    plugin->sendBinaryMessage("updatenotes", &pattern, sizeof(pattern));
}

}  // namespace skinthunder
