// The editor of the real SkinthunderNKS.so as a VST2 host opens it under a private X server:
// effEditOpen with the host window's X11 id, the host's idle calls, what the window shows, a
// stored zoom applied through the host's window size call, ten openings in a row, the host's
// threads running meanwhile, and the effect closed with its window open. The screenshots stay
// in the build folder (screenshots/).

#include "tests/support/ScreenshotChecks.h"
#include "tests/vst2/HostWindow.h"
#include "tests/vst2/NksHost.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using namespace skinthunder::vst2host;

using test::channelDistance;
using test::CommittedImage;
using test::distinctColours;
using test::screenshotPath;

void writeSettings(const test::ScopedDataHome& home, const std::string& text) {
    std::filesystem::create_directories(home.settingsFolder());
    std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << text;
}

struct Session {
    explicit Session(const std::string& settings = "") {
        if (!settings.empty())
            writeSettings(loaded.home, settings);
        loaded.load();
        window = HostWindow::create(932, 576, error);
    }
    bool ok() const { return loaded.ok() && window; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        return loaded.plugin->dispatch(opcode, index, value, ptr);
    }
    void idle(double milliseconds) {
        HostWindow::idleFor([this] { dispatch(effEditIdle); }, milliseconds);
    }
    vst3host::Screenshot shot(const std::string& file) {
        vst3host::Screenshot image;
        EXPECT_TRUE(window->screenshot(image, error)) << error;
        if (!file.empty()) {
            EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        }
        return image;
    }
    // Idles until two screenshots 50 ms apart are the same drawn window (more than one colour):
    // a loaded machine may still be drawing. Gives up after about four seconds.
    vst3host::Screenshot settledShot(const std::string& file) {
        vst3host::Screenshot last = shot("");
        for (int round = 0; round < 80; ++round) {
            idle(50);
            vst3host::Screenshot again = shot("");
            const bool settled = again.pixels == last.pixels && distinctColours(again) > 1;
            last = std::move(again);
            if (settled)
                break;
        }
        if (!file.empty()) {
            EXPECT_TRUE(last.writePng(screenshotPath(file), error)) << error;
        }
        return last;
    }
    // Idles until the editor's window is gone from the host's (at most two colours left).
    vst3host::Screenshot emptiedShot() {
        vst3host::Screenshot image = shot("");
        for (int round = 0; round < 80 && distinctColours(image) > 2; ++round) {
            idle(50);
            image = shot("");
        }
        return image;
    }
    ERect rect() {
        ERect* out = nullptr;
        dispatch(effEditGetRect, 0, 0, &out);
        return out ? *out : ERect{};
    }

    Loaded loaded{Loaded::Later{}};
    std::string error;
    std::unique_ptr<HostWindow> window;
};

TEST(NksEditorWindowTest, TheEditorOpensIdlesShowsAndClosesTenTimes) {
    Session s;
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    EXPECT_EQ(s.loaded.plugin->effect()->flags, kFlags);
    CommittedImage background(std::string(SKINTHUNDER_RESOURCES_DIR) + "/background.png");
    ASSERT_TRUE(background.loaded());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
        s.idle(120);
        const vst3host::Screenshot image = s.settledShot(round == 0 ? "nks-editor.png" : "");
        ASSERT_EQ(image.width, 932);
        ASSERT_EQ(image.height, 576);
        EXPECT_GT(distinctColours(image), 500u) << "a drawn window, not a blank one";
        // The margin right of the mixer shows nothing but the background image.
        for (auto [x, y] : {std::pair{914, 300}, {925, 450}, {5, 520}})
            EXPECT_LE(channelDistance(image.at(x, y), background.at(x, y)), 2) << x << "," << y;
        EXPECT_EQ(s.dispatch(effEditClose), 1);
        const vst3host::Screenshot closed = s.emptiedShot();
        EXPECT_LE(distinctColours(closed), 2u) << "the editor's window is gone";
    }
    // The last opening stays open: closing the effect closes its editor first.
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    s.idle(50);
}

// The images the other deliverables read from their bundle are compiled into this one: the
// settings view, opened with the burger button, shows its close button's ring, not the "X"
// text a missing image leaves.
TEST(NksEditorWindowTest, TheSettingsViewShowsItsCloseButtonImage) {
    Session s;
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    s.idle(100);
    ASSERT_TRUE(s.window->click(913, 17, [&] { s.dispatch(effEditIdle); }));
    const vst3host::Screenshot image = s.settledShot("nks-editor-settings.png");
    // quit.png (24 x 24) at (902, 6): its light grey ring left and top, dark inside.
    const auto brightness = [&](int x, int y) {
        const uint32_t p = image.at(x, y);
        return std::min({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff});
    };
    EXPECT_GT(brightness(903, 18), 120u) << "the ring's left side";
    EXPECT_GT(brightness(914, 7), 120u) << "the ring's top";
    EXPECT_LT(brightness(906, 18), 80u) << "inside the ring";
}

