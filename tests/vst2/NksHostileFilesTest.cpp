// Files that made SkinthunderNKS work without end, through the real module in the headless
// VST2 host: a preset whose chunk list names one state 100,000 times, as the start-up preset
// and loaded through the editor's preset arrow (the import then runs inside the host's
// effEditIdle call), a sparse settings file of 2 GiB, and a folder of 200,000 sound files
// that the settings name for all 16 strips. Each step runs under a watchdog, so a hang fails
// the test. The preset is refused whole, and the same state named once is taken; the settings
// file is refused unread and never written; the folder is listed up to its bound, with the
// memory the effect took measured.

#include "tests/support/HostileTrees.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StartupLimits.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"
#include "tests/vst2/HostWindow.h"
#include "tests/vst2/NksHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace skinthunder::nkstest {
namespace {

constexpr int32_t kManyEntries = 100000;

// The kit's state with volume 1 at `volume`, from an instance of its own.
std::vector<uint8_t> stateWithVolume(float volume) {
    Loaded source;
    EXPECT_TRUE(source.ok()) << source.error;
    if (!source.ok())
        return {};
    source.plugin->setParameter(kVolume1, volume);
    return source.plugin->getChunk();
}

void writePreset(const std::string& path, const std::vector<uint8_t>& state, int32_t entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> file = test::presetNamingOneStateOften(state, entries);
    ASSERT_TRUE(test::writeBytes(path, std::string(file.begin(), file.end())));
}

TEST(NksHostileFilesTest, AStartUpPresetNamingItsStateOftenIsRefusedWhole) {
    const std::vector<uint8_t> state = stateWithVolume(0.25f);
    ASSERT_FALSE(state.empty());
    for (const int32_t entries : {1, kManyEntries}) {
        SCOPED_TRACE(entries);
        Loaded loaded{Loaded::Later{}};
        writePreset(loaded.home.settingsFolder() + "/Presets/Default/userpreset.vstpreset", state, entries);
        {
            test::Watchdog watchdog("making the effect with a start-up preset of many states");
            loaded.load();
        }
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.plugin->getParameter(kVolume1), entries == 1 ? 0.25f : 1.0f)
            << (entries == 1 ? "the state named once is taken" : "the file is refused whole");
    }
}

// The presets folder holds "a" (the state named once) and "b" (the same state named 100,000
// times). The editor's next-preset arrow steps from the first preset to "b": the host's idle
// call that handles the click returns, the effect traces the entry count and refuses the file
// before any entry; the next click reaches "a", which loads.
TEST(NksHostileFilesTest, APresetNamingItsStateOftenIsRefusedByTheEditorsArrow) {
    const std::vector<uint8_t> state = stateWithVolume(0.25f);
    ASSERT_FALSE(state.empty());
    Loaded loaded{Loaded::Later{}};
    const std::string presets = loaded.home.settingsFolder() + "/Presets";
    writePreset(presets + "/a.vstpreset", state, 1);
    writePreset(presets + "/b.vstpreset", state, kManyEntries);
    loaded.load();
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    std::string error;
    std::unique_ptr<HostWindow> window = HostWindow::create(932, 576, error);
    ASSERT_TRUE(window) << error;
    vst2host::Plugin& plugin = *loaded.plugin;
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, window->parentPointer()), 1);
    const auto idle = [&] { plugin.dispatch(effEditIdle); };
    HostWindow::idleFor(idle, 100);
    ASSERT_EQ(plugin.getParameter(kVolume1), 1.0f);

    // The next-preset arrow of the preset bar, in the window's coordinates. What the effect
    // traces is read after the capture ends (a failure's report goes to standard output too).
    constexpr int kNextX = 62, kNextY = 50;
    const auto clickNext = [&](const char* step) {
        test::Watchdog watchdog(step);
        StdoutCapture trace;
        EXPECT_TRUE(window->click(kNextX, kNextY, idle));
        HostWindow::idleFor(idle, 50);
        return trace.text();
    };
    EXPECT_EQ(clickNext("the editor's idle calls loading a preset of many states"),
              "header ID = VST3 \nChUnK List : List \nentry count = " + std::to_string(kManyEntries + 1) + " \n")
        << "refused at its entry count, before any entry";
    EXPECT_EQ(plugin.getParameter(kVolume1), 1.0f) << "nothing of the file was taken";
    HostWindow::idleFor(idle, 600);  // the next click is no double click
    EXPECT_NE(clickNext("the editor's idle calls loading a good preset").find("entry count = 2 \n"), std::string::npos);
    EXPECT_EQ(plugin.getParameter(kVolume1), 0.25f) << "the arrow reached the good preset, which loads";
    EXPECT_EQ(plugin.dispatch(effEditClose), 1);
}


void loadWithinLimits(Loaded& loaded, const char* what) {
    test::makeWithinStartupLimits(what, [&] { loaded.load(); });
}

// How often the chunk holds the text.
int occurrences(const std::vector<uint8_t>& chunk, const std::string& text) {
    int count = 0;
    for (auto at = chunk.begin(); (at = std::search(at, chunk.end(), text.begin(), text.end())) != chunk.end(); ++at)
        ++count;
    return count;
}

TEST(NksHostileFilesTest, ASettingsFileOf2GiBIsRefusedUnreadAndNeverWritten) {
    Loaded loaded{Loaded::Later{}};
    const std::string folder = loaded.home.dataHome() + "/kicks";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(test::writeMonoWav(folder + "/a.wav", 44100, 100, [](int) { return 0.25f; }));
    std::filesystem::create_directories(loaded.home.settingsFolder());
    const std::string path = loaded.home.settingsFolder() + "/Skinthunder.conf";
    ASSERT_TRUE(test::writeBytes(path, "[Plugin]\r\nsamplepath0=" + folder + "\r\n"));
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    const test::FileStamp before = test::fileStamp(path);

    loadWithinLimits(loaded, "making the effect with a settings file of 2 GiB");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(occurrences(loaded.plugin->getChunk(), folder), 0) << "nothing of the file was taken";
    loaded.plugin.reset();  // effClose; the settings folder stays
    EXPECT_EQ(test::fileStamp(path), before) << "the file was never written";
}

TEST(NksHostileFilesTest, AFolderOf200000FilesNamedForEveryStripIsListedUpToItsBound) {
    Loaded loaded{Loaded::Later{}};
    const std::string folder = loaded.home.dataHome() + "/huge";
    ASSERT_TRUE(test::makeManyFiles(folder, 200000, "s", ".wav"));
    std::string settings = "[Plugin]";
    for (int s = 0; s < 16; ++s)
        settings += "\r\nsamplepath" + std::to_string(s) + "=" + folder;
    std::filesystem::create_directories(loaded.home.settingsFolder());
    ASSERT_TRUE(test::writeBytes(loaded.home.settingsFolder() + "/Skinthunder.conf", settings));

    loadWithinLimits(loaded, "making the effect whose 16 strips name a folder of 200,000 files");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(occurrences(loaded.plugin->getChunk(), folder), 16) << "every strip took the folder";
}

}  // namespace
}  // namespace skinthunder::nkstest
