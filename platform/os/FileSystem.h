#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// File and folder services. Paths are UTF-8 text handed to the system unchanged.
namespace skinthunder::os {

// True when the path names a folder (symbolic links are followed).
bool isDirectory(const std::string& path);

// True when the path names a regular file (symbolic links are followed).
bool fileExists(const std::string& path);

// Creates one folder level with the default permissions (before the umask). True only
// when the folder was created here; false when it already existed or the parent is
// missing.
bool createDirectory(const std::string& path);

// Creates the folder and any missing parents with the given permissions. True when the
// path is a folder afterwards, whether it was created or already there.
bool makeDirectoryPath(const std::string& path, unsigned mode = 0777);

// Size in bytes of the file at the path (symbolic links followed); -1 when it cannot
// be queried.
std::int64_t fileSize(const std::string& path);

struct DirectoryEntry {
    std::string name;          // the entry's name, without the folder
    bool isDirectory = false;  // for a symbolic link: whether its target is a folder
    bool isHidden = false;     // names starting with "." count as hidden
};

// Lists the folder's entries in the order the system returns them. "." and ".." are
// left out. A symbolic link is reported as what it points to; a link whose target
// cannot be reached is reported as a file. `out` is cleared first. False when the
// folder cannot be opened or reading it fails part-way (then `out` holds the entries
// read before the failure).
bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& out);

// Reads a whole regular file into `out`. Returns 0 or an errno value: EISDIR for a
// folder, EINVAL for any other kind of file that is not a regular file (a pipe or a
// device is never opened in a blocking way), EFBIG for a file of more than `maxBytes`
// bytes (refused before a byte is read; also when it grows past that while it is read, which
// reading at most one byte past the limit shows). `out` is cleared first and holds nothing
// useful after a failure.
int readFile(const std::string& path, std::string& out,
             std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());

// Whether replaceFileContents waits until the new bytes are on the disk. A file that is
// only a cache (rebuilt whenever it is missing or damaged) can skip the wait, which may
// take tens of milliseconds on a busy disk.
enum class FlushToDisk { yes, no };

// Replaces the file's contents without ever exposing a half-written file: the bytes go
// to a new hidden temporary file in the same folder, are flushed to the disk (unless
// `flush` says no), and the temporary file is then renamed over the old one. An existing file keeps its
// permission bits; a new file gets the default permissions (before the umask). When the
// path is a symbolic link to an existing file the link's target is replaced and the
// link stays. Returns 0 or an errno value; on failure the old file is untouched and the
// temporary file is removed.
int replaceFileContents(const std::string& path, const void* data, std::size_t size,
                        FlushToDisk flush = FlushToDisk::yes);

}  // namespace skinthunder::os
