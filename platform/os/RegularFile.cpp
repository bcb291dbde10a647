/*
 * Opens a path for reading only when it names a regular file. It runs stat on the path, opens it
 * non-blocking, runs fstat on the descriptor, then clears O_NONBLOCK. A failure stores an errno in
 * failure and leaves fd at -1; success sets fd and bytes. checkRegularFile builds a temporary
 * object just to report that outcome and the size.
 */
#include "platform/os/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {

namespace {

int kindError(const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return 0;
    // Pipes, devices, sockets and any other non-regular kind all give EINVAL.
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

}  // namespace

RegularFile::RegularFile(const std::string& path) {
    if (path.empty()) {
        failure = ENOENT;
        return;
    }
    // What the path names decides before anything is opened: opening a device can have
    // effects of its own.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) {
        failure = errno;
        return;
    }
    if ((failure = kindError(named)) != 0)
        return;

    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        failure = errno;
        return;
    }
    struct stat info;
    if (::fstat(opened, &info) != 0 || (failure = kindError(info)) != 0) {
        // failure is still 0 only when fstat itself failed, so its errno is saved before close can
        // change it.
        if (failure == 0)
            failure = errno;
        ::close(opened);
        return;
    }
    // Regular files ignore the flag; it is cleared so that whoever takes the descriptor
    // reads it the ordinary way.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0)
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    bytes = static_cast<std::int64_t>(info.st_size);
}

RegularFile::~RegularFile() {
    if (fd >= 0)
        ::close(fd);
}

bool RegularFile::readAt(std::int64_t offset, void* buffer, std::size_t count) const {
    if (fd < 0 || offset < 0)
        return false;
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        // pread leaves the descriptor's file offset untouched, which lets readAt be const.
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A return of 0 means end of file. Reading 10 bytes at offset 95 of a 100-byte file gets
        // 5, then 0, and gives false.
        if (got == 0)
            return false;
        out += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

int RegularFile::release() {
    const int descriptor = fd;
    // With fd set to -1, the destructor does not close the descriptor the caller now owns.
    fd = -1;
    return descriptor;
}

int checkRegularFile(const std::string& path, std::int64_t* size) {
    const RegularFile file(path);
    if (file.isOpen() && size)
        *size = file.size();
    return file.error();
}

}  // namespace skinthunder::os
