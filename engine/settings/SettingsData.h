#pragma once

#include "engine/settings/SettingsSection.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace skinthunder {

// The whole contents of an INI settings file in memory: its sections in the order of
// first insertion, with an index by name. Names are unique and compared exactly (case
// counts) after trimming. Sections are never removed except by clear(), and references
// returned by get() stay valid while the object lives.
//
// Typical use:  SettingsData data;  file.read(data);
//               std::string& folder = data.get("Plugin").get("samplepath0");
class SettingsData {
public:
    struct NamedSection {
        std::string name;
        SettingsSection section;
    };

    // The section of that name, by reference; an empty section is appended when it is
    // missing, so reading through get() creates the section.
    SettingsSection& get(const std::string& name);

    // Whether the section exists; creates nothing.
    bool has(const std::string& name) const;

    // The section of that name, or null when it is missing; creates nothing.
    const SettingsSection* find(const std::string& name) const;

    const std::deque<NamedSection>& sections() const { return list; }
    std::size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    void clear();

private:
    std::unordered_map<std::string, std::size_t> index;
    std::deque<NamedSection> list;  // declared last: destroyed before the index
};

}  // namespace skinthunder
