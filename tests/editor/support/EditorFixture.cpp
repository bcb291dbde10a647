/*
 * Creates a folder with any missing parents and returns its path for chaining.
 */
#include "tests/editor/support/EditorFixture.h"

#include <filesystem>

namespace skinthunder::test {

std::string EditorFixture::makeFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace skinthunder::test
