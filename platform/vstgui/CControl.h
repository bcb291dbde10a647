#pragma once

#include "platform/vstgui/CView.h"
#include "platform/vstgui/IControlListener.h"

namespace VSTGUI {

// A view with a value: a float kept within min..max (0..1 unless set otherwise), a default
// value, a tag (any int32, -1 included) and a listener told of the user's changes.
//
// Edit brackets are counted: only the first `beginEdit` and the matching last `endEdit` reach
// the listener (`controlBeginEdit` / `controlEndEdit`) and the frame's editor; an `endEdit`
// without an open bracket is ignored, and the count never goes below 0.
class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, CBitmap* background = nullptr);
    CControl(const CControl& other);

    virtual void setValue(float value);
    float getValue() const { return value_; }
    virtual void setValueNormalized(float normalized);
    float getValueNormalized() const;
    virtual void setMin(float value);
    float getMin() const { return min_; }
    virtual void setMax(float value);
    float getMax() const { return max_; }
    virtual void setDefaultValue(float value) { default_ = value; }
    float getDefaultValue() const { return default_; }
    float getOldValue() const { return oldValue_; }

    virtual void setTag(int32_t tag);
    int32_t getTag() const { return tag_; }
    virtual void setListener(IControlListener* listener) { listener_ = listener; }
    IControlListener* getListener() const { return listener_; }

    // Tells the listener of a user change (and remembers the value as the old value).
    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editCount_ > 0; }
    int32_t getEditCount() const { return editCount_; }

    CView* newCopy() const override { return new CControl(*this); }

protected:
    ~CControl() override = default;
    void bounceValue();

    IControlListener* listener_;
    int32_t tag_;
    float value_ = 0;
    float oldValue_ = 1;
    float min_ = 0;
    float max_ = 1;
    float default_ = 0.5f;
    int32_t editCount_ = 0;
};

}  // namespace VSTGUI
