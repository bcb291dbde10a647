/*
 * Draws a filled triangle inside the view and turns left presses into either the click action or a
 * value of 1 then 0 for the listener. The fill is the hover colour while the pointer is over the
 * button, otherwise current_, which a press sets to the pressed colour and a release or
 * setValue(0) resets. Without an editor the control has no listener and never runs its action.
 */
#include "controls/ArrowButton.h"

#include "controls/ControlsToEditor.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

ArrowButton::ArrowButton(const CRect& size, ControlsToEditor* editor, int32_t tag)
    : CControl(size, editor ? editor->controlListener() : nullptr, tag), editor_(editor) {}

void ArrowButton::setDirection(int32_t direction) {
    direction_ = direction;
    setDirty();
}

void ArrowButton::setValue(float value) {
    // Resetting to zero also drops the hover and pressed look, since a release sets value 0
    // through here.
    if (value == 0.f) {
        hover_ = false;
        current_ = kNormalColour;
    }
    const float before = getValue();
    CControl::setValue(value);
    if (getValue() != before)
        setDirty();
}

void ArrowButton::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    CView::draw(context);  // the background bitmap, when set
    const CRect& r = getViewSize();
    // E.g. a 20 x 40 view at the origin gives left 2, right 18, top 10, bottom 30 and middle 20,
    // so kRight joins (2,10), (18,20) and (2,30).
    const double left = r.left + 2, right = r.right - 2, top = r.top + 10, bottom = r.bottom - 10;
    const double middle = (top + bottom) / 2;
    std::vector<CPoint> points;
    switch (direction_) {
        case kRight:
            points = {{left, top}, {right, middle}, {left, bottom}};
            break;
        case kDown:
            points = {{left, top}, {(left + right) / 2, bottom}, {right, top}};
            break;
        // kLeft and any unknown direction point left.
        default:
            points = {{left, middle}, {right, top}, {right, bottom}};
            break;
    }
    context->setFillColor(hover_ ? kHoverColour : current_);
    context->drawPolygon(points, kDrawFilled);
    setDirty(false);
}

CMouseEventResult ArrowButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    current_ = kPressedColour;
    invalid();
    // With an action but no editor, neither the action nor the listener hears of the press.
    if (clickAction_ && editor_)
        clickAction_();
    setValue(1.f);
    if (!clickAction_)
        valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult ArrowButton::onMouseUp(CPoint&, const CButtonState&) {
    current_ = kNormalColour;
    invalid();
    setValue(0.f);
    if (!clickAction_)
        valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult ArrowButton::onMouseMoved(CPoint&, const CButtonState&) {
    return kMouseEventHandled;
}

CMouseEventResult ArrowButton::onMouseEntered(CPoint&, const CButtonState&) {
    hover_ = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult ArrowButton::onMouseExited(CPoint&, const CButtonState&) {
    hover_ = false;
    invalid();
    return kMouseEventHandled;
}

}  // namespace skinthunder
