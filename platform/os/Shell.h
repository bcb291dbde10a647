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

// Shows a file or folder selected in its folder in the desktop's file manager. The file
// manager is asked over the session bus (org.freedesktop.FileManager1.ShowItems, sent by the
// "dbus-send" program, started like xdg-open above, with the path as a percent-encoded file
// URI); when no file manager answers the call, the folder holding the path is opened with
// `shellOpen` instead. The call does not wait: the bus call's outcome is collected by the
// next call and by `finishFileManagerRequests`, which the caller's timer runs. A relative
// path is taken from the current folder. False for an empty path or one holding a NUL byte,
// or when neither program can be started.
bool showInFileManager(const std::string& path);
// Collects the bus calls of `showInFileManager` that have ended, without waiting, and opens
// the folder of each that failed. True while some are still running.
bool finishFileManagerRequests();

// The file URI of an absolute path: "file://" and the path with every byte but the
// unreserved characters (letters, digits, "-", ".", "_", "~") and "/" percent-encoded.
std::string fileUri(const std::string& absolutePath);

}  // namespace skinthunder::os
