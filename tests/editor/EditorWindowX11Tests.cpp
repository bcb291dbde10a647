// The editor of the real Skinthunder.vst3 in a real X11 window, opened by the headless host as
// a Linux host opens it, under a private X server: its size at each zoom, what it shows, the
// resize grip, edits through the X server, and ten attaches in a row. The screenshots are kept
// in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ScreenshotChecks.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace skinthunder::test {
namespace {

using namespace vst3host;
using Edit = ComponentHandler::Edit;

// The bundle loaded, its plug-in made, and its editor opened in a window, with a settings
// folder of its own holding `settings`.
class EditorWindowTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorWindow> window;

    void load(const std::string& settings = "") {
        if (!settings.empty()) {
            std::filesystem::create_directories(home.settingsFolder());
            std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings;
        }
        std::string error;
        module = Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error, context.unknown());
        ASSERT_TRUE(module) << error;
        const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        ASSERT_NE(audio, nullptr);
        instance = PluginInstance::create(*module, context, audio->cid.data(), error);
        ASSERT_TRUE(instance) << error;
    }
    void openEditor() {
        std::string error;
        window = EditorWindow::open(instance->controller(), context.runLoop(), EditorWindow::Options(), error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(window->inputAvailable());
        window->pump(100);
    }
    void TearDown() override {
        window.reset();
        instance.reset();
        module.reset();
        EXPECT_EQ(context.runLoop().timerCount(), 0u);
        EXPECT_EQ(context.runLoop().eventHandlerCount(), 0u);
    }

    Screenshot shot(const std::string& file) {
        Screenshot image;
        std::string error;
        EXPECT_TRUE(window->settledScreenshot(image, error, 200)) << error;
        EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
        return image;
    }
};

TEST_F(EditorWindowTest, OpensAt932By576ShowingTheWindowOnOurBackground) {
    load();
    openEditor();
    EXPECT_EQ(window->width(), 932);
    EXPECT_EQ(window->height(), 576);
    const Screenshot image = shot("editor-zoom-1.png");
    ASSERT_EQ(image.width, 932);
    ASSERT_EQ(image.height, 576);
    EXPECT_GT(distinctColours(image), 500u) << "a drawn window, not a blank one";

    // The margin right of the mixer shows nothing but the background image.
    CommittedImage background(std::string(SKINTHUNDER_RESOURCES_DIR) + "/background.png");
    ASSERT_TRUE(background.loaded());
    for (auto [x, y] : {std::pair{914, 300}, {925, 450}, {5, 520}})
        EXPECT_LE(channelDistance(image.at(x, y), background.at(x, y)), 2) << x << "," << y;
}

TEST_F(EditorWindowTest, AStoredZoomOpensTheWindowScaled) {
    struct Case {
        const char* zoom;
        int width, height;
        const char* file;
    };
    for (const Case& c :
         {Case{"1.25", 1165, 720, "editor-zoom-1.25.png"}, Case{"1.5", 1398, 864, "editor-zoom-1.5.png"}}) {
        load(std::string("[PluginUI]\nresize=") + c.zoom + "\n");
        openEditor();
        EXPECT_EQ(window->width(), c.width) << c.zoom;
        EXPECT_EQ(window->height(), c.height) << c.zoom;
        const Screenshot image = shot(c.file);
        EXPECT_EQ(image.width, c.width);
        EXPECT_GT(distinctColours(image), 500u);
        window.reset();
        instance.reset();
        module.reset();
    }
}

// The resize grip, dragged as a user drags it: the window takes the size the grip asks for,
// held to the aspect 1.6180555555555556 (within a pixel of rounding) and at least 699 x 432.
TEST_F(EditorWindowTest, TheResizeGripResizesTheWindowWithinTheRules) {
    load("[PluginUI]\nresizer=1\n");
    openEditor();
    ASSERT_TRUE(window->drag(925, 570, 1120, 600));
    window->pump(100);
    const int width = window->width();
    const int height = window->height();
    EXPECT_GT(width, 932);
    EXPECT_LE(std::abs(width - std::lround(height * 1.6180555555555556)), 1) << width << "x" << height;
    const Screenshot image = shot("editor-resized.png");
    EXPECT_EQ(image.width, width);

    // Dragged far into the window: the smallest size.
    ASSERT_TRUE(window->drag(width - 5, height - 5, 300, 200));
    window->pump(100);
    EXPECT_EQ(window->width(), 699);
    EXPECT_EQ(window->height(), 432);
    shot("editor-smallest.png");

    // The host offers no resize of its own.
    EXPECT_FALSE(window->userResize(1000, 700));
}

