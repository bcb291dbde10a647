#pragma once

#include <string>

namespace skinthunder::os {

// Opens a document or folder with the desktop's default application by starting
// "xdg-open" with the path as its only argument. The program is found through PATH and
// started directly (no shell is involved, so no character of the path is interpreted),
// with default signal handling and an empty signal mask. The call does not wait for it.
// Children that have finished by the next call are collected then; one that finishes
// later stays a zombie until the next call or until the host exits.
// False for an empty path, a path holding a NUL byte, or when the program cannot be
// started.
bool shellOpen(const std::string& path);

}  // namespace skinthunder::os
