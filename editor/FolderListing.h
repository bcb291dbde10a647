#pragma once

#include "platform/os/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The rules shared by the walks through the user's folders (the preset tree and the
// sample browser's scan): which entries count, in which order, how a walk avoids running
// in circles or fanning out through folder links, and how much it may look at.
namespace skinthunder {

// How many folder levels below its starting folder a walk enters at most.
inline constexpr int kMaxFolderWalkDepth = 32;

struct FolderEntry {
    std::string name;  // the entry's own name
    std::string path;  // folder + "/" + name
    os::FileStatus status;
};

// Lists the entries of a folder that a walk looks at: hidden entries (names starting
// with "."), and folders named "__MACOSX" or "__macosx" are left out. The order is
// by name, ASCII letters compared without case first and byte for byte after that, so
// listings do not depend on the file system's order. Nothing is opened but the folder.
// False when the folder cannot be listed (then `out` is empty). `self`, when given,
// receives the folder's own status. At most `maxEntries` entries of the folder are read
// (hidden ones included); their number goes to `read` when given.
bool listFolderForWalk(const std::string& folder, std::vector<FolderEntry>& out, os::FileStatus* self = nullptr,
                       std::size_t maxEntries = SIZE_MAX, std::size_t* read = nullptr);

// folder + "/" + name, without doubling a separator that ends the folder.
std::string joinPath(const std::string& folder, const std::string& name);

// One walk through a tree of folders: which folders it has entered and how many folder
// entries it may still read.
//
// A folder is entered at most once per walk, whichever way it is reached: a folder that
// links lead to twice (or a link back into a folder the walk is inside, a loop) is listed
// the first time only. Folders are told apart by device and inode across the whole walk,
// not only along the current path, so links that fan out cost no more than the folders
// they lead to. A walk enters at most kMaxFolderWalkDepth levels below its first folder,
// and all its listings together read at most the entries it was given: once they are
// spent it enters no folder any more, so its work and the memory of its listings are
// bounded whatever the tree.
class FolderWalk {
public:
    explicit FolderWalk(std::size_t maxEntries) : left(maxEntries) {}

    // Lists the folder (listFolderForWalk, with at most the entries left) and enters it.
    // False, with `out` empty, when it cannot be listed, was entered before, lies too deep
    // or the walk's entries are spent.
    bool enter(const std::string& folder, std::vector<FolderEntry>& out);
    void leave();
    // Whether the folder with this status (as a listing reports it) was entered already.
    bool entered(const os::FileStatus& folder) const;

    std::size_t entriesLeft() const { return left; }
    bool spent() const { return left == 0; }
    int depth() const { return level; }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;  // device, inode
    std::size_t left;
    int level = 0;
};

}  // namespace skinthunder
