// The editor of Skinthunder's VST2 entry as a VST2 host opens it under a private X server: the
// choices a person makes there that no host can automate (the strip, its STRIP FX page, the
// effect of a slot) reach the processor through the entry itself, whatever the host does with
// its automation calls, sound, and come back from the host's chunk in a new instance, whose
// window shows them again. The screenshots stay in the build folder (screenshots/).

#include "tests/plugin/entries/DeliverableHost.h"
#include "tests/support/ScreenshotChecks.h"
#include "tests/vst2/HostWindow.h"
#include "tools/vst2host/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace skinthunder::entrytest {
namespace {

using namespace skinthunder::vst2host;
using nkstest::HostWindow;
using test::screenshotPath;

constexpr int kStrip = 2;   // strip 3, played by note 38
constexpr int kReverb = 2;  // EffectType
constexpr int kSelectPad = 178;
constexpr int kFirstSlotType = 338;  // + strip

// How long strip 3's note rings on output 1 in a render of three seconds, in seconds.
double ringOfStrip3(Plugin& plugin) {
    RenderOptions options;
    options.frames = 3 * 44100;
    options.blockSizes = {256};
    RenderResult result;
    std::string error;
    EXPECT_TRUE(render(plugin, {{0, {0x90, 38, 127}}, {4410, {0x80, 38, 0}}}, options, result, error)) << error;
    if (result.channels.size() < 2)
        return 0.0;
    long first = -1, last = -1;
    for (size_t k = 0; k < result.channels[0].size(); ++k) {
        const float x = std::max(std::fabs(result.channels[0][k]), std::fabs(result.channels[1][k]));
        EXPECT_TRUE(std::isfinite(x));
        if (x > 1e-3f) {
            first = first < 0 ? static_cast<long>(k) : first;
            last = static_cast<long>(k);
        }
    }
    return first < 0 ? 0.0 : static_cast<double>(last - first) / 44100.0;
}

double parameterInChunk(const std::vector<uint8_t>& chunk, int id) {
    double value = std::nan("");
    const size_t offset = 16 + 8 * static_cast<size_t>(id);
    if (chunk.size() >= offset + 8)
        std::memcpy(&value, chunk.data() + offset, 8);
    return value;
}

struct Window {
    explicit Window(Loaded& owner) : loaded(owner) {
        window = HostWindow::create(932, 576, error);
        if (window)
            opened = loaded.plugin->dispatch(effEditOpen, 0, 0, window->parentPointer()) == 1;
        idle(300);
    }
    ~Window() {
        if (opened)
            loaded.plugin->dispatch(effEditClose);
    }
    bool ok() const { return window && opened; }
    void idle(double ms) {
        HostWindow::idleFor([this] { loaded.plugin->dispatch(effEditIdle); }, ms);
    }
    void click(int x, int y) {
        EXPECT_TRUE(window->click(x, y, [this] { loaded.plugin->dispatch(effEditIdle); }));
        idle(200);
    }
    vst3host::Screenshot shot(const std::string& file) {
        idle(300);
        vst3host::Screenshot image;
        EXPECT_TRUE(window->screenshot(image, error)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        return image;
    }

    Loaded& loaded;
    std::string error;
    std::unique_ptr<HostWindow> window;
    bool opened = false;
};

TEST(Vst2EntryEditorWindowTest, StripFxChosenInTheEditorSoundsAndComesBackFromTheChunk) {
    Loaded loaded(kSkinthunder);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const double dry = ringOfStrip3(*loaded.plugin);
    EXPECT_GT(dry, 0.0);

    std::vector<uint8_t> chunk;
    vst3host::Screenshot chosen;
    {
        Window window(loaded);
        ASSERT_TRUE(window.ok()) << window.error;
        window.click(32 + 54 * kStrip + 27, 240);  // strip 3 in the mixer
        window.click(682, 22);                     // the STRIP FX tab
        window.click(680, 50);                     // the first slot's type menu
        window.click(620, 62 + 1 + 18 * kReverb + 9);
        chosen = window.shot("vst2-entry-editor-reverb.png");
    }
    chunk = loaded.plugin->getChunk();
    EXPECT_FLOAT_EQ(static_cast<float>(parameterInChunk(chunk, kSelectPad)), kStrip / 15.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(parameterInChunk(chunk, kFirstSlotType + kStrip)), kReverb / 11.0f);
    EXPECT_GT(ringOfStrip3(*loaded.plugin), dry + 0.5) << "the reverb rings on after the dry sound";

    Loaded reopened(kSkinthunder);
    ASSERT_TRUE(reopened.ok()) << reopened.error;
    ASSERT_EQ(reopened.plugin->setChunk(chunk), 1);
    EXPECT_GT(ringOfStrip3(*reopened.plugin), dry + 0.5);
    Window window(reopened);
    ASSERT_TRUE(window.ok()) << window.error;
    const vst3host::Screenshot shown = window.shot("vst2-entry-editor-reopened.png");
    EXPECT_LT(test::pixelsChanged(chosen, shown, 466, 14, 894, 215), 50)
        << "strip 3's STRIP FX page with REVERB, as it was left";
}

}  // namespace
}  // namespace skinthunder::entrytest
