#pragma once

#include <string>
#include <string_view>

// Small text helpers shared by the engine and the editor.
namespace skinthunder::os {

// Whether `needle` occurs in `text`, comparing ASCII letters without regard to case
// (the C locale's upper-casing: bytes outside a-z/A-Z compare exactly, so UTF-8
// sequences only match themselves). An empty needle is always found.
bool containsNoCase(std::string_view text, std::string_view needle);

// The file name of a path without its folder and its extension: the text after the
// last "/" or "\" (the whole path when there is none), cut before its last ".".
//   "C:\kits\snare.01.wav" -> "snare.01"   "/a/b/" -> ""   ".hidden" -> ""
std::string fileStem(std::string_view path);

// The value of one hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace skinthunder::os
