/*
 * Lists folders for the walks through the user's folders and keeps each walk inside its limits.
 * `listFolderForWalk` reads one folder through the os layer, drops the entries a walk ignores and
 * sorts the rest by `byName`. `FolderWalk::enter` wraps it, charging every entry read against the
 * walk's budget and recording the folder's device and inode. `enter` and `leave` are expected in
 * pairs around the walk's descent.
 */
#include "editor/FolderListing.h"

#include <algorithm>

namespace skinthunder {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Strict weak order for the sort: "b" comes before "C" because the letters compare without case
// first. Only names equal without case, such as "Apple" and "apple", fall through to the byte
// comparison, where 'A' (65) sorts before 'a' (97).
bool byName(const FolderEntry& a, const FolderEntry& b) {
    const auto lessNoCase = [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), lessNoCase))
        return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), lessNoCase))
        return false;
    return a.name < b.name;
}

// Empty names are dropped as well.
bool skipped(const std::string& name) {
    return name.empty() || name[0] == '.' || name == "__MACOSX" || name == "__macosx";
}

}  // namespace

bool listFolderForWalk(const std::string& folder, std::vector<FolderEntry>& out, os::FileStatus* self,
                       std::size_t maxEntries, std::size_t* read) {
    out.clear();
    std::vector<os::StatusEntry> entries;
    const bool listed = os::listDirectoryWithStatus(folder, entries, self, maxEntries);
    // Set before the failure check, so a failed listing still reports what it read.
    if (read)
        *read = entries.size();
    if (!listed)
        return false;
    out.reserve(entries.size());
    for (os::StatusEntry& entry : entries) {
        if (skipped(entry.name))
            continue;
        FolderEntry item;
        item.path = joinPath(folder, entry.name);
        item.name = std::move(entry.name);
        item.status = entry.status;
        out.push_back(std::move(item));
    }
    std::sort(out.begin(), out.end(), byName);
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder gives "/" + name.
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool FolderWalk::enter(const std::string& folder, std::vector<FolderEntry>& out) {
    out.clear();
    // `level` counts the folders entered so far, so the first folder enters at level 0 and folders
    // down to 32 levels below it are still entered.
    if (left == 0 || level > kMaxFolderWalkDepth)
        return false;
    os::FileStatus self;
    std::size_t read = 0;
    const bool listed = listFolderForWalk(folder, out, &self, left, &read);
    // Clamped so `left` cannot wrap below zero. Entries of a folder that is then refused as
    // already visited are still charged.
    left -= std::min(read, left);
    // The opened folder itself is what counts: the way to it may have changed since its
    // parent was listed.
    if (!listed || !visited.insert({self.device, self.inode}).second) {
        out.clear();
        return false;
    }
    ++level;
    return true;
}

void FolderWalk::leave() {
    // Guards against a `leave` without a matching successful `enter`.
    if (level > 0)
        --level;
}

bool FolderWalk::entered(const os::FileStatus& folder) const {
    return visited.count({folder.device, folder.inode}) > 0;
}

}  // namespace skinthunder
