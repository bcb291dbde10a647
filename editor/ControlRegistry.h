#pragma once

#include <array>
#include <cstdint>

#include "engine/ParameterIds.h"

namespace VSTGUI {
class CControl;
}

// The editor's table of the control of each parameter: 1184 plain pointers indexed by parameter
// id, so that a parameter change reaches its control without a search. The view tree owns the
// controls; the editor empties the table when its window closes.
namespace skinthunder {

class ControlRegistry {
public:
    // Enters the control under its tag; a later control of the same tag replaces the earlier
    // one. Tags outside 0..1183 (-1, action tags) are not entered.
    void registerControl(VSTGUI::CControl* control);
    // The control of a parameter id, or null (also for ids outside 0..1183).
    VSTGUI::CControl* controlOf(int32_t id) const;
    // How many ids have a control.
    int32_t size() const;
    void clear() { controls_.fill(nullptr); }

private:
    std::array<VSTGUI::CControl*, param::kCount> controls_{};
};

}  // namespace skinthunder
