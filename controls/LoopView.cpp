/*
 * Keeps four marker handles in step with the waveform display and turns presses and drags on them
 * into sample-point parameter edits. updateHandles maps the block's frames to pixels through the
 * display's start frame and zoom (frames per pixel). report maps a handle's marking edge back to a
 * frame and sends it as a fraction of the sample's frames. A press either places one handle at
 * once or marks the handles under the pointer; each move then clamps, snaps, moves and reports
 * every marked handle.
 */
#include "controls/LoopView.h"

#include <algorithm>
#include <cmath>

#include "controls/StatusBar.h"
#include "controls/WaveformDisplay.h"
#include "controls/WaveformGeometry.h"
#include "engine/ParameterIds.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

namespace {

// The parameter block of each handle, in handle order.
constexpr int32_t kParameterBase[LoopView::kHandleCount] = {param::kLoopStart, param::kLoopEnd, param::kStart,
                                                            param::kEnd};

constexpr CColor kHandleFrame(132, 132, 132, 255);
constexpr CColor kPointFill(108, 100, 201, 192);
constexpr CColor kLoopFill(140, 150, 145, 176);
constexpr CColor kPointLetter(0, 255, 0, 255);
constexpr CColor kLoopLetter(0, 0, 0, 255);
constexpr CColor kOutsideShade(22, 22, 22, 176);
constexpr CColor kBandFill(140, 140, 140, 64);
constexpr CColor kBandFrame(140, 140, 140, 255);
constexpr CCoord kBandHeight = 10;

// Shared by every loop view, made on first drawing, kept for the program's life.
const CFontDesc* letterFont() {
    static const CFontDesc* font = new CFontDesc("Tahoma", 11, kNormalFace);
    return font;
}

// Chooses the marking edge: it decides truncation against ceiling in report, and which edge
// placeHandle moves.
bool isLeftEdgeHandle(int index) {
    return index == LoopView::kLoopStart || index == LoopView::kStart;
}

}  // namespace

LoopView::LoopView(const CRect& size, WaveformDisplay& display, IControlListener* listener)
    : CControl(size, listener, 0, nullptr), display_(&display) {
    const CCoord w = size.getWidth();
    const CCoord h = size.getHeight();
    // Rectangles are relative to the view: in a 400 by 100 view the loop end spans 388,0 to 400,20
    // and the start spans 0,80 to 12,100.
    handles_[kLoopStart].rect = CRect(0, 0, kHandleWidth, kHandleHeight);
    handles_[kLoopEnd].rect = CRect(w - kHandleWidth, 0, w, kHandleHeight);
    handles_[kStart].rect = CRect(0, h - kHandleHeight, kHandleWidth, h);
    handles_[kEnd].rect = CRect(w - kHandleWidth, h - kHandleHeight, w, h);
    display.setLoopView(this);
    setTransparency(true);
    setDropTarget(this);
}

// placingEdit_ is not copied and starts false, so a copy holds no open edit.
LoopView::LoopView(const LoopView& other)
    : CControl(other),
      IDropTarget(),
      handles_(other.handles_),
      display_(other.display_),
      dragActive_(other.dragActive_) {
    setDropTarget(this);  // a copy takes its own drops, not those of the view it copies
}

void LoopView::moveLeftEdge(HandleIndex index, double left) {
    handles_[index].rect.moveTo(left, handles_[index].rect.top);
}

void LoopView::hideAll() {
    for (Handle& h : handles_)
        h.shown = false;
}

double LoopView::snap(double p) const {
    const double z = display_->getZoom();
    // With z frames per pixel below 1, each frame spans 1/z pixels and p drops to the start of its
    // frame: at z 0.25 a frame is 4 pixels, so p 10 becomes 8.
    if (z > 0 && z < 1)
        p -= std::trunc(std::fmod(p, 1 / z));
    return p;
}

