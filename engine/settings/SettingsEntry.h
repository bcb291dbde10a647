#pragma once

#include <string>

namespace skinthunder {

// One key and its value in a section of the settings file.
struct SettingsEntry {
    std::string key;
    std::string value;
};

}  // namespace skinthunder
