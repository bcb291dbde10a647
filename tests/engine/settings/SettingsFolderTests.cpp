/*
 * Checks the lookup of the settings folder, a two-level folder under the data folder that
 * XDG_DATA_HOME names, and the settings file path inside it. Each missing level is created,
 * including a data folder that does not exist yet. ScopedDataHome points the environment at a
 * temporary place for each test and restores it afterwards. The path is returned even when a level
 * cannot be made, so a returned path does not prove the folder exists.
 */
#include "engine/settings/SettingsFolder.h"
#include "platform/os/FileSystem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace skinthunder {
namespace {

TEST(SettingsFolder, CreatesBothLevelsUnderTheDataFolder) {
    test::ScopedDataHome home;
    ASSERT_FALSE(os::isDirectory(home.dataHome() + "/Marrowfeld"));
    EXPECT_EQ(getSettingsFolder(), home.settingsFolder());
    EXPECT_TRUE(os::isDirectory(home.dataHome() + "/Marrowfeld"));
    EXPECT_TRUE(os::isDirectory(home.settingsFolder()));
    EXPECT_EQ(getSettingsFolder(), home.settingsFolder());  // a second call finds it
    EXPECT_EQ(settingsFilePath(), home.settingsFolder() + "/Skinthunder.conf");
}

TEST(SettingsFolder, CreatesAMissingDataFolder) {
    test::ScopedDataHome home;
    const std::string dataHome = home.dataHome() + "/fresh/.local/share";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);  // restored by `home`
    EXPECT_EQ(getSettingsFolder(), dataHome + "/Marrowfeld/Skinthunder");
    EXPECT_TRUE(os::isDirectory(dataHome + "/Marrowfeld/Skinthunder"));
}

TEST(SettingsFolder, ReturnsThePathEvenWhenALevelCannotBeCreated) {
    test::ScopedDataHome home;
    const std::string blocker = home.dataHome() + "/Marrowfeld";
    // A plain file where the first level belongs stops both levels from being created.
    ASSERT_EQ(os::replaceFileContents(blocker, "x", 1), 0);  // a file where the folder belongs
    EXPECT_EQ(getSettingsFolder(), home.settingsFolder());
    EXPECT_FALSE(os::isDirectory(home.settingsFolder()));
    EXPECT_TRUE(os::fileExists(blocker));
}

}  // namespace
}  // namespace skinthunder
