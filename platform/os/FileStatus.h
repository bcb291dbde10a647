#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a path names, found without opening it: a named pipe or a device in a file's
// place is reported as FileKind::other and never blocks the caller.
namespace skinthunder::os {

enum class FileKind { missing, regular, directory, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    std::int64_t size = 0;     // bytes, for regular files
    std::uint64_t device = 0;  // device and inode tell two names of one folder apart
    std::uint64_t inode = 0;
};

// The status of the path, symbolic links followed (a link whose target is missing or
// unreachable gives FileKind::missing).
FileStatus fileStatus(const std::string& path);

struct StatusEntry {
    std::string name;  // without the folder
    FileStatus status;
};

// Lists the folder's entries with their status (links followed), in the order the
// system returns them; "." and ".." are left out. `out` is cleared first. False when
// the folder cannot be opened or reading it fails part-way (then `out` holds the
// entries read before the failure). The folder's own device and inode go to `self`
// when it is given, taken from the opened folder. At most `maxEntries` entries are
// read; the rest of a larger folder is left unread (and the listing counts as done).
bool listDirectoryWithStatus(const std::string& folder, std::vector<StatusEntry>& out, FileStatus* self = nullptr,
                             std::size_t maxEntries = SIZE_MAX);

// Lists the names of the folder's regular files (links followed) that `wanted` accepts, in
// the order the system returns them; subfolders, pipes, devices and links that lead nowhere
// are left out. Only the names `wanted` accepts are looked up, and only when the folder's
// entry does not tell its kind by itself (a link, or a file system that gives no kinds), so
// a listing costs little more than reading the folder's entries. At most `maxEntries`
// entries are read, accepted or not ("." and ".." not counted), and their number goes to
// `read` when given; the rest of a larger folder is left unread (and the listing counts as
// done). `out` is cleared first. False when the folder cannot be opened or reading it fails
// part-way (then `out` holds the names found before the failure).
bool listRegularFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted,
                      std::vector<std::string>& out, std::size_t maxEntries = SIZE_MAX, std::size_t* read = nullptr);

}  // namespace skinthunder::os
