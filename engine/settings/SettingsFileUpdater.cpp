/*
 * Rewrites the kept lines of an existing settings file in one pass so that they match new data.
 * Each line is classified with parseSettingsLine, and its header or key line is kept, rewritten or
 * dropped after a lookup in the new data. Keys the file lacks are spliced in when their section
 * ends. The stored data, parsed from the same lines, tells which keys and sections the file
 * already has, so only the missing ones are added, each formatted by SettingsTextWriter.
 */
#include "engine/settings/SettingsFileUpdater.h"

#include "engine/settings/SettingsLine.h"
#include "engine/settings/SettingsTextWriter.h"

#include <unordered_set>

namespace skinthunder {

namespace {

// The line with its value replaced: its own text up to the first non-blank character
// after its first unescaped "=" (the whole line when only blanks follow), then the value.
std::string withNewValue(const std::string& line, const std::string& value) {
    // The line's own spacing survives: for "a = 1" with value "2", start moves past the "=" at
    // index 2, skips the blank at index 3 and stops at 4, giving "a = 2".
    std::size_t start = findSettingsEquals(line);
    if (start == std::string::npos)
        return line + value;  // cannot happen for a key line; keeps the text regardless
    ++start;
    while (start < line.size() && isSettingsBlank(line[start]))
        ++start;
    return line.substr(0, start) + value;
}

}  // namespace

SettingsFileUpdater::SettingsFileUpdater(const std::vector<std::string>& keptLines, const SettingsData& newData,
                                         const SettingsData& storedData)
    : lines(keptLines), data(newData), stored(storedData) {}

std::vector<std::string> SettingsFileUpdater::merge() const {
    std::vector<std::string> out;
    std::string current;
    bool inSection = false;
    bool skipSection = false;
    bool dropNextEmpty = false;
    // Index in out just past the last kept key line or header of the current section, so trailing
    // blanks and comments stay after inserted keys. For example, "[a]", "x=1", "" leaves it at 2,
    // and new keys land before the empty line.
    std::size_t insertPosition = 0;
    std::unordered_set<std::string> newKeysPlaced;

    // Inserts the keys of the current section that the file lacks at insertPosition.
    auto placeNewKeys = [&]() {
        // Runs at most once per section name, so a section that appears twice gets its missing
        // keys only after its first appearance.
        if (!newKeysPlaced.insert(current).second)
            return;
        const SettingsSection* wanted = data.find(current);
        const SettingsSection* existing = stored.find(current);
        if (!wanted || !existing)
            return;
        std::vector<std::string> added;
        for (const SettingsEntry& entry : wanted->entries())
            if (!existing->has(entry.key))
                added.push_back(SettingsTextWriter::entryLine(entry));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertPosition), added.begin(), added.end());
    };

    std::string key, value;
    for (const std::string& line : lines) {
        const SettingsLineKind kind = parseSettingsLine(line, key, value);
        if (kind == SettingsLineKind::Section) {
            if (inSection) {
                placeNewKeys();
                inSection = false;
            }
            current = key;
            // The header of a section absent from the new data is dropped, and its key lines are
            // skipped below, but comments inside it are still kept.
            if (data.has(current)) {
                out.push_back(line);
                inSection = true;
                skipSection = false;
                dropNextEmpty = false;
                insertPosition = out.size();
            } else {
                skipSection = true;
                dropNextEmpty = true;
            }
        } else if (kind == SettingsLineKind::KeyValue) {
            if (skipSection)
                continue;
            const SettingsSection* section = data.find(current);
            const SettingsEntry* entry = section ? section->find(key) : nullptr;
            if (!entry)
                continue;
            if (entry->value == value)
                out.push_back(line);
            else
                out.push_back(withNewValue(line, trimSettingsText(entry->value)));
            insertPosition = out.size();
        } else {
            if (line.empty() && dropNextEmpty) {
                dropNextEmpty = false;
                continue;
            }
            if (kind == SettingsLineKind::None || kind == SettingsLineKind::Comment)
                out.push_back(line);
        }
    }
    if (inSection)
        placeNewKeys();

    for (const SettingsData::NamedSection& named : data.sections()) {
        if (stored.has(named.name))
            continue;
        out.push_back(SettingsTextWriter::headerLine(named.name));
        for (const SettingsEntry& entry : named.section.entries())
            out.push_back(SettingsTextWriter::entryLine(entry));
    }
    return out;
}

}  // namespace skinthunder
