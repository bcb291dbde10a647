#pragma once

#include <cstdint>

namespace VSTGUI {

class CControl;

// Told of a control's user changes. `controlBeginEdit`/`controlEndEdit` bracket a gesture (only
// the outermost of nested begin/end pairs arrives).
class IControlListener {
public:
    virtual void valueChanged(CControl* control) = 0;
    virtual int32_t controlModifierClicked(CControl*, int32_t /*buttons*/) { return 0; }
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
    virtual void controlTagWillChange(CControl*) {}
    virtual void controlTagDidChange(CControl*) {}

protected:
    virtual ~IControlListener() = default;
};

}  // namespace VSTGUI
