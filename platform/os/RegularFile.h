#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Regular files opened for reading in a way that never blocks on what the path names.
namespace skinthunder::os {

// A regular file open for reading. The path is examined before it is opened, so a device
// is never opened at all; the open itself is non-blocking, so a named pipe put in the
// file's place in between cannot hold the caller either; and the opened file is examined
// again. Anything but a regular file (a folder, a pipe, a device, a socket, a link loop)
// is refused before a byte is read. Closed when destroyed.
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd >= 0; }
    // 0 when open; otherwise an errno value: EISDIR for a folder, EINVAL for any other
    // kind of file that is not a regular file, ENOENT for an empty path.
    int error() const { return failure; }
    // Size in bytes when it was opened.
    std::int64_t size() const { return bytes; }
    int descriptor() const { return fd; }

    // Reads exactly `count` bytes from `offset`; false when the file ends first or a read
    // fails.
    bool readAt(std::int64_t offset, void* buffer, std::size_t count) const;

    // Gives the descriptor away (the caller closes it); the object is closed afterwards.
    int release();

private:
    int fd = -1;
    int failure = 0;
    std::int64_t bytes = 0;
};

// Whether the path names a regular file that can be opened for reading: 0, or the error
// RegularFile would give. Its size goes to `size` when given.
int checkRegularFile(const std::string& path, std::int64_t* size = nullptr);

}  // namespace skinthunder::os
