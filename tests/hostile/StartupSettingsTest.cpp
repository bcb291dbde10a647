// A settings file and strip folders that made the real bundle's instance creation hang (a
// host's plug-in scan or project load): a sparse settings file of 2 GiB, and a folder of
// 200,000 sound files that the settings name for all 16 strips. Making the instance runs under
// a watchdog, so a hang fails the test, and the memory it took is measured, which the old
// reads of the whole file or the whole folder could not hide. The file is refused unread and
// never written; the folder is listed up to its bound for every strip.

#include "tests/hostile/HostileSupport.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StartupLimits.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace skinthunder::hostile {
namespace {

using plugintest::PluginHost;
using plugintest::StateView;

using test::kMakingLimit;

StateView stateOf(PluginHost& host) {
    const std::vector<char> bytes = host.state();
    StateView view;
    EXPECT_TRUE(plugintest::parseState(std::vector<uint8_t>(bytes.begin(), bytes.end()), view));
    return view;
}

// Makes the instance under the watchdog and checks the memory it took.
std::unique_ptr<PluginHost> makeInstance(const std::function<void(const test::ScopedDataHome&)>& beforeLoad,
                                         const char* what) {
    std::unique_ptr<PluginHost> host;
    test::makeWithinStartupLimits(what, [&] { host = std::make_unique<PluginHost>(beforeLoad); });
    return host;
}

TEST(StartupSettingsTest, ASettingsFileOf2GiBIsRefusedUnreadAndNeverWritten) {
    std::string path, folder;
    test::FileStamp before;
    const auto writeSettings = [&](const test::ScopedDataHome& home) {
        folder = home.dataHome() + "/kicks";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(test::writeMonoWav(folder + "/a.wav", 44100, 100, [](int) { return 0.25f; }));
        std::filesystem::create_directories(home.settingsFolder());
        path = home.settingsFolder() + "/Skinthunder.conf";
        ASSERT_TRUE(test::writeBytes(path, "[Plugin]\r\nsamplepath0=" + folder + "\r\nisrandom3=0\r\n"));
        ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
        before = test::fileStamp(path);
    };
    std::unique_ptr<PluginHost> host = makeInstance(writeSettings, "making an instance with a settings file of 2 GiB");
    ASSERT_TRUE(host->ok()) << host->error;
    StateView view = stateOf(*host);
    EXPECT_EQ(view.folders[0], "") << "nothing of the file was taken";
    EXPECT_EQ(view.random[3], 1);

    // The engine's writer of the file: a folder chosen now is taken, and not saved.
    {
        test::Watchdog watchdog("choosing a folder with a settings file of 2 GiB", kMakingLimit);
        EXPECT_EQ(host->sendText(command::kSelectFolder, StripTextRecord{0, 0, folder}), Steinberg::kResultOk);
    }
    EXPECT_EQ(stateOf(*host).folders[0], folder);
    EXPECT_TRUE(host->prepare());
    expectHealthy(*host, "a settings file of 2 GiB");
    host->instance.reset();  // the instance goes, the settings folder stays
    EXPECT_EQ(test::fileStamp(path), before) << "the file was never written";
}

TEST(StartupSettingsTest, AFolderOf200000FilesNamedForEveryStripIsListedUpToItsBound) {
    std::string folder;
    const auto writeSettings = [&](const test::ScopedDataHome& home) {
        folder = home.dataHome() + "/huge";
        ASSERT_TRUE(test::makeManyFiles(folder, 200000, "s", ".wav"));
        std::string text = "[Plugin]";
        for (int s = 0; s < 16; ++s)
            text += "\r\nsamplepath" + std::to_string(s) + "=" + folder;
        std::filesystem::create_directories(home.settingsFolder());
        ASSERT_TRUE(test::writeBytes(home.settingsFolder() + "/Skinthunder.conf", text));
    };
    std::unique_ptr<PluginHost> host =
        makeInstance(writeSettings, "making an instance whose 16 strips name a folder of 200,000 files");
    ASSERT_TRUE(host->ok()) << host->error;
    const StateView view = stateOf(*host);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(view.folders[s], folder) << "strip " << s << " took the folder";

    // Choosing the folder again lists it on the main thread, as a user's choice does.
    for (int32_t strip : {0, 15}) {
        test::Watchdog watchdog("choosing a folder of 200,000 files", kMakingLimit);
        EXPECT_EQ(host->sendText(command::kSelectFolder, StripTextRecord{strip, 0, folder}), Steinberg::kResultOk);
    }
    EXPECT_TRUE(host->prepare());
    expectHealthy(*host, "a folder of 200,000 files for every strip");
}

}  // namespace
}  // namespace skinthunder::hostile
