/*
 * Keeps a control's value within its range, tells the listener about tag changes and user changes,
 * and counts nested edit brackets. Only the outermost bracket reaches the listener and the frame's
 * editor. `bounceValue` is run after every change to the value or the range, so the value stays
 * within it.
 */
#include "platform/vstgui/CControl.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
    if (background)
        setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other),
      listener_(other.listener_),
      tag_(other.tag_),
      value_(other.value_),
      oldValue_(other.oldValue_),
      min_(other.min_),
      max_(other.max_),
      default_(other.default_) {}

void CControl::bounceValue() {
    // A NaN would come through the clamp unchanged because every comparison with it is false. A
    // non-finite value is therefore set to min_ first.
    if (!std::isfinite(value_))
        value_ = min_;
    // Ordering the bounds lets a reversed range still clamp. With min 1 and max 0, the value is
    // kept within 0..1.
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
}

void CControl::setValue(float value) {
    value_ = value;
    bounceValue();
}

void CControl::setValueNormalized(float normalized) {
    if (!std::isfinite(normalized))
        return;
    normalized = std::clamp(normalized, 0.f, 1.f);
    // With min 0 and max 10, 0.3 gives 3. With a reversed range, 0 maps to min_.
    setValue(min_ + normalized * (max_ - min_));
}

float CControl::getValueNormalized() const {
    const float range = max_ - min_;
    // An empty range reports 0 so the division never runs with a zero divisor.
    return range == 0 ? 0 : (value_ - min_) / range;
}

void CControl::setMin(float value) {
    min_ = value;
    bounceValue();
}

void CControl::setMax(float value) {
    max_ = value;
    bounceValue();
}

void CControl::setTag(int32_t tag) {
    if (tag == tag_)
        return;
    if (listener_)
        listener_->controlTagWillChange(this);
    tag_ = tag;
    if (listener_)
        listener_->controlTagDidChange(this);
}

void CControl::valueChanged() {
    // The old value is updated before the listener runs, so during the call getOldValue() equals
    // the new value.
    oldValue_ = value_;
    if (listener_)
        listener_->valueChanged(this);
}

void CControl::beginEdit() {
    // The post-increment means only the step from 0 to 1 notifies anyone. Nested calls just raise
    // the count.
    if (editCount_++ > 0)
        return;
    if (listener_)
        listener_->controlBeginEdit(this);
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor())
            editor->beginEdit(tag_);
}

void CControl::endEdit() {
    if (editCount_ == 0)
        return;
    if (--editCount_ > 0)
        return;
    // Closing goes in the reverse order of opening: the editor first, then the listener.
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor())
            editor->endEdit(tag_);
    if (listener_)
        listener_->controlEndEdit(this);
}

}  // namespace VSTGUI