void LoopView::updateHandles() {
    if (dragActive_)
        return;
    const SampleDisplayBlock& b = display_->block();
    const double z = display_->getZoom();
    // No sample, or no zoom to place the handles with: nothing to show.
    if (b.hasSample == 0 || !(z > 0)) {
        hideAll();
        invalid();
        return;
    }
    const int64_t s = display_->getStartFrame();
    const auto offset = [&](int32_t frame) { return static_cast<double>(frame - s); };
    if (b.loopShown == 0) {
        handles_[kLoopStart].shown = false;
        handles_[kLoopEnd].shown = false;
        // Frame to pixel: with start frame 1000 and zoom 2, a start at frame 1100 puts the left
        // edge at 50.
        moveLeftEdge(kStart, std::trunc(std::ceil(offset(b.start) / z)));
        moveRightEdge(kEnd, std::trunc(std::round(offset(b.end) / z)));
        handles_[kStart].shown = true;
        handles_[kEnd].shown = true;
    } else {
        moveLeftEdge(kLoopStart, std::trunc(offset(b.loopStart) / z));
        moveRightEdge(kLoopEnd, std::trunc(offset(b.loopEnd) / z));
        moveLeftEdge(kStart, std::trunc(std::ceil(offset(b.start) / z)));
        // The end handle is positioned even though it is hidden, because dragging the start still
        // clamps against its right edge.
        moveRightEdge(kEnd, std::trunc(std::ceil(offset(b.end) / z)));
        handles_[kLoopStart].shown = true;
        handles_[kLoopEnd].shown = true;
        handles_[kStart].shown = true;
        handles_[kEnd].shown = false;
    }
    invalid();
}

bool LoopView::report(HandleIndex index, double x, bool bracketed) {
    const SampleDisplayBlock& b = display_->block();
    // With no sample or no frames nothing is reported, which also avoids dividing by zero frames
    // below.
    if (b.hasSample == 0 || b.frames <= 0)
        return false;
    const double z = display_->getZoom();
    // Pixel to frame, the inverse of updateHandles: with zoom 2, start frame 1000 and x 50 the
    // frame is 1100, and of 4400 frames the value is 0.25. Right-edge handles round up.
    const double pixelFrames = isLeftEdgeHandle(index) ? std::trunc(x * z) : std::trunc(std::ceil(x * z));
    const int32_t frame = truncToInt32(pixelFrames + display_->getStartFrame());
    // The tag must be switched before valueChanged so that the listener edits the moved handle's
    // parameter for this strip.
    setTag(kParameterBase[index] + b.strip);
    setValue(static_cast<float>(frame) / static_cast<float>(b.frames));
    if (bracketed)
        beginEdit();
    valueChanged();
    if (bracketed)
        endEdit();
    if (StatusBar* status = display_->getStatusBar())
        status->invalid();
    return true;
}

CMouseEventResult LoopView::placeHandle(HandleIndex index, double x) {
    // p is relative to the view. A press that would put the handle on or past its partner is
    // refused; the start has no partner check here.
    double p = std::trunc(x - getViewSize().left);
    switch (index) {
        case kLoopStart:
            if (p >= handles_[kLoopEnd].rect.right)
                return kMouseEventNotHandled;
            break;
        case kLoopEnd:
            if (handles_[kLoopStart].rect.left >= p)
                return kMouseEventNotHandled;
            break;
        case kEnd:
            if (handles_[kStart].rect.left >= p)
                return kMouseEventNotHandled;
            break;
        default:
            break;
    }
    p = snap(p);
    if (isLeftEdgeHandle(index))
        moveLeftEdge(index, p);
    else
        moveRightEdge(index, p);
    // The edit opens only when something was reported and none is open yet; onMouseUp closes it.
    if (report(index, p, false) && !placingEdit_) {
        beginEdit();
        placingEdit_ = true;
    }
    // The grip for the drag that follows, as a hit-test press takes it: the handle stays
    // where the press put it relative to the pointer.
    Handle& placed = handles_[index];
    // A right-edge handle was moved so that its right edge is at p, so its grab comes out near
    // kHandleWidth: view left 10 and x 110 give p 100, left 88, grab 12.
    placed.grab = truncToInt32(std::trunc(x) - (getViewSize().left + placed.rect.left));
    placed.dragged = true;
    invalid();
    return kMouseEventHandled;
}

