// Folders and caches that held the editor of the real Skinthunder.vst3 up, in a real X11 window
// under a private X server: links that fan out in the Samples and the Presets folders, and a
// sparse sample.cache of 4 GiB. Loading the bundle, making the instance and opening the editor
// run under a watchdog, so a hang fails the test; then the browser's scan ends with a small
// cache that lists each folder once, and a cache that no scan can have written is replaced.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/HostileTrees.h"
#include "tests/support/ScreenshotChecks.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

namespace skinthunder::test {
namespace {

using namespace vst3host;

class HostileFoldersWindowTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorWindow> window;

    std::string samples() const { return home.settingsFolder() + "/Samples"; }
    std::string cacheFile() const { return home.settingsFolder() + "/Caches/sample.cache"; }

    // Loads the bundle, makes the instance and opens its editor, all under a watchdog.
    void openEditor() {
        Watchdog watchdog("loading the bundle and opening its editor");
        std::string error;
        module = Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
        ASSERT_TRUE(module) << error;
        const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        ASSERT_NE(audio, nullptr);
        instance = PluginInstance::create(*module, context, audio->cid.data(), error);
        ASSERT_TRUE(instance) << error;
        window = EditorWindow::open(instance->controller(), context.runLoop(), EditorWindow::Options(), error);
        ASSERT_TRUE(window) << error;
        window->pump(50);
    }
    // Runs the window until the browser has written a cache of at most `largest` bytes; its
    // bytes.
    std::string cacheOnceWritten(std::uintmax_t largest) {
        Watchdog watchdog("the browser's scan");
        std::error_code error;
        for (;;) {
            window->pump(50);
            const std::uintmax_t size = std::filesystem::file_size(cacheFile(), error);
            if (!error && size > 0 && size <= largest)
                break;
        }
        std::ifstream in(cacheFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The window drew itself, showing the SAMPLES page: the editor is open and alive.
    void expectDrawn(const std::string& file) {
        ASSERT_TRUE(window->click(356, 21));
        Screenshot image;
        std::string error;
        ASSERT_TRUE(window->settledScreenshot(image, error)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        EXPECT_EQ(image.width, 932);
        EXPECT_GT(distinctColours(image), 500u) << "a drawn window, not a blank one";
    }

    void TearDown() override {
        window.reset();
        instance.reset();
        module.reset();
    }
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// 12 levels of 4 links each: 16.7 million ways down for a walk that follows every link, one
// folder per level for one that lists a folder once.
TEST_F(HostileFoldersWindowTest, LinksThatFanOutAreWalkedOncePerFolder) {
    constexpr int kLevels = 12;
    ASSERT_TRUE(makeFanOutTree(samples(), kLevels, 4, "level", ".wav"));
    ASSERT_TRUE(makeFanOutTree(home.settingsFolder() + "/Presets", kLevels, 4, "level", ".vstpreset"));
    openEditor();
    ASSERT_TRUE(window);
    const std::string cache = cacheOnceWritten(64 * 1024);
    for (const std::string& name : fanOutTreeFiles(kLevels, "level", ".wav"))
        EXPECT_EQ(occurrences(cache, "/" + name), 1u) << name << " is listed once";
    expectDrawn("editor-fan-out-links.png");
}

// A cache file larger than any scan writes is refused without being read, and the Samples
// folder's scan writes a sound one in its place.
TEST_F(HostileFoldersWindowTest, ASparseCacheOfFourGibibytesIsReplaced) {
    std::filesystem::create_directories(samples() + "/Kicks");
    ASSERT_TRUE(writeNoiseWav(samples() + "/Kicks/kick.wav", 1, 44100, 4410, 0.5f, 1));
    ASSERT_TRUE(writeNoiseWav(samples() + "/snare.wav", 1, 44100, 4410, 0.5f, 2));
    std::filesystem::create_directories(home.settingsFolder() + "/Caches");
    ASSERT_TRUE(makeSparseFile(cacheFile(), std::int64_t{4} << 30));
    openEditor();
    ASSERT_TRUE(window);
    const std::string cache = cacheOnceWritten(64 * 1024);
    EXPECT_EQ(cache.compare(0, 22, std::string("\0\0\0\0\x0e\0\0\0SAMPLE BROWSER", 22)), 0) << "a cache of the browser";
    EXPECT_EQ(occurrences(cache, "/Kicks/kick.wav"), 1u);
    EXPECT_EQ(occurrences(cache, "/snare.wav"), 1u);
    expectDrawn("editor-huge-cache.png");
}

}  // namespace
}  // namespace skinthunder::test
