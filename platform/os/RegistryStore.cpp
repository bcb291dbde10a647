/*
 * Keeps registry-style values as ".value" files in folders under a root. splitKeyPath checks a
 * backslash key path and splits it into levels. existingSpelling then resolves each level and file
 * name against what is on disk without regard to ASCII case. setBinaryValue creates missing
 * folders level by level and replaces the value file. getBinaryValue walks the same resolution
 * without creating anything, so a read finds whatever a write with any casing stored.
 */
#include "platform/os/RegistryStore.h"

#include "platform/os/FileSystem.h"

#include <cerrno>
#include <utility>

#include <strings.h>
#include <sys/stat.h>

namespace skinthunder::os {

namespace {

const char* const kValueSuffix = ".value";

// A "/" would add a folder level of its own, and a NUL would cut the path short when it is passed
// as C text.
bool holdsForbiddenByte(const std::string& name) {
    return name.find('/') != std::string::npos || name.find('\0') != std::string::npos;
}

// Splits "A\B\C" into its levels; false when the path or any level is refused.
bool splitKeyPath(const std::string& keyPath, std::vector<std::string>& levels) {
    levels.clear();
    if (keyPath.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = keyPath.find('\\', start);
        std::string level = keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "A\\\\B", a leading "\\" and a trailing "\\" each produce an empty level and are
        // refused. "A\\B" gives "A" and "B".
        if (level.empty() || level == "." || level == ".." || holdsForbiddenByte(level))
            return false;
        levels.push_back(std::move(level));
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The name under which `name` exists in the folder: the exact name when present, else an
// entry that equals it apart from ASCII case, else the name as given.
std::string existingSpelling(const std::string& folder, const std::string& name) {
    struct stat info;
    // lstat does not follow a link, so a link counts as present under its exact name even when it
    // points nowhere.
    if (::lstat((folder + "/" + name).c_str(), &info) == 0)
        return name;
    std::vector<DirectoryEntry> entries;
    listDirectory(folder, entries);
    // When several entries match without regard to case, the first one listed is taken.
    for (const DirectoryEntry& entry : entries)
        if (::strcasecmp(entry.name.c_str(), name.c_str()) == 0)
            return entry.name;
    return name;
}

}  // namespace

RegistryStore::RegistryStore(std::string rootFolder) : root(std::move(rootFolder)) {
    // Trailing slashes are trimmed, keeping a lone "/", so that each appended "/" + level adds
    // exactly one separator.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
}

int RegistryStore::setBinaryValue(const std::string& keyPath, const std::string& valueName, const void* data,
                                  std::size_t size) {
    std::vector<std::string> levels;
    if (root.empty() || !splitKeyPath(keyPath, levels) || holdsForbiddenByte(valueName))
        return EINVAL;
    // A size of 0 with null data is accepted and stores an empty value.
    if (size > 0 && !data)
        return EINVAL;

    std::string folder = root;
    // Only the root itself is created; a missing parent makes mkdir fail, and its errno is
    // returned.
    if (!isDirectory(folder) && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    for (const std::string& level : levels) {
        folder += "/" + existingSpelling(folder, level);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        // EEXIST was accepted above, so a plain file already holding the level's name is caught
        // here as ENOTDIR.
        if (!isDirectory(folder))
            return ENOTDIR;
    }
    // The suffix is added before the lookup, so the case match covers the whole file name:
    // "NoteTab.value" is reused for the value "notetab".
    const std::string file = folder + "/" + existingSpelling(folder, valueName + kValueSuffix);
    return replaceFileContents(file, data, size);
}

bool RegistryStore::getBinaryValue(const std::string& keyPath, const std::string& valueName,
                                   std::vector<std::uint8_t>& out) const {
    out.clear();
    std::vector<std::string> levels;
    if (root.empty() || !splitKeyPath(keyPath, levels) || holdsForbiddenByte(valueName))
        return false;
    std::string folder = root;
    for (const std::string& level : levels)
        folder += "/" + existingSpelling(folder, level);
    std::string bytes;
    if (readFile(folder + "/" + existingSpelling(folder, valueName + kValueSuffix), bytes) != 0)
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace skinthunder::os
