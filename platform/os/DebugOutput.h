#pragma once

#include <string_view>

namespace skinthunder::os {

// The program's debugger trace channel: writes the text unchanged (no line break is
// added) to standard error with direct system writes. It allocates nothing, but it is
// still a system call that may block, so code on the audio thread should not call it.
void debugOutput(std::string_view text);

}  // namespace skinthunder::os
