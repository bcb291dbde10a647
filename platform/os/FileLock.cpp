/*
 * Opens or creates the lock file, then blocks in flock until the exclusive lock is granted. Only
 * on success does fd keep the descriptor, which the destructor unlocks and closes.
 */
#include "platform/os/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace skinthunder::os {

FileLock::FileLock(const std::string& lockFilePath) {
    if (lockFilePath.empty()) {
        failure = ENOENT;
        return;
    }
    const int descriptor = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        failure = errno;
        return;
    }
    // An interrupted wait is retried; any other error closes the descriptor.
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            failure = errno;
            ::close(descriptor);
            return;
        }
    }
    fd = descriptor;
}

FileLock::~FileLock() {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

}  // namespace skinthunder::os
