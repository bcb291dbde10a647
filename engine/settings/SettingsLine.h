#pragma once

#include <string>

namespace skinthunder {

// What one line of an INI settings file is.
enum class SettingsLineKind : int {
    None = 0,      // empty after trimming
    Comment = 1,   // first non-blank character is ";"
    Section = 2,   // "[name]", optionally followed by "; remark"
    KeyValue = 3,  // key "=" value
    Other = 4,     // anything else; read over, and dropped when the file is updated
};

// The characters that trimming removes from both ends of a text: space, tab, line feed,
// carriage return, form feed and vertical tab.
bool isSettingsBlank(char c);
std::string trimSettingsText(const std::string& text);

// Classifies one line and splits it. Both outputs are cleared first; for a section
// header the section name goes into `key`; for a key line `key` and `value` receive the
// trimmed key (with every "\=" turned into "=") and the trimmed value, which runs to the
// end of the line (a ";" inside it belongs to the value).
//
// A line starting with "[" is first cut at its first ";". When the rest holds a "]" it
// is a header named by the trimmed text between the "[" and the last "]"; otherwise the
// cut line is examined as a possible key line, so "[abc" is Other and "[a=b" sets key
// "[a".
SettingsLineKind parseSettingsLine(std::string line, std::string& key, std::string& value);

// Position of the first "=" in the line that is not written as "\=", or npos.
std::size_t findSettingsEquals(const std::string& line);

}  // namespace skinthunder
