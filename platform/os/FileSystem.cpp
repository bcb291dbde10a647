#include "platform/os/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {

namespace {

// Closes a descriptor on every path out of a function, keeping errno intact.
class FdCloser {
public:
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    ~FdCloser() {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

    // Closes now and reports the close's own error (write-back failures surface here).
    int closeNow() {
        const int descriptor = fd;
        fd = -1;
        return ::close(descriptor) == 0 ? 0 : errno;
    }

private:
    int fd;
};

int writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The file that a replacement must land on: the target of a symbolic link when the
// link resolves, so that the link itself survives; the path itself otherwise.
std::string replacementTarget(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

bool isDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool createDirectory(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool makeDirectoryPath(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    if (isDirectory(path))
        return true;
    // Create each missing level from the top down; an existing level is fine.
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (!level.empty() && level.back() != '/' && ::mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isDirectory(path);
}

std::int64_t fileSize(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& out) {
    out.clear();
    if (folder.empty())
        return false;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return false;
    const int folderFd = ::dirfd(directory);
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(directory);
        if (!item) {
            ok = errno == 0;
            break;
        }
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        DirectoryEntry entry;
        entry.name = name;
        entry.isHidden = name[0] == '.';
        if (item->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            // Links are reported as what they point to; some file systems give no type.
            struct stat info;
            entry.isDirectory = ::fstatat(folderFd, item->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(directory);
    return ok;
}

int readFile(const std::string& path, std::string& out, std::int64_t maxBytes) {
    out.clear();
    if (path.empty())
        return ENOENT;
    // Non-blocking open, so that a named pipe in the file's place cannot hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    FdCloser closer(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    // Too large a file is refused before a byte is read (a sparse file of any size costs
    // nothing to make), and so is one that grows past the limit while it is read.
    if (info.st_size > maxBytes)
        return EFBIG;
    if (info.st_size > 0)
        out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // At most one byte past the limit is ever read: enough to tell a file that grew.
        std::size_t want = sizeof buffer;
        const std::int64_t room = maxBytes - static_cast<std::int64_t>(out.size());
        if (room < static_cast<std::int64_t>(sizeof buffer))
            want = static_cast<std::size_t>(room) + 1;
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            out.clear();
            return error;
        }
        if (got == 0)
            break;
        if (static_cast<std::int64_t>(out.size()) + got > maxBytes) {
            out.clear();
            return EFBIG;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return 0;
}

int replaceFileContents(const std::string& path, const void* data, std::size_t size, FlushToDisk flush) {
    if (path.empty())
        return ENOENT;
    const std::string target = replacementTarget(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        return EISDIR;

    struct stat existing;
    const bool hadFile = ::stat(target.c_str(), &existing) == 0;
    if (hadFile && S_ISDIR(existing.st_mode))
        return EISDIR;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(temporaryCounter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    FdCloser closer(fd);
    int error = writeAll(fd, static_cast<const char*>(data), size);
    if (error == 0 && hadFile && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && flush == FlushToDisk::yes && ::fsync(fd) != 0)
        error = errno;
    if (error == 0)
        error = closer.closeNow();
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

}  // namespace skinthunder::os
