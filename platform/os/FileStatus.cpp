/*
 * Reports what paths and folder entries are through stat calls, without opening the files
 * themselves. fromStat turns a stat record into a FileStatus, and nextEntry walks a DIR stream
 * past the dot entries. Both listings share that walk, look entries up relative to the folder's
 * descriptor from dirfd, and stop quietly after maxEntries.
 */
#include "platform/os/FileStatus.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace skinthunder::os {

namespace {

FileStatus fromStat(const struct stat& info) {
    FileStatus status;
    if (S_ISREG(info.st_mode))
        status.kind = FileKind::regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = FileKind::directory;
    else
        status.kind = FileKind::other;
    status.size = static_cast<std::int64_t>(info.st_size);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    return status;
}

// The next entry of a folder listing, "." and ".." left out; null at the end, with `ok` false
// when the listing failed rather than ended.
const dirent* nextEntry(DIR* directory, bool& ok) {
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first; a zero
        // errno afterwards means the listing simply ended.
        errno = 0;
        const dirent* item = ::readdir(directory);
        if (!item) {
            ok = errno == 0;
            return nullptr;
        }
        const char* name = item->d_name;
        // Only the exact names "." and ".." are skipped; names such as ".hidden" or "..x" are
        // returned.
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            return item;
    }
}

}  // namespace

FileStatus fileStatus(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return {};
    return fromStat(info);
}

bool listDirectoryWithStatus(const std::string& folder, std::vector<StatusEntry>& out, FileStatus* self,
                             std::size_t maxEntries) {
    out.clear();
    if (folder.empty())
        return false;
    // opendir opens with O_DIRECTORY and O_NONBLOCK: a pipe in the folder's place fails
    // at once instead of waiting for a writer.
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return false;
    const int folderFd = ::dirfd(directory);
    if (self) {
        struct stat info;
        *self = ::fstat(folderFd, &info) == 0 ? fromStat(info) : FileStatus{};
    }
    bool ok = true;
    while (out.size() < maxEntries) {
        const dirent* item = nextEntry(directory, ok);
        if (!item)
            break;
        const char* name = item->d_name;
        StatusEntry entry;
        entry.name = name;
        struct stat info;
        // When fstatat fails, as for a link whose target is missing, the entry keeps the default
        // FileKind::missing.
        if (::fstatat(folderFd, name, &info, 0) == 0)
            entry.status = fromStat(info);
        out.push_back(std::move(entry));
    }
    ::closedir(directory);
    return ok;
}

bool listRegularFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted,
                      std::vector<std::string>& out, std::size_t maxEntries, std::size_t* read) {
    out.clear();
    std::size_t count = 0;
    // ok stays false when the folder name is empty or opendir fails, and count then stays 0 for
    // `read`.
    bool ok = false;
    // opendir opens with O_DIRECTORY and O_NONBLOCK: a pipe in the folder's place fails at once.
    DIR* directory = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (directory) {
        const int folderFd = ::dirfd(directory);
        ok = true;
        while (count < maxEntries) {
            const dirent* item = nextEntry(directory, ok);
            if (!item)
                break;
            const char* name = item->d_name;
            ++count;
            // Only regular files, links and entries of unknown type can still turn out to be
            // regular files; anything else is counted but skipped without a lookup.
            if (item->d_type != DT_REG && item->d_type != DT_LNK && item->d_type != DT_UNKNOWN)
                continue;
            if (wanted && !wanted(name))
                continue;
            struct stat info;
            // A DT_REG entry is kept without a system call; a link or untyped entry is looked up
            // with links followed and kept only when it resolves to a regular file.
            if (item->d_type != DT_REG && (::fstatat(folderFd, name, &info, 0) != 0 || !S_ISREG(info.st_mode)))
                continue;
            out.emplace_back(name);
        }
        ::closedir(directory);
    }
    if (read)
        *read = count;
    return ok;
}

}  // namespace skinthunder::os
