#pragma once

#include "engine/settings/SettingsData.h"

#include <string>
#include <vector>

namespace skinthunder {

// Reads one settings file into a SettingsData. The constructor opens the file and reads
// all of its bytes, refusing a file larger than kMaxSettingsFileBytes before it reads any
// (SettingsFile.h); parse() then splits and classifies the lines:
//  - a UTF-8 byte-order mark (EF BB BF) at the start is read over and remembered;
//  - a LF ends a line, CR and NUL bytes are dropped, so LF-only files read the same;
//    after the last byte the current line is taken too, even when empty; an empty file
//    has no lines;
//  - a header opens (or reopens) a section, and a header without keys still creates
//    its section; a key line sets its key in the current section, a later line with
//    the same key winning; key lines before the first header are ignored.
// With keepLines set the parser also keeps, unchanged, every blank line, comment,
// header and every key line after the first header, for SettingsFileUpdater.
class SettingsFileParser {
public:
    SettingsFileParser(const std::string& path, bool keepLines);

    // Whether the file could be opened and read completely (and was not too large).
    bool isOpen() const { return opened; }

    // Fills `data` (adding to what it holds) and the kept lines. False when the file is
    // not open.
    bool parse(SettingsData& data);

    bool hasByteOrderMark() const { return byteOrderMark; }
    const std::vector<std::string>& keptLines() const { return kept; }

    // The lines of a file's bytes (after any byte-order mark), split as described above.
    static std::vector<std::string> splitLines(const std::string& bytes, std::size_t start = 0);

private:
    std::string bytes;
    std::vector<std::string> kept;
    bool keep = false;
    bool opened = false;
    bool byteOrderMark = false;
};

}  // namespace skinthunder
