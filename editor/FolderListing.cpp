#include "editor/FolderListing.h"

#include <algorithm>

namespace skinthunder {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

bool skipped(const std::string& name) {
    return name.empty() || name[0] == '.' || name == "__MACOSX" || name == "__macosx";
}

}  // namespace

bool listFolderForWalk(const std::string& folder, std::vector<FolderEntry>& out, os::FileStatus* self) {
    out.clear();
    std::vector<os::StatusEntry> entries;
    if (!os::listDirectoryWithStatus(folder, entries, self))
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
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool FolderChain::enter(const os::FileStatus& folder) {
    if (depth() > kMaxFolderWalkDepth)
        return false;
    for (const Identity& held : chain)
        if (held.device == folder.device && held.inode == folder.inode)
            return false;
    chain.push_back({folder.device, folder.inode});
    return true;
}

void FolderChain::leave() {
    if (!chain.empty())
        chain.pop_back();
}

}  // namespace skinthunder
