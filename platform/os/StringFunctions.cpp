/*
 * Text helpers. containsNoCase searches with a comparison that upper-cases only a-z, so every
 * other byte must match exactly. fileStem slices a string_view down to the name and copies it
 * once.
 */
#include "platform/os/StringFunctions.h"

#include <algorithm>

namespace skinthunder::os {

namespace {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool containsNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return true;
    const auto same = [](char a, char b) { return upperAscii(a) == upperAscii(b); };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same) != text.end();
}

std::string fileStem(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    // A path ending in a separator, such as "/a/b/", leaves an empty name.
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    // The last dot decides: "snare.01.wav" becomes "snare.01", and ".hidden" (dot at 0) becomes
    // empty.
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace skinthunder::os
