// A start-up preset that made the real bundle's instance creation hang (a host's plug-in scan
// or project load): a preset file whose chunk list names one state 100,000 times. Making the
// instance runs under a watchdog, so a hang fails the test; the file is refused whole, and
// the same state named once is taken.

#include "tests/hostile/HostileSupport.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace skinthunder::hostile {
namespace {

using plugintest::PluginHost;

TEST(StartupPresetTest, AStartUpPresetNamingItsStateOftenIsRefusedWhole) {
    // The kit's state with volume 1 at 0.375 (a fresh instance has 1.0).
    std::vector<uint8_t> state;
    {
        PluginHost source;
        ASSERT_TRUE(source.ok()) << source.error;
        const std::vector<char> bytes = source.state();
        state.assign(bytes.begin(), bytes.end());
        ASSERT_EQ(PluginHost::parameterInState(bytes, 0), 1.0);
        const double volume = 0.375;
        std::memcpy(state.data() + 16, &volume, sizeof volume);
    }
    for (const int32_t entries : {1, 100000}) {
        SCOPED_TRACE(entries);
        const std::vector<uint8_t> file = test::presetNamingOneStateOften(state, entries);
        const auto writePreset = [&](const test::ScopedDataHome& home) {
            const std::string folder = home.settingsFolder() + "/Presets/Default";
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(test::writeBytes(folder + "/userpreset.vstpreset", std::string(file.begin(), file.end())));
        };
        test::Watchdog watchdog("making an instance with a start-up preset of many states");
        PluginHost host(writePreset);
        ASSERT_TRUE(host.ok()) << host.error;
        EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), entries == 1 ? 0.375 : 1.0)
            << (entries == 1 ? "the state named once is taken" : "the file is refused whole");
        expectHealthy(host, "a start-up preset of many states");
    }
}

}  // namespace
}  // namespace skinthunder::hostile
