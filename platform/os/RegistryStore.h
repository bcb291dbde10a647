#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skinthunder::os {

// A small per-user store for the binary values that the program writes into the
// current user's registry on Windows. It lives in files under a root folder (the engine
// uses <settings folder>/Registry):
//
//   key path   "SOFTWARE\Marrowfeld\Tallowgong\midiassign"  (levels split at "\")
//   value      "notetab"
//   file       <root>/SOFTWARE/Marrowfeld/Tallowgong/midiassign/notetab.value
//
// The file holds the value's bytes and nothing else. Like registry names, key levels and
// value names match case-insensitively (ASCII letters): an existing folder or value file
// is reused whatever its case, and a new one takes the case given. A key path must not
// be empty and no level may be empty, "." or "..", or hold "/" or a NUL byte, so a key
// can never lead outside the root. A value name may be empty (the key's default value)
// but must not hold "/" or a NUL byte. Values are written through a temporary file that
// replaces the old one, so a reader sees the old or the new bytes, never a mixture.
// Folders are created with owner-only permissions.
class RegistryStore {
public:
    explicit RegistryStore(std::string rootFolder);

    const std::string& rootFolder() const { return root; }

    // Creates the key's folders as needed (the root folder itself too, but not its
    // parent) and stores the value. Returns 0 on success, else an errno value (EINVAL
    // for a refused key path or value name).
    int setBinaryValue(const std::string& keyPath, const std::string& valueName, const void* data,
                       std::size_t size);

    // Reads a stored value into `out`. False when the key, the value or the root is
    // missing, a name is refused, or the file cannot be read.
    bool getBinaryValue(const std::string& keyPath, const std::string& valueName,
                        std::vector<std::uint8_t>& out) const;

private:
    std::string root;
};

}  // namespace skinthunder::os
