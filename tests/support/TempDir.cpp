/*
 * Makes a unique temporary folder and removes it with its contents; ScopedDataHome points
 * XDG_DATA_HOME at one and restores the old value afterwards.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace skinthunder::test {

TempDir::TempDir() {
    // mkdtemp fills in the six X's in place, so the string then holds the created path.
    std::string pattern = (std::filesystem::temp_directory_path() / "skinthunder-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
}

TempDir::~TempDir() {
    // Errors are ignored so that the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

ScopedDataHome::ScopedDataHome() {
    if (const char* value = std::getenv("XDG_DATA_HOME")) {
        previous = value;
        hadPrevious = true;
    }
    // The folder member is built before this body runs, so its path already exists.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
    if (hadPrevious)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace skinthunder::test
