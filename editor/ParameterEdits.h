#pragma once

#include <array>
#include <cstdint>

#include "engine/ParameterIds.h"

// The editor's parameter edits, each bracketed so that hosts record them as automation.
//
// A gesture on a control opens an edit of the control's parameter (`begin`, from the control's
// first begin-edit) and closes it (`end`); the values reported in between are performed inside
// that bracket. A value reported without an open edit (menus, check boxes, mute buttons,
// sliders, whose gestures open none) becomes a complete edit of its own: begin, perform, end.
// Edits are counted per parameter, since two controls can edit the same parameter (a strip's
// output bus in the mixer and on the strip page): only the first begin and the last end reach
// the plug-in. Ids outside 0..1183 are never edited. Main thread only.
namespace skinthunder {

class EditorToPlugin;

class ParameterEdits {
public:
    explicit ParameterEdits(EditorToPlugin* plugin = nullptr) : plugin_(plugin) {}

    void setPlugin(EditorToPlugin* plugin) { plugin_ = plugin; }

    void begin(int32_t id);
    void end(int32_t id);
    bool isOpen(int32_t id) const;

    // Sets the parameter to `value` through the plug-in (inside its open edit, or as a
    // complete edit). False when there is no plug-in or it refused the value.
    bool edit(int32_t id, double value);

    // Closes every edit still open (a window closed in the middle of a gesture).
    void endAll();

private:
    EditorToPlugin* plugin_;
    std::array<uint16_t, param::kCount> open_{};
};

}  // namespace skinthunder
