#pragma once

#include "engine/settings/SettingsEntry.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace skinthunder {

// The keys of one section in the order of first insertion, with an index by key. Keys
// are unique and compared exactly (case counts) after trimming. Entries are never
// removed except by clear(), and the list never moves its elements, so a reference
// returned by get() stays valid while the section lives, however many keys are added.
class SettingsSection {
public:
    // The value of the key, by writable reference; an entry with an empty value is
    // appended when the key is missing, so reading through get() creates the key.
    std::string& get(const std::string& key);

    // Whether the key exists; creates nothing.
    bool has(const std::string& key) const;

    // The entry of the key, or null when it is missing; creates nothing.
    const SettingsEntry* find(const std::string& key) const;

    const std::deque<SettingsEntry>& entries() const { return list; }
    std::size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    void clear();

private:
    std::unordered_map<std::string, std::size_t> index;
    std::deque<SettingsEntry> list;
};

}  // namespace skinthunder
