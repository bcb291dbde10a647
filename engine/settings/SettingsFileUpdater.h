#pragma once

#include "engine/settings/SettingsData.h"

#include <string>
#include <vector>

namespace skinthunder {

// Merges the data to write into the kept lines of the existing file (see
// SettingsFileParser), so that everything the user or another program put there that
// still holds stays as it was:
//  - a header is kept when the data has its section; a section the data lacks is
//    dropped with its key lines, and so is the first empty line that follows it;
//  - a key line the data still holds is kept unchanged when its value is the same, else
//    rewritten as its own text up to the start of the old value (blanks around the "="
//    survive) followed by the new, trimmed value; a key the data lacks is dropped;
//  - blank lines and comments are kept; any other line is dropped;
//  - keys that the data has and the file lacks are inserted right after the last key
//    line kept for their section (or right after its header), in the data's order;
//    when a section appears more than once in the file they go in only once, after its
//    first appearance;
//  - sections that the data has and the file lacks are appended at the end.
// The output lines are joined with CR LF by the caller.
class SettingsFileUpdater {
public:
    // `stored` is the data that was parsed from `keptLines`.
    SettingsFileUpdater(const std::vector<std::string>& keptLines, const SettingsData& data,
                        const SettingsData& stored);

    std::vector<std::string> merge() const;

private:
    const std::vector<std::string>& lines;
    const SettingsData& data;
    const SettingsData& stored;
};

}  // namespace skinthunder
