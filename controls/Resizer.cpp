/*
 * Draws a diagonal grip and turns left-button drags into resize requests. onMouseDown records the
 * pointer's offset from the view's bottom-right corner. onMouseMoved adds that offset back,
 * converts the point to frame coordinates and hands it to the editor's constrainResize. Leaving
 * the grip restores the default cursor.
 */
#include "controls/Resizer.h"

#include "controls/ControlsToEditor.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

using namespace VSTGUI;

namespace skinthunder {

Resizer::Resizer(const CRect& size, ControlsToEditor* editor)
    : CControl(size, editor ? editor->controlListener() : nullptr, -1), editor_(editor) {}

void Resizer::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    context->setFrameColor(kLineColour);
    context->setLineWidth(1);
    const CRect& r = getViewSize();
    const double l = r.left, t = r.top, w = r.getWidth(), h = r.getHeight();
    // Each line runs from the bottom edge (t + w) to the right edge (l + h). In a square view they
    // form three parallel diagonals, each nearer the corner than the last.
    context->drawLine(CPoint(l, t + w), CPoint(l + h, t));
    context->drawLine(CPoint(l + w / 3, t + w), CPoint(l + h, t + h / 3));
    context->drawLine(CPoint(l + w / 1.5, t + w), CPoint(l + h, t + h / 1.5));
    setDirty(false);
}

CMouseEventResult Resizer::onMouseDown(CPoint& where, const CButtonState&) {
    const CRect& r = getViewSize();
    grabOffset_ = CPoint(r.right - where.x, r.bottom - where.y);
    return kMouseEventHandled;
}

CMouseEventResult Resizer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Without an editor or listener, the move is left unhandled and the cursor is not changed.
    if (!editor_ || !getListener())
        return kMouseEventNotHandled;
    if (CFrame* frame = editor_->frame())
        frame->setCursor(kCursorNWSESize);
    if (buttons.isLeftButton()) {
        // The corner in frame coordinates (the grip's points are its container's).
        CPoint corner = where + grabOffset_;
        localToFrame(corner);
        editor_->constrainResize(corner);
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult Resizer::onMouseExited(CPoint&, const CButtonState&) {
    if (editor_)
        if (CFrame* frame = editor_->frame())
            frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}

}  // namespace skinthunder