// A drag on strip 1's volume knob through the X server reaches the host as one edit.
TEST_F(EditorWindowTest, AKnobDragReachesTheHostAsOneEdit) {
    load();
    openEditor();
    instance->componentHandler().clear();
    ASSERT_TRUE(window->drag(58, 260, 58, 300));
    window->pump(50);
    std::vector<Edit> edits;
    for (const Edit& edit : instance->componentHandler().edits())
        if (edit.id == 0)
            edits.push_back(edit);
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, Edit::Kind::Begin);
    EXPECT_EQ(edits.back().kind, Edit::Kind::End);
    for (size_t i = 1; i + 1 < edits.size(); ++i)
        EXPECT_EQ(edits[i].kind, Edit::Kind::Perform);
    EXPECT_LT(instance->controller()->getParamNormalized(0), 1.0);
}

// The host moves strip 2's volume to 0: its knob's arc goes, nothing else changes.
TEST_F(EditorWindowTest, AHostParameterChangeRedrawsItsKnob) {
    load();
    openEditor();
    const Screenshot before = shot("editor-before-change.png");
    instance->controller()->setParamNormalized(1, 0.0);
    window->pump(100);
    const Screenshot after = shot("editor-after-change.png");
    int insideKnob = 0;
    int elsewhere = 0;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 932; ++x) {
            if (before.at(x, y) == after.at(x, y))
                continue;
            // Strip 2's volume knob: (32 + 54 + 10, 244)-(32 + 54 + 42, 276).
            if (x >= 96 && x < 128 && y >= 244 && y < 276)
                ++insideKnob;
            else if (y > 200)  // the scopes and meters above may move with the audio
                ++elsewhere;
        }
    }
    EXPECT_GT(insideKnob, 20);
    EXPECT_EQ(elsewhere, 0);
}

// Every page of the window, reached by clicking its tab as a user does: each click changes what
// the page's area shows, and the settings panel's close button brings the window back.
TEST_F(EditorWindowTest, EveryPageShowsWhenItsTabIsClicked) {
    load();
    openEditor();
    struct Page {
        int x, y;  // where to click
        const char* file;
        int left, top, right, bottom;  // the area that changes
    };
    const Page pages[] = {
        {680, 21, "editor-strip-fx.png", 464, 30, 896, 217},
        {820, 21, "editor-strip-info.png", 464, 30, 896, 217},
        {356, 21, "editor-samples.png", 32, 30, 464, 217},
        {913, 17, "editor-settings-global.png", 0, 64, 932, 576},
        {280, 48, "editor-settings-graphics.png", 0, 64, 932, 576},
        {465, 48, "editor-settings-sounds.png", 0, 64, 932, 576},
        {650, 48, "editor-settings-midi.png", 0, 64, 932, 576},
        {835, 48, "editor-settings-about.png", 0, 64, 932, 576},
    };
    const auto mixerDiffers = [](const Screenshot& a, const Screenshot& b) {
        int differing = 0;
        for (int y = 220; y < 576; ++y)
            for (int x = 0; x < 932; ++x)
                differing += a.at(x, y) != b.at(x, y);
        return differing;
    };
    const Screenshot start = shot("editor-pages-start.png");
    Screenshot before = start;
    for (const Page& page : pages) {
        ASSERT_TRUE(window->click(page.x, page.y));
        window->pump(50);
        const Screenshot after = shot(page.file);
        int changed = 0;
        for (int y = page.top; y < page.bottom; ++y)
            for (int x = page.left; x < page.right; ++x)
                changed += before.at(x, y) != after.at(x, y);
        EXPECT_GT(changed, 2000) << page.file;
        before = after;
    }
    // The close button of the settings panel, at its top right.
    ASSERT_TRUE(window->click(913, 17));
    // The redraw may come in more than one expose under load: wait for it, up to two seconds.
    int differing = -1;
    for (int round = 0; round < 40 && differing != 0; ++round) {
        window->pump(50);
        differing = mixerDiffers(shot("editor-settings-closed.png"), start);
    }
    EXPECT_EQ(differing, 0) << "the mixer shows again as it was";
}

// Ten attaches in a row, each one a full window: nothing the editor registered stays behind
// (the run loop's timers and descriptors come back to what the plug-in alone holds).
TEST_F(EditorWindowTest, TenAttachesInARowLeaveNothingBehind) {
    load();
    window.reset();
    context.runLoop().runFor(20);
    const size_t timers = context.runLoop().timerCount();
    const size_t handlers = context.runLoop().eventHandlerCount();
    for (int round = 0; round < 10; ++round) {
        openEditor();
        EXPECT_EQ(window->width(), 932);
        if (round == 9)
            shot("editor-tenth-attach.png");
        window.reset();
        EXPECT_EQ(context.runLoop().timerCount(), timers) << round;
        EXPECT_EQ(context.runLoop().eventHandlerCount(), handlers) << round;
    }
}

}  // namespace
}  // namespace skinthunder::test
