#include "engine/settings/SettingsTextWriter.h"

#include "engine/settings/SettingsLine.h"
#include "platform/os/FileSystem.h"

#include <utility>

namespace skinthunder {

SettingsTextWriter::SettingsTextWriter(std::string filePath) : path(std::move(filePath)) {}

std::string SettingsTextWriter::headerLine(const std::string& name) {
    return "[" + name + "]";
}

std::string SettingsTextWriter::entryLine(const SettingsEntry& entry) {
    std::string line;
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

bool SettingsTextWriter::write(const SettingsData& data) const {
    if (path.empty())
        return false;
    const std::string text = format(data);
    return os::replaceFileContents(path, text.data(), text.size()) == 0;
}

}  // namespace skinthunder
