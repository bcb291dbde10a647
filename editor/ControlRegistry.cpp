/*
 * Fills and reads the id-indexed control table; every tag or id passes param::isValid first, so no
 * store or lookup leaves the array.
 */
#include "editor/ControlRegistry.h"

#include "platform/vstgui/CControl.h"

namespace skinthunder {

void ControlRegistry::registerControl(VSTGUI::CControl* control) {
    if (!control)
        return;
    const int32_t tag = control->getTag();
    if (param::isValid(tag))
        controls_[tag] = control;
}

VSTGUI::CControl* ControlRegistry::controlOf(int32_t id) const {
    return param::isValid(id) ? controls_[id] : nullptr;
}

int32_t ControlRegistry::size() const {
    int32_t count = 0;
    // Each call is a full pass over all slots.
    for (const VSTGUI::CControl* control : controls_)
        count += control ? 1 : 0;
    return count;
}

}  // namespace skinthunder
