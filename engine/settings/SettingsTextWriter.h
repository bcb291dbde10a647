#pragma once

#include "engine/settings/SettingsData.h"

#include <string>

namespace skinthunder {

// A SettingsData as fresh text, for a settings file that does not exist yet (SettingsFile
// writes it): each section as "[name]", then its entries as key "=" value, one per line;
// lines are separated by CR LF, sections follow each other without a blank line, and
// nothing follows the last line. An "=" inside a key is written as "\="; values are written
// trimmed. A SettingsData without sections gives an empty file. No byte-order mark.
class SettingsTextWriter {
public:
    // The whole text of the file.
    static std::string format(const SettingsData& data);

    // One header line and one entry line, without line ends.
    static std::string headerLine(const std::string& name);
    static std::string entryLine(const SettingsEntry& entry);
};

}  // namespace skinthunder
