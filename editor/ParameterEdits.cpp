/*
 * Counts the open edits of each parameter in `open_`, so overlapping gestures on one parameter
 * reach the plug-in as a single begin and end, while `edit` either performs inside an open bracket
 * or wraps the value in a bracket of its own.
 */
#include "editor/ParameterEdits.h"

#include "plugin/core/EditorToPlugin.h"

namespace skinthunder {

void ParameterEdits::begin(int32_t id) {
    if (!param::isValid(id))
        return;
    // The old count is tested, so only the step from 0 to 1 calls beginEdit; the count rises even
    // without a plug-in, which keeps a later `end` balanced.
    if (open_[id]++ == 0 && plugin_)
        plugin_->beginEdit(id);
}

void ParameterEdits::end(int32_t id) {
    // An end with no open edit is ignored, so the count never wraps below zero.
    if (!param::isValid(id) || open_[id] == 0)
        return;
    if (--open_[id] == 0 && plugin_)
        plugin_->endEdit(id);
}

bool ParameterEdits::isOpen(int32_t id) const {
    return param::isValid(id) && open_[id] > 0;
}

bool ParameterEdits::edit(int32_t id, double value) {
    if (!param::isValid(id) || !plugin_)
        return false;
    if (open_[id] > 0)
        return plugin_->performEdit(id, value);
    plugin_->beginEdit(id);
    const bool performed = plugin_->performEdit(id, value);
    plugin_->endEdit(id);
    return performed;
}

void ParameterEdits::endAll() {
    for (int32_t id = 0; id < param::kCount; ++id) {
        if (open_[id] == 0)
            continue;
        // Zeroed whatever its depth, with one endEdit to match the single beginEdit the plug-in
        // saw.
        open_[id] = 0;
        if (plugin_)
            plugin_->endEdit(id);
    }
}

}  // namespace skinthunder
