/*
 * Stores settings sections in insertion order in a deque and finds them by trimmed name through a
 * map of list positions.
 */
#include "engine/settings/SettingsData.h"

#include "engine/settings/SettingsLine.h"

namespace skinthunder {

SettingsSection& SettingsData::get(const std::string& name) {
    const std::string trimmed = trimSettingsText(name);
    const auto found = index.find(trimmed);
    if (found != index.end())
        return list[found->second].section;
    // push_back on a deque leaves references to existing sections valid, so references from
    // earlier get() calls survive.
    list.push_back(NamedSection{trimmed, SettingsSection()});
    index.emplace(trimmed, list.size() - 1);
    return list.back().section;
}

bool SettingsData::has(const std::string& name) const {
    // The name is trimmed as in get(), so " Plugin " finds "Plugin".
    return index.count(trimSettingsText(name)) != 0;
}

const SettingsSection* SettingsData::find(const std::string& name) const {
    const auto found = index.find(trimSettingsText(name));
    return found == index.end() ? nullptr : &list[found->second].section;
}

void SettingsData::clear() {
    list.clear();
    index.clear();
}

}  // namespace skinthunder
