#pragma once

#include <string_view>

namespace skinthunder::os {

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no truncated
// sequences, no overlong forms, no surrogate code points and nothing above U+10FFFF.
// The empty text is valid.
bool isValidUtf8(std::string_view text);

}  // namespace skinthunder::os
