/*
 * Creates a private temporary folder with mkdtemp and points XDG_DATA_HOME at it; destruction
 * restores or unsets the old value and deletes the folder.
 */
#include "tools/support/ScratchDataHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace skinthunder::tools {

ScratchDataHome::ScratchDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skinthunder-scratch-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
    if (const char* value = std::getenv("XDG_DATA_HOME")) {
        previous = value;
        hadPrevious = true;
    }
    setenv("XDG_DATA_HOME", root.c_str(), 1);
}

ScratchDataHome::~ScratchDataHome() {
    if (hadPrevious)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    // Errors are swallowed so that the destructor never throws.
    std::filesystem::remove_all(root, ignored);
}

}  // namespace skinthunder::tools
