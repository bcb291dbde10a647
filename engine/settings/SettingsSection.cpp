/*
 * Keeps the entries of a section in a deque in insertion order and maps each trimmed key to its
 * position there, so lookups go through the map and iteration follows the deque.
 */
#include "engine/settings/SettingsSection.h"

#include "engine/settings/SettingsLine.h"

namespace skinthunder {

std::string& SettingsSection::get(const std::string& key) {
    const std::string name = trimSettingsText(key);
    const auto found = index.find(name);
    if (found != index.end())
        return list[found->second].value;
    // push_back on a deque never moves existing elements, so earlier references stay valid.
    list.push_back(SettingsEntry{name, std::string()});
    index.emplace(name, list.size() - 1);
    return list.back().value;
}

bool SettingsSection::has(const std::string& key) const {
    return index.count(trimSettingsText(key)) != 0;
}

const SettingsEntry* SettingsSection::find(const std::string& key) const {
    const auto found = index.find(trimSettingsText(key));
    return found == index.end() ? nullptr : &list[found->second];
}

void SettingsSection::clear() {
    list.clear();
    index.clear();
}

}  // namespace skinthunder
