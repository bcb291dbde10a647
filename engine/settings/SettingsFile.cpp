#include "engine/settings/SettingsFile.h"

#include "engine/settings/SettingsFileParser.h"
#include "engine/settings/SettingsFileUpdater.h"
#include "engine/settings/SettingsTextWriter.h"
#include "platform/os/FileLock.h"
#include "platform/os/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace skinthunder {

namespace {

std::recursive_mutex& settingsWriterMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Lock files whose flock is held by the thread that holds the writer mutex. Only that
// thread can see or change the list, so it needs no lock of its own. A nested lock of
// the same file must not flock it again: a second open file description would wait for
// the first one forever.
std::vector<std::string>& heldLockFiles() {
    static std::vector<std::string> held;
    return held;
}

// Serialises writers of settings files: the process-wide mutex against other threads,
// the flock on the lock file against other processes. Re-entrant for the holding thread.
class SettingsWriterLock {
public:
    explicit SettingsWriterLock(const std::string& lockPath) : guard(settingsWriterMutex()) {
        std::vector<std::string>& held = heldLockFiles();
        if (std::find(held.begin(), held.end(), lockPath) != held.end())
            return;
        fileLock.emplace(lockPath);
        held.push_back(lockPath);
        path = lockPath;
    }

    ~SettingsWriterLock() {
        if (!fileLock)
            return;
        fileLock.reset();
        std::vector<std::string>& held = heldLockFiles();
        const auto entry = std::find(held.begin(), held.end(), path);
        if (entry != held.end())
            held.erase(entry);
    }

    SettingsWriterLock(const SettingsWriterLock&) = delete;
    SettingsWriterLock& operator=(const SettingsWriterLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> guard;  // declared first: released last
    std::optional<os::FileLock> fileLock;
    std::string path;
};

// True only when the system says that nothing is at the path; any other failure of the
// status query leaves open whether a file is there.
bool isAbsent(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Text larger than a reader takes is never written: the file would be refused from then on.
bool replaceWithText(const std::string& path, const std::string& text) {
    if (static_cast<std::int64_t>(text.size()) > kMaxSettingsFileBytes)
        return false;
    return os::replaceFileContents(path, text.data(), text.size()) == 0;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : filePath(std::move(path)) {}

bool SettingsFile::read(SettingsData& data) const {
    data.clear();
    if (filePath.empty())
        return false;
    SettingsFileParser parser(filePath, false);
    return parser.parse(data);
}

bool SettingsFile::write(const SettingsData& data) const {
    if (filePath.empty())
        return false;
    SettingsWriterLock lock(lockFilePath());
    return writeLocked(data);
}

bool SettingsFile::modify(const std::function<void(SettingsData&)>& change) const {
    if (filePath.empty())
        return false;
    SettingsWriterLock lock(lockFilePath());
    SettingsData data;
    if (!read(data) && !isAbsent(filePath))
        return false;
    if (change)
        change(data);
    return writeLocked(data);
}

bool SettingsFile::writeLocked(const SettingsData& data) const {
    struct stat info;
    if (::stat(filePath.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return false;  // cannot tell whether a file is there: never risk overwriting it
        return replaceWithText(filePath, SettingsTextWriter::format(data));
    }

    SettingsFileParser parser(filePath, true);
    SettingsData stored;
    if (!parser.parse(stored))
        return false;  // an existing file that cannot be read stays untouched
    const std::vector<std::string> lines = SettingsFileUpdater(parser.keptLines(), data, stored).merge();

    std::string text;
    if (parser.hasByteOrderMark())
        text = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return replaceWithText(filePath, text);
}

}  // namespace skinthunder
