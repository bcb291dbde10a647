/*
 * Reads single INI lines: it trims them, classifies them as empty, comment, header, key line or
 * other, and splits headers and key lines into name, key and value. findSettingsEquals is also
 * used on its own to locate the separator of a line.
 */
#include "engine/settings/SettingsLine.h"

namespace skinthunder {

bool isSettingsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimSettingsText(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSettingsBlank(text[begin]))
        ++begin;
    while (end > begin && isSettingsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::size_t findSettingsEquals(const std::string& line) {
    // "\=" sequences cannot overlap, so an "=" right after a backslash is always escaped.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '=' && (i == 0 || line[i - 1] != '\\'))
            return i;
    return std::string::npos;
}

namespace {

std::string unescapeKey(const std::string& key) {
    std::string result;
    result.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Only a backslash directly before "=" is removed, so "a\=b" becomes "a=b" while other
        // backslashes stay.
        if (key[i] == '\\' && i + 1 < key.size() && key[i + 1] == '=') {
            result += '=';
            ++i;
        } else {
            result += key[i];
        }
    }
    return result;
}

}  // namespace

SettingsLineKind parseSettingsLine(std::string line, std::string& key, std::string& value) {
    key.clear();
    value.clear();
    // Trimming first lets leading blanks come before ";" or "[".
    line = trimSettingsText(line);
    if (line.empty())
        return SettingsLineKind::None;
    if (line[0] == ';')
        return SettingsLineKind::Comment;
    if (line[0] == '[') {
        const std::size_t remark = line.find(';');
        if (remark != std::string::npos)
            line.erase(remark);
        const std::size_t close = line.rfind(']');
        if (close != std::string::npos) {
            // The line starts with "[", so close is at least 1. For "[ Main ] ; x" the cut leaves
            // "[ Main ] ", close is 7 and the name is "Main".
            key = trimSettingsText(line.substr(1, close - 1));
            return SettingsLineKind::Section;
        }
    }
    const std::size_t equals = findSettingsEquals(line);
    if (equals == std::string::npos)
        return SettingsLineKind::Other;
    key = unescapeKey(trimSettingsText(line.substr(0, equals)));
    value = trimSettingsText(line.substr(equals + 1));
    return SettingsLineKind::KeyValue;
}

}  // namespace skinthunder
