#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace VSTGUI {
namespace UTF8 {

// Code-point steps over UTF-8 text. Ill-formed input (stray continuation bytes, truncated or
// overlong sequences, surrogates, values above U+10FFFF) steps one byte at a time and decodes
// to U+FFFD, so no position ever lands inside a well-formed sequence and no loop stalls.

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `pos` (pos < text.size()), writing its byte length to `length`.
char32_t decode(std::string_view text, size_t pos, size_t* length);
// Position of the next / previous code point boundary (clamped to 0 and text.size()).
size_t next(std::string_view text, size_t pos);
size_t previous(std::string_view text, size_t pos);
// Appends the UTF-8 form of `cp` (invalid code points append U+FFFD).
void append(std::string& out, char32_t cp);
// The text with every ill-formed byte replaced by U+FFFD: what the kit stores and shows.
std::string sanitize(std::string_view text);
size_t countCodePoints(std::string_view text);

}  // namespace UTF8
}  // namespace VSTGUI