// A click acts once however the desktop delivers it (with a window manager, whose grab of the
// button wraps every press in crossing events): on an unlit step it lights it, on a lit one it
// puts it out; a drag lights exactly the cells it crosses and no other row; a click on a knob
// leaves its value as it was.
TEST(NksEditorWindowTest, AClickTogglesAStepOnceADragPaintsTheCellsItCrossesAndAKnobClickMovesNothing) {
    Session s;
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    s.settledShot("");
    const auto idle = [&] { s.dispatch(effEditIdle); };

    const float volume = s.loaded.plugin->getParameter(kVolume1);
    ASSERT_TRUE(s.window->click(32 + 26, 220 + 40, idle));  // strip 1's volume knob, at its centre
    s.idle(50);
    EXPECT_EQ(s.loaded.plugin->getParameter(kVolume1), volume) << "the knob did not move";

    // SEQ, right of the mixer's top, shows the rows. Step k of strip s's row: 40 pixels a step
    // from x 246, rows 20 high from y 220.
    ASSERT_TRUE(s.window->click(914, 276, idle));
    const auto stepX = [](int step) { return 246 + 40 * step + 20; };
    const auto rowY = [](int strip) { return 220 + 20 * strip + 10; };
    const auto lit = [&](const vst3host::Screenshot& image, int step, int strip) {
        return (image.at(stepX(step), rowY(strip)) & 0xffffff) == 0x1cacf5u;
    };
    ASSERT_TRUE(s.window->click(stepX(1), rowY(2), idle));
    EXPECT_TRUE(lit(s.settledShot("nks-step-one-click.png"), 1, 2)) << "one click lights an unlit step";
    ASSERT_TRUE(s.window->click(stepX(1), rowY(2), idle));
    EXPECT_FALSE(lit(s.settledShot("nks-step-two-clicks.png"), 1, 2)) << "a click on a lit step puts it out";

    ASSERT_TRUE(s.window->drag(stepX(0), rowY(3), stepX(3), rowY(3), idle));
    const vst3host::Screenshot dragged = s.settledShot("nks-steps-dragged.png");
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(lit(dragged, step, 3), step <= 3) << "strip 4, step " << step + 1;
        for (int strip : {2, 4})
            EXPECT_FALSE(lit(dragged, step, strip)) << "strip " << strip + 1 << ", step " << step + 1;
    }
}

// A zoom of 1.5 stored in the settings file: the editor asks the host for 1398 x 864 as it
// opens, its rectangle follows, and the window drawn at that size shows the 1.5 background.
TEST(NksEditorWindowTest, AStoredZoomOpensTheWindowThroughTheHostsSizeCall) {
    Session s("[PluginUI]\nresize=1.5\n");
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    EXPECT_EQ(s.loaded.host.lastWindowSize(), (std::pair<VstInt32, VstInt32>{1398, 864}));
    const ERect rect = s.rect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 864);
    EXPECT_EQ(rect.right, 1398);
    s.window->resize(1398, 864);
    const vst3host::Screenshot image = s.settledShot("nks-editor-zoom-1.5.png");
    ASSERT_EQ(image.width, 1398);
    EXPECT_GT(distinctColours(image), 500u);
    CommittedImage background(std::string(SKINTHUNDER_RESOURCES_DIR) + "/background_x1.5.png");
    ASSERT_TRUE(background.loaded());
    for (auto [x, y] : {std::pair{1371, 450}, {1387, 675}, {7, 780}})
        EXPECT_LE(channelDistance(image.at(x, y), background.at(x, y)), 2) << x << "," << y;
}

TEST(NksEditorWindowTest, AStoredZoomBelowThreeQuartersIsNotApplied) {
    Session s("[PluginUI]\nresize=0.7\n");
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    s.idle(30);
    EXPECT_EQ(s.loaded.host.count(audioMasterSizeWindow), 0u);
    EXPECT_EQ(s.rect().right, 932);
    EXPECT_EQ(s.rect().bottom, 576);
}

// Audio with notes on the host's audio thread, automation from another thread, and the open
// editor idled on the main thread, which also saves and restores the state meanwhile.
TEST(NksEditorWindowTest, TheOpenEditorRunsAlongsideAudioAndAutomation) {
    Session s;
    ASSERT_TRUE(s.ok()) << s.loaded.error << s.error;
    Plugin& plugin = *s.loaded.plugin;
    plugin.prepare(44100.0, 256);
    plugin.resume();
    ASSERT_EQ(s.dispatch(effEditOpen, 0, 0, s.window->parentPointer()), 1);
    const std::vector<uint8_t> chunk = plugin.getChunk();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const std::vector<HostMidiEvent> notes{{0, {0x90, 36, 100}}, {128, {0x90, 40, 80}}, {200, {0x80, 36, 0}}};
        while (!stop.load()) {
            plugin.sendEvents(notes);
            plugin.process(256);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i) {
            plugin.setParameter(i % kParameterCount, static_cast<float>(i % 97) / 96.0f);
            if (i % 64 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 40 || blocks.load() < 40; ++round) {
        s.dispatch(effEditIdle);
        if (round % 10 == 0)
            plugin.setChunk(chunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    audio.join();
    automation.join();
    s.idle(50);
    const vst3host::Screenshot image = s.shot("nks-editor-playing.png");
    EXPECT_GT(distinctColours(image), 500u);
    EXPECT_EQ(s.dispatch(effEditClose), 1);
}

}  // namespace
}  // namespace skinthunder::nkstest
