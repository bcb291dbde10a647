/*
 * Builds stress inputs on disk or in memory: a preset whose list names one state many times, a
 * tree of folder links whose paths multiply at each level, a sparse file of any size, and a folder
 * of many empty files. `fileStamp` reads a file's inode, size and modification time, so a test can
 * tell whether the file was changed. `makeFanOutTree` and `fanOutTreeFiles` agree on file names
 * only when both are given the same levels, prefix and extension.
 */
#include "tests/support/HostileTrees.h"

#include "engine/presets/PresetChunkList.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::test {

namespace {

void append(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Writes the low sizeof(T) bytes, least significant first: int32_t 1 gives 01 00 00 00, and a
// negative value gives its two's complement bytes.
template <class T>
void appendLittle(std::vector<uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof value; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Pads to two digits: level 3 with prefix "f" and extension ".wav" gives "f03.wav".
std::string levelName(int level, const std::string& prefix, const std::string& extension) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", level);
    return prefix + digits + extension;
}

}  // namespace

// The 48-byte header holds the tag, the version, the 32-byte class id and the list's offset, so
// the state starts at 48. With a 100-byte state the controller's block starts at 148 and the list
// at 180. Every Comp entry points at the same range 48..48+size.
std::vector<uint8_t> presetNamingOneStateOften(const std::vector<uint8_t>& state, int32_t entries) {
    const auto size = static_cast<int64_t>(state.size());
    std::vector<uint8_t> out;
    append(out, "VST3", 4);
    appendLittle<int32_t>(out, 1);
    append(out, kSkinthunderPresetClassId, 32);
    appendLittle<int64_t>(out, 48 + size + 32);  // the list after the state and the controller's block
    out.insert(out.end(), state.begin(), state.end());
    appendLittle<int64_t>(out, 3);
    out.resize(out.size() + 24, 0);
    append(out, "List", 4);
    // One more than the Comp entries, for the Cont entry that follows them.
    appendLittle<int32_t>(out, entries + 1);
    for (int32_t i = 0; i < entries; ++i) {
        append(out, "Comp", 4);
        appendLittle<int64_t>(out, 48);
        appendLittle<int64_t>(out, size);
    }
    append(out, "Cont", 4);
    appendLittle<int64_t>(out, 48 + size);
    appendLittle<int64_t>(out, 32);
    return out;
}

bool makeFanOutTree(const std::string& root, int levels, int fanOut, const std::string& prefix,
                    const std::string& extension) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto levelFolder = [&](int level) {
        return level == 0 ? root + "/deep" : root + "/.levels/" + std::to_string(level);
    };
    // Each folder but the last gets fanOut links l0, l1, ... to the next level's folder. Level k
    // is therefore reached by fanOut^k paths, while only levels + 1 files exist. A link is made
    // before its target folder, which the next pass creates.
    for (int level = 0; level <= levels; ++level) {
        const std::string folder = levelFolder(level);
        fs::create_directories(folder, error);
        if (error)
            return false;
        std::ofstream(folder + "/" + levelName(level, prefix, extension)) << "x";
        if (level == levels)
            continue;
        for (int link = 0; link < fanOut; ++link) {
            fs::create_directory_symlink(levelFolder(level + 1), folder + "/l" + std::to_string(link), error);
            if (error)
                return false;
        }
    }
    return true;
}

// The names makeFanOutTree gives its files, one per level from 0 to levels.
std::vector<std::string> fanOutTreeFiles(int levels, const std::string& prefix, const std::string& extension) {
    std::vector<std::string> names;
    for (int level = 0; level <= levels; ++level)
        names.push_back(levelName(level, prefix, extension));
    return names;
}

bool makeSparseFile(const std::string& path, int64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // ftruncate sets the length without writing data, so a large size takes no disk blocks.
    // O_TRUNC first empties any existing file.
    const bool made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return made;
}

bool makeManyFiles(const std::string& folder, int count, const std::string& prefix, const std::string& extension) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int i = 0; i < count; ++i) {
        char digits[16];
        // Six digits keep the names in creation order when sorted, up to 999999.
        std::snprintf(digits, sizeof digits, "%06d", i);
        const std::string path = folder + "/" + prefix + digits + extension;
        // Without O_TRUNC an existing file is left as it is. An error from create_directories
        // shows up here as a failed open.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

FileStamp fileStamp(const std::string& path) {
    struct stat info {};
    // A path that cannot be stat'ed gives a default FileStamp.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    FileStamp stamp;
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    // 2 s and 5 ns give 2000000005.
    stamp.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace skinthunder::test
