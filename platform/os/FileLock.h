#pragma once

#include <string>

namespace skinthunder::os {

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime.
// The lock file is created when missing (default permissions before the umask) and is
// never removed, since removing a lock file would let two holders lock two different
// files. The constructor blocks until the lock is granted.
//
// flock locks belong to an open file description: two FileLock objects on the same
// path exclude each other even inside one process, so a thread that already holds the
// lock must not take it again.
class FileLock {
public:
    explicit FileLock(const std::string& lockFilePath);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked; the object then holds
    // nothing and error() tells why (an errno value).
    bool locked() const { return fd >= 0; }
    int error() const { return failure; }

private:
    int fd = -1;
    int failure = 0;
};

}  // namespace skinthunder::os
