#pragma once

#include "engine/settings/SettingsData.h"

#include <string>

namespace skinthunder {

// Writes a SettingsData as fresh text, for a settings file that does not exist yet:
// each section as "[name]", then its entries as key "=" value, one per line; lines are
// separated by CR LF, sections follow each other without a blank line, and nothing
// follows the last line. An "=" inside a key is written as "\="; values are written
// trimmed. A SettingsData without sections gives an empty file. No byte-order mark.
//
// The text goes to a temporary file in the same folder that then replaces the target by
// rename, so no reader ever meets a half-written file.
class SettingsTextWriter {
public:
    explicit SettingsTextWriter(std::string path);

    // False when the file cannot be written; the target is then untouched.
    bool write(const SettingsData& data) const;

    // The bytes that write() puts into the file.
    static std::string format(const SettingsData& data);

    // One header line and one entry line, without line ends.
    static std::string headerLine(const std::string& name);
    static std::string entryLine(const SettingsEntry& entry);

private:
    std::string path;
};

}  // namespace skinthunder