void LoopView::hitTest(const CPoint& where) {
    const CRect& r = getViewSize();
    bool inside[kHandleCount];
    for (int i = 0; i < kHandleCount; ++i) {
        Handle& h = handles_[i];
        // Rectangles are moved into view coordinates before the test. Every handle under the
        // pointer is marked, and every grab is set, even for handles that were not hit.
        inside[i] = CRect(h.rect).offset(r.left, r.top).pointInside(where);
        h.dragged = inside[i];
        h.grab = truncToInt32(std::trunc(where.x) - (r.left + h.rect.left));
    }
    // Overlapping handles are settled here: the loop end wins over the start when it is shown, and
    // the end always wins over the start.
    if (inside[kLoopEnd] && inside[kStart]) {
        handles_[kLoopEnd].dragged = handles_[kLoopEnd].shown;
        handles_[kStart].dragged = !handles_[kLoopEnd].shown;
    }
    if (inside[kEnd]) {
        handles_[kEnd].dragged = true;
        handles_[kStart].dragged = false;
    }
}

CMouseEventResult LoopView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const int32_t modifiers = buttons.getModifierState();
    // The modifier state must be exactly Ctrl or exactly Shift; such a press with neither the left
    // nor the right button is not handled.
    if (modifiers == kControl || modifiers == kShift) {
        const double x = where.x;
        const bool left = buttons.isLeftButton();
        const bool right = buttons.isRightButton();
        if (modifiers == kControl && left)
            return placeHandle(kLoopStart, x);
        if (modifiers == kControl && right)
            return placeHandle(kLoopEnd, x);
        if (modifiers == kShift && left)
            return placeHandle(kStart, x);
        if (modifiers == kShift && right)
            return placeHandle(kEnd, x);
        return kMouseEventNotHandled;
    }
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    hitTest(where);
    return kMouseEventHandled;
}

