/*
 * The constructor reads the whole file and detects a byte-order mark; parse() splits the bytes
 * into lines and fills a SettingsData, optionally keeping the lines an update merges around.
 */
#include "engine/settings/SettingsFileParser.h"

#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsLine.h"
#include "platform/os/FileSystem.h"

namespace skinthunder {

SettingsFileParser::SettingsFileParser(const std::string& path, bool keepLines) : keep(keepLines) {
    // opened stays false for an empty path or any failed read, including one refused by the size
    // limit.
    opened = !path.empty() && os::readFile(path, bytes, kMaxSettingsFileBytes) == 0;
    // A file of just EF BB BF is marked but has no lines, since splitting starts at its end.
    byteOrderMark = opened && bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                    static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

std::vector<std::string> SettingsFileParser::splitLines(const std::string& bytes, std::size_t start) {
    std::vector<std::string> lines;
    // Otherwise the final push keeps the last line even when empty, so "a\n" splits into "a" and
    // "".
    if (start >= bytes.size())
        return lines;
    std::string current;
    for (std::size_t i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
        } else if (c != '\r' && c != '\0') {
            current += c;
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

bool SettingsFileParser::parse(SettingsData& data) {
    if (!opened)
        return false;
    kept.clear();
    std::string key, value;
    SettingsSection* current = nullptr;
    for (std::string& line : splitLines(bytes, byteOrderMark ? 3 : 0)) {
        const SettingsLineKind kind = parseSettingsLine(line, key, value);
        bool keepThis = false;
        switch (kind) {
            case SettingsLineKind::Section:
                // The section lives in the deque of data, so this pointer stays valid while more
                // sections are appended; a repeated header adds keys to the same section.
                current = &data.get(key);
                keepThis = true;
                break;
            case SettingsLineKind::KeyValue:
                if (current) {
                    // A later line with the same key overwrites the earlier value.
                    current->get(key) = value;
                    keepThis = true;
                }
                break;
            case SettingsLineKind::None:
            case SettingsLineKind::Comment:
                keepThis = true;
                break;
            // Other lines, and key lines before the first header, are neither stored nor kept.
            case SettingsLineKind::Other:
                break;
        }
        if (keep && keepThis)
            kept.push_back(std::move(line));
    }
    return true;
}

}  // namespace skinthunder
