#include "engine/settings/SettingsFolder.h"

#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

namespace skinthunder {

namespace {

// True when the folder exists afterwards; another caller creating it at the same
// moment counts as success.
bool ensureFolder(const std::string& path) {
    return os::isDirectory(path) || os::createDirectory(path) || os::isDirectory(path);
}

}  // namespace

std::string getSettingsFolder() {
    std::string base = os::localAppDataFolder();
    if (base.empty())
        return {};
    os::makeDirectoryPath(base, 0700);
    if (base == "/")
        base.clear();
    const std::string vendor = base + "/Marrowfeld";
    const std::string product = vendor + "/Skinthunder";
    if (ensureFolder(vendor))
        ensureFolder(product);
    return product;
}

std::string settingsFilePath() {
    return getSettingsFolder() + "/" + kSettingsFileName;
}

}  // namespace skinthunder
