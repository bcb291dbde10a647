#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Texts the editor cuts to a size: names typed by the user and paths shown in a label. Texts
// are UTF-8; a cut never falls inside a character, so what is sent or shown stays valid
// UTF-8 whenever the whole text was.
namespace skinthunder {

// The longest start of `text` of at most `maxBytes` bytes that does not end inside a
// character (a byte of the form 10xxxxxx never starts the rest).
std::string cutAtCodePoint(std::string_view text, std::size_t maxBytes);

// A strip name as the user typed it, cut to the five bytes the strip keeps.
inline constexpr std::size_t kStripNameBytes = 5;
std::string stripNameFromEdit(std::string_view typed);

// The 24 bytes of "changepresetname" for a typed preset name: each of  " * / : < > ? \ |
// becomes a space (they cannot stand in a file name), an empty text stands for
// `currentName`, and the result is cut at a character to at most 24 bytes and padded with
// zero bytes.
inline constexpr std::size_t kPresetNameBytes = 24;
std::array<std::uint8_t, kPresetNameBytes> presetNameFromEdit(std::string_view typed, std::string_view currentName);

// A path as the sample name display shows it: whole up to `longest` characters, else its
// first and last `ends` characters around "..." (characters are code points).
std::string shortenedForDisplay(std::string_view path, std::size_t longest = 64, std::size_t ends = 30);

// A record's fixed-size text field, up to its first zero byte or its whole size.
template <std::size_t N>
std::string fixedText(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

}  // namespace skinthunder