CMouseEventResult LoopView::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // The drag counts as active from the first move with a marked handle, not from the press, so
    // updateHandles still runs between the press and the first move.
    if (std::any_of(handles_.begin(), handles_.end(), [](const Handle& h) { return h.dragged; }))
        dragActive_ = true;
    if (!buttons.isLeftButton())
        return kMouseEventHandled;

    const double width = getWidth();
    // x is relative to the view. Each marked handle is moved in turn, so one event can move
    // several handles.
    const double x = where.x - getViewSize().left;
    Handle& loopStart = handles_[kLoopStart];
    Handle& loopEnd = handles_[kLoopEnd];
    Handle& start = handles_[kStart];
    Handle& end = handles_[kEnd];

    if (loopStart.dragged) {
        double p = std::max(0.0, std::trunc(x - loopStart.grab));
        // The loop start stays at least one pixel left of the loop end's right edge: with that
        // edge at 200, its left edge is at most 199.
        if (p >= loopEnd.rect.right - 1)
            p = std::trunc(loopEnd.rect.right - 1);
        p = snap(p);
        moveLeftEdge(kLoopStart, p);
        report(kLoopStart, p, true);
        invalid();
    }
    if (loopEnd.dragged) {
        const double w = loopEnd.rect.getWidth();
        // For right-edge handles p is the left edge and p + w is the reported right edge. With w
        // 12 and the loop start at 50, p is at least 39, giving a right edge of 51.
        double p = std::trunc(x - loopEnd.grab);
        if (p > width)
            p = std::trunc(width);
        p = snap(p);
        if (loopStart.rect.left + 1 - w >= p)
            p = std::trunc(loopStart.rect.left + 1 - w);
        if (p + w > width)
            p = std::trunc(width - w);
        moveLeftEdge(kLoopEnd, p);
        report(kLoopEnd, p + w, true);
        invalid();
    }
    if (start.dragged) {
        double p = std::max(0.0, std::trunc(x - start.grab));
        // The start is kept inside the view and below the end's right edge, which is used even in
        // loop mode, where the end is hidden.
        if (p >= width - 1)
            p = std::trunc(width - 1);
        if (p >= end.rect.right - 1)
            p = std::trunc(end.rect.right - 1);
        p = snap(p);
        moveLeftEdge(kStart, p);
        report(kStart, p, true);
        invalid();
    }
    if (end.dragged) {
        const double w = end.rect.getWidth();
        double p = std::trunc(x - end.grab);
        if (p >= width - 1)
            p = std::trunc(width - 1);
        p = snap(p);
        if (start.rect.left + 1 - w >= p)
            p = std::trunc(start.rect.left + 1 - w);
        if (p + w > width)
            p = std::trunc(width - w);
        moveLeftEdge(kEnd, p);
        report(kEnd, p + w, true);
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult LoopView::onMouseUp(CPoint&, const CButtonState&) {
    // Release ends every drag. The handles stay where the drag left them until updateHandles
    // places them again from the block's points.
    dragActive_ = false;
    for (Handle& h : handles_)
        h.dragged = false;
    if (placingEdit_) {
        placingEdit_ = false;
        endEdit();
    }
    return kMouseEventHandled;
}

void LoopView::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const auto placed = [&](HandleIndex index) { return CRect(handles_[index].rect).offset(r.left, r.top); };
    const auto drawHandle = [&](const CRect& box, const CColor& fill) {
        context->setFillColor(fill);
        context->drawRect(box, kDrawFilled);
        context->setFrameColor(kHandleFrame);
        context->drawRect(box, kDrawStroked);
    };
    const auto letter = [&](const CRect& box, const char* text, const CColor& colour) {
        context->setFontColor(colour);
        context->drawString(text, box, kCenterText);
    };

    // Handles are drawn first, and the band drawn afterwards lies over the loop handles, so the
    // loop letters are drawn again on top.
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFont(letterFont());
    if (handles_[kStart].shown) {
        const CRect box = placed(kStart);
        drawHandle(box, kPointFill);
        // Each handle's marker line runs from it across the rest of the view on its marking edge.
        // Right-edge handles use right - 1, the last pixel column inside the box.
        context->drawLine(CPoint(box.left, r.top), CPoint(box.left, box.top));
        letter(box, "S", kPointLetter);
    }
    if (handles_[kLoopStart].shown) {
        const CRect box = placed(kLoopStart);
        drawHandle(box, kLoopFill);
        context->drawLine(CPoint(box.left, box.bottom), CPoint(box.left, r.bottom));
        letter(box, "S", kLoopLetter);
    }
    if (handles_[kLoopEnd].shown) {
        const CRect box = placed(kLoopEnd);
        drawHandle(box, kLoopFill);
        context->drawLine(CPoint(box.right - 1, box.bottom), CPoint(box.right - 1, r.bottom));
        letter(box, "E", kLoopLetter);
    }
    if (handles_[kEnd].shown) {
        const CRect box = placed(kEnd);
        drawHandle(box, kPointFill);
        context->drawLine(CPoint(box.right - 1, r.top), CPoint(box.right - 1, box.top));
        letter(box, "E", kPointLetter);
    }

    const SampleDisplayBlock& b = display_->block();
    if (b.hasSample == 0)
        return;
    if (b.loopShown == 0) {
        context->setFillColor(kOutsideShade);
        // Without a loop, everything left of the start's left edge and right of the end's right
        // edge is shaded.
        context->drawRect(CRect(r.left, r.top, placed(kStart).left, r.bottom), kDrawFilled);
        context->drawRect(CRect(placed(kEnd).right, r.top, r.right, r.bottom), kDrawFilled);
    } else {
        const CRect band(placed(kLoopStart).left, r.top, placed(kLoopEnd).right, r.top + kBandHeight);
        context->setFillColor(kBandFill);
        context->drawRect(band, kDrawFilled);
        context->setFrameColor(kBandFrame);
        context->drawRect(band, kDrawStroked);
        letter(placed(kLoopStart), "S", kLoopLetter);
        letter(placed(kLoopEnd), "E", kLoopLetter);
    }
}

DragOperation LoopView::onDragEnter(const DragEventData&) {
    return DragOperation::Copy;
}

// Copy, never move: a file manager deletes what it moved.
DragOperation LoopView::onDragMove(const DragEventData&) {
    return DragOperation::Copy;
}

void LoopView::onDragLeave(const DragEventData&) {}

bool LoopView::onDrop(const DragEventData& data) {
    return display_->onDrop(data);
}

}  // namespace skinthunder
