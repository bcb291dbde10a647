#pragma once

#include "platform/os/FileStatus.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules shared by the walks through the user's folders (the preset tree and the
// sample browser's scan): which entries count, in which order, and how a walk avoids
// running in circles through folder links.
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
// receives the folder's own status.
bool listFolderForWalk(const std::string& folder, std::vector<FolderEntry>& out, os::FileStatus* self = nullptr);

// folder + "/" + name, without doubling a separator that ends the folder.
std::string joinPath(const std::string& folder, const std::string& name);

// The chain of folders a walk is inside, by device and inode. A folder that is already
// on the chain (reached again through a link) must not be entered.
class FolderChain {
public:
    // Enters the folder unless it is already on the chain or the chain is at its
    // depth cap; false when it must not be entered.
    bool enter(const os::FileStatus& folder);
    void leave();
    int depth() const { return static_cast<int>(chain.size()); }

private:
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
    };
    std::vector<Identity> chain;
};

}  // namespace skinthunder
