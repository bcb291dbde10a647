// The sample browser of the real Skinthunder.vst3 in a real X11 window under a private X
// server, used as a person uses it: the SAMPLES tab, a folder opened by its box, a file played
// by a click on its triangle (heard on the preview's output), the wheel. The screenshots are
// kept in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "tests/support/ScreenshotChecks.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

namespace skinthunder::test {
namespace {

using namespace vst3host;

// The browser's rows in the window at zoom 1: the first row the page shows (the root's first
// child) is centred 37 pixels down; a row is 16 high; a folder's box is 14 pixels further right
// per level, its centre 9 right of the area's left edge at 36.
constexpr int kFirstRowY = 37;
constexpr int kRowHeight = 16;
constexpr int kBoxX = 41;
// The browser's area in the window, right of which the scroll bar lies.
constexpr int kAreaLeft = 36, kAreaTop = 30, kAreaRight = 450, kAreaBottom = 216;

int rowY(int row) {
    return kFirstRowY + kRowHeight * (row - 1);
}

class SampleBrowserWindowTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorWindow> window;

    void SetUp() override {
        const std::string samples = home.settingsFolder() + "/Samples";
        std::filesystem::create_directories(samples + "/Kicks");
        std::filesystem::create_directories(samples + "/Snares");
        for (int i = 1; i <= 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "/Kicks/kick%02d.wav", i);
            ASSERT_TRUE(writeNoiseWav(samples + name, 1, 44100, 22050, 0.5f, static_cast<uint32_t>(i)));
        }
        ASSERT_TRUE(writeNoiseWav(samples + "/Snares/snare.wav", 1, 44100, 4410, 0.5f, 99));
        ASSERT_TRUE(writeNoiseWav(samples + "/top.wav", 1, 44100, 4410, 0.5f, 7));

        std::string error;
        module = Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
        ASSERT_TRUE(module) << error;
        const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        ASSERT_NE(audio, nullptr);
        instance = PluginInstance::create(*module, context, audio->cid.data(), error);
        ASSERT_TRUE(instance) << error;
        ASSERT_TRUE(instance->prepare(ProcessConfig(), error)) << error;
        window = EditorWindow::open(instance->controller(), context.runLoop(), EditorWindow::Options(), error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(window->inputAvailable());
        window->pump(100);
    }
    void TearDown() override {
        window.reset();
        if (instance)
            instance->unprepare();
        instance.reset();
        module.reset();
    }

    // What the window shows once it has stopped changing (a scan finished, meters fallen).
    Screenshot shot(const std::string& file) {
        Screenshot image;
        std::string error;
        EXPECT_TRUE(window->settledScreenshot(image, error)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        return image;
    }
    // The loudest sample of the first output over `blocks` blocks.
    float processPeak(int blocks) {
        float peak = 0;
        for (int b = 0; b < blocks; ++b) {
            EXPECT_EQ(instance->process(512), Steinberg::kResultOk);
            for (int channel = 0; channel < 2; ++channel) {
                const float* samples = instance->outputChannel(0, channel);
                for (int i = 0; i < 512; ++i)
                    peak = std::max(peak, std::abs(samples[i]));
            }
        }
        return peak;
    }
    // Whether two pixels differ by more than a shape's anti-aliased edge may vary by when it is
    // drawn again under another clip (cairo rasterizes a clipped polygon a little differently);
    // a row out of place by a single pixel changes its text's pixels by far more.
    static bool differs(std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
            if (std::abs(ca - cb) > 24)
                return true;
        }
        return false;
    }
    // Pixels of the browser's area that differ, leaving out the rows given by their centres.
    static int changedInArea(const Screenshot& a, const Screenshot& b, std::initializer_list<int> skippedRows = {}) {
        int changed = 0;
        for (int y = kAreaTop; y < kAreaBottom; ++y) {
            bool skipped = false;
            for (const int centre : skippedRows)
                skipped = skipped || std::abs(y - centre) <= kRowHeight / 2 + 1;
            for (int x = kAreaLeft; x < kAreaRight && !skipped; ++x)
                changed += differs(a.at(x, y), b.at(x, y));
        }
        return changed;
    }
};

TEST_F(SampleBrowserWindowTest, AFolderOpensAFileIsHeardAndTheWheelScrolls) {
    // The SAMPLES tab; the first start scans the Samples folder in the background.
    ASSERT_TRUE(window->click(356, 21));
    window->pump(800);
    const Screenshot tree = shot("browser-x11-tree.png");

    // Kicks' box opens it: its 20 files push Snares and top below the area.
    ASSERT_TRUE(window->click(kBoxX, rowY(1)));
    window->pump(100);
    const Screenshot open = shot("browser-x11-open.png");
    EXPECT_GT(changedInArea(tree, open), 1000) << "the folder's rows appeared";

    // A click on kick01's triangle (depth 1) plays it on the preview's output, OUT1.
    EXPECT_LT(processPeak(4), 1e-6f) << "silence before";
    ASSERT_TRUE(window->click(kBoxX + 14, rowY(2)));
    window->pump(50);
    EXPECT_GT(processPeak(8), 0.05f) << "the file is heard";
    const Screenshot selected = shot("browser-x11-selected.png");
    EXPECT_GT(changedInArea(open, selected), 500) << "the row is drawn selected";

    // Three wheel notches down move the tree up by 60 pixels; three up bring it back.
    ASSERT_TRUE(window->wheel(200, 120, "down", 3));
    window->pump(100);
    const Screenshot scrolled = shot("browser-x11-scrolled.png");
    EXPECT_GT(changedInArea(selected, scrolled), 1000);
    ASSERT_TRUE(window->wheel(200, 120, "up", 3));
    window->pump(100);
    const Screenshot back = shot("browser-x11-back.png");
    // As before the scroll but for the cursor's outline: it left the clicked row for the row
    // under the wheel's pointer.
    EXPECT_GT(changedInArea(selected, back), 0);
    EXPECT_EQ(changedInArea(selected, back, {rowY(2), rowY(6)}), 0);
}

}  // namespace
}  // namespace skinthunder::test
