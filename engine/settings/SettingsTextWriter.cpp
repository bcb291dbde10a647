/*
 * Turns settings data into INI text: headerLine and entryLine build single lines, and format joins
 * them section by section.
 */
#include "engine/settings/SettingsTextWriter.h"

#include "engine/settings/SettingsLine.h"


namespace skinthunder {

std::string SettingsTextWriter::headerLine(const std::string& name) {
    return "[" + name + "]";
}

std::string SettingsTextWriter::entryLine(const SettingsEntry& entry) {
    std::string line;
    // This is only a size hint; each escaped "=" adds one more character.
    line.reserve(entry.key.size() + entry.value.size() + 1);
    for (const char c : entry.key) {
        if (c == '=')
            line += '\\';
        line += c;
    }
    line += '=';
    line += trimSettingsText(entry.value);
    return line;
}

std::string SettingsTextWriter::format(const SettingsData& data) {
    std::string text;
    bool first = true;
    for (const SettingsData::NamedSection& named : data.sections()) {
        // CR LF goes before every line except the very first, which is why the text never ends
        // with a line break.
        if (!first)
            text += "\r\n";
        first = false;
        text += headerLine(named.name);
        for (const SettingsEntry& entry : named.section.entries()) {
            text += "\r\n";
            text += entryLine(entry);
        }
    }
    return text;
}

}  // namespace skinthunder
