// The shared editor as the native effect runs it, in-process on an offscreen window: zoom
// through the host's window size call, host parameter changes and restored states reaching the
// controls at the host's idle call, preset files loaded through the effect, the editor's first
// requests answered during its open, closing the effect with its window open, and the host's
// idle calls ticking the window (the sample browser's folder scan).

#include "editor/PresetFileFormat.h"
#include "editor/SkinthunderEditor.h"
#include "editor/TreeView.h"
#include "plugin/core/ParameterTable.h"
#include "vst2/NksEditorView.h"
#include "controls/PresetDisplay.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFrame.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/vst2/NksIds.h"
#include "tests/vst2/PresetFixture.h"
#include "tests/vst2/StdoutCapture.h"
#include "tools/vst2host/Host.h"
#include "vst2/Vellumkit3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using nks::Vellumkit3;

constexpr int kWavDisplay = 208;

// The effect on the headless host's callback, its editor opened on an offscreen window.
struct OpenEditor {
    explicit OpenEditor(const std::string& settings = "") {
        if (!settings.empty()) {
            std::filesystem::create_directories(home.settingsFolder());
            std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings;
        }
        effect = new Vellumkit3(&vst2host::Host::callback);
        host.attach(effect->getAeffect());
        view = dynamic_cast<nks::NksEditorView*>(effect->getEditor());
        if (view)
            editor = dynamic_cast<SkinthunderEditor*>(&view->window());
        // Opened through the effect's view, as the host's effEditOpen does (offscreen here).
        if (editor)
            opened = view->open(nullptr, VSTGUI::PlatformType::kOffscreen);
    }
    ~OpenEditor() {
        if (effect)
            dispatch(effClose);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        AEffect* e = effect->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
    }
    void setParameter(VstInt32 index, float value) {
        effect->getAeffect()->setParameter(effect->getAeffect(), index, value);
    }
    float getParameter(VstInt32 index) { return effect->getAeffect()->getParameter(effect->getAeffect(), index); }
    ERect rect() {
        ERect* out = nullptr;
        dispatch(effEditGetRect, 0, 0, &out);
        return out ? *out : ERect{};
    }
    float control(int32_t id) const {
        const VSTGUI::CControl* c = editor->controlRegistry().controlOf(id);
        return c ? c->getValue() : -1.0f;
    }
    std::vector<uint8_t> chunk() {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    test::ScopedDataHome home;
    vst2host::Host host;
    Vellumkit3* effect = nullptr;
    nks::NksEditorView* view = nullptr;  // the effect's, owning the editor
    SkinthunderEditor* editor = nullptr;
    bool opened = false;
};

TEST(NksEditorBindingTest, TheEffectsEditorIsTheSharedEditorAt932By576) {
    OpenEditor e;
    ASSERT_NE(e.editor, nullptr);
    ASSERT_TRUE(e.opened);
    EXPECT_EQ(e.effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    const ERect rect = e.rect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 576);
    EXPECT_EQ(rect.right, 932);
    EXPECT_NE(e.editor->controlRegistry().controlOf(kVolume1), nullptr) << "the window's controls are registered";
    EXPECT_EQ(e.control(kVolume1), 1.0f) << "with the effect's values";
    EXPECT_EQ(e.host.count(audioMasterSizeWindow), 0u) << "at zoom 1 the host is not asked";
}

// setZoom asks the host for round(z x 932) x round(z x 576) and, once it agrees, scales the
// frame and the editor's rectangle right away (a VST2 host sends no size notification).
TEST(NksEditorBindingTest, ZoomResizesThroughTheHostsWindowSizeCall) {
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.editor->setZoom(1.5);
    EXPECT_EQ(e.host.lastWindowSize(), (std::pair<VstInt32, VstInt32>{1398, 864}));
    EXPECT_DOUBLE_EQ(e.editor->getZoom(), 1.5);
    EXPECT_DOUBLE_EQ(e.editor->getFrame()->getZoom(), 1.5);
    ERect rect = e.rect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 864);
    EXPECT_EQ(rect.right, 1398);

    const uint64_t asked = e.host.count(audioMasterSizeWindow);
    for (double refused : {0.7, 2.5, std::nan(""), 1e300}) {
        e.editor->setZoom(refused);
        EXPECT_EQ(e.host.count(audioMasterSizeWindow), asked) << refused;
        EXPECT_DOUBLE_EQ(e.editor->getZoom(), 1.5) << refused;
    }
    e.host.acceptSizeWindow = false;
    e.editor->setZoom(1.25);
    EXPECT_EQ(e.host.lastWindowSize(), (std::pair<VstInt32, VstInt32>{1165, 720}));
    EXPECT_DOUBLE_EQ(e.editor->getZoom(), 1.5) << "the host refused";
    EXPECT_DOUBLE_EQ(e.editor->getFrame()->getZoom(), 1.5);
    EXPECT_EQ(e.rect().right, 1398);

    e.host.acceptSizeWindow = true;
    e.host.vendor = "Renoise";
    e.host.product = "";
    e.editor->setZoom(0.75);
    EXPECT_DOUBLE_EQ(e.editor->getFrame()->getZoom(), 0.75);
    EXPECT_EQ(e.rect().right, 699);
    EXPECT_EQ(e.rect().bottom, 432);
}

// A host change of "wav display" (208) reaches the waveform display at the next idle call;
// while the window is closed only the engine changes.
TEST(NksEditorBindingTest, AHostParameterChangeReachesTheWindowAtTheNextIdleCall) {
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    VSTGUI::CFrame* frame = e.editor->getFrame();
    ASSERT_NE(e.editor->stripPage().views().waveform, nullptr);
    ASSERT_EQ(e.editor->stripPage().views().waveform->getDisplayMode(), 1) << "the default, 1/3";
    std::thread([&] { e.setParameter(kWavDisplay, 1.0f); }).join();
    EXPECT_EQ(e.editor->stripPage().views().waveform->getDisplayMode(), 1) << "not from the host's thread";
    e.dispatch(effEditIdle);
    EXPECT_EQ(e.editor->stripPage().views().waveform->getDisplayMode(), 3);
    EXPECT_EQ(e.control(kWavDisplay), 1.0f);
    EXPECT_EQ(e.editor->getFrame(), frame);

    e.dispatch(effEditClose);
    e.setParameter(kVolume1, 0.125f);
    e.dispatch(effEditIdle);
    EXPECT_EQ(e.getParameter(kVolume1), 0.125f);
    ASSERT_TRUE(e.view->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    EXPECT_EQ(e.control(kVolume1), 0.125f) << "a new window reads the values";
}

// After a state restore the next idle call brings every control to the restored values (that
// every id, 191 included, is handed over is NksEffectTest's).
TEST(NksEditorBindingTest, AfterAStateRestoreTheNextIdleCallUpdatesEveryControl) {
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.setParameter(kVolume1, 0.25f);
    e.setParameter(kPan1, 0.75f);
    const std::vector<uint8_t> state = e.chunk();
    e.setParameter(kVolume1, 0.5f);
    e.setParameter(kPan1, 0.5f);
    e.dispatch(effEditIdle);
    ASSERT_EQ(e.control(kVolume1), 0.5f);

    ASSERT_EQ(e.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), const_cast<uint8_t*>(state.data())), 1);
    e.dispatch(effEditIdle);
    EXPECT_EQ(e.control(kVolume1), 0.25f);
    EXPECT_EQ(e.control(kPan1), 0.75f);
}

// A preset file chosen or dropped goes to the effect by path: the effect reads it, the preset
// takes the file's name, and the preset display shows the path.
TEST(NksEditorBindingTest, PresetFilesAreLoadedThroughTheEffect) {
    test::TempDir dir;
    std::string path;
    {
        OpenEditor source;
        source.setParameter(kVolume1, 0.25f);
        const std::vector<uint8_t> state = source.chunk();
        path = dir.file("Dusty Kit.vstpreset");
        const std::vector<uint8_t> file = buildPresetFile(kClassId, state.data(), state.size());
        ASSERT_TRUE(test::writeBytes(path, std::string(file.begin(), file.end())));
    }
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    StdoutCapture trace;
    EXPECT_TRUE(e.editor->presetBar().loadPresetFile(path));
    EXPECT_EQ(trace.text().rfind("header ID = VST3 \n", 0), 0u);
    EXPECT_EQ(e.getParameter(kVolume1), 0.25f);
    EXPECT_EQ(e.editor->masterPage().views().presetDisplay->getPresetPath(), path);
    e.dispatch(effEditIdle);
    EXPECT_EQ(e.control(kVolume1), 0.25f);
    EXPECT_EQ(e.editor->masterPage().views().presetDisplay->getPresetName(), "Dusty Kit");

    EXPECT_FALSE(e.editor->presetBar().loadPresetFile(dir.file("missing.vstpreset")));
    EXPECT_EQ(e.editor->masterPage().views().presetDisplay->getPresetPath(), path) << "a failed load changes nothing";
}

// Closing the effect with the window open closes the editor before the engine goes.
TEST(NksEditorBindingTest, ClosingTheEffectWithItsWindowOpenClosesTheEditorFirst) {
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.setParameter(kVolume1, 0.5f);
    e.dispatch(effEditIdle);
    e.dispatch(effClose);
    e.effect = nullptr;
    // The editor wrote its keys into the settings file while the effect still stood.
    std::ifstream settings(e.home.settingsFolder() + "/Skinthunder.conf");
    EXPECT_TRUE(settings.good());
}

// The host's idle calls are the window's tick: a folder scan of the sample browser, begun when
// the window opens on the SAMPLES page, ends and shows the folder's files through them alone.
TEST(NksEditorBindingTest, TheHostsIdleCallsBringTheSampleBrowsersScanIn) {
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    std::filesystem::create_directories(e.home.settingsFolder() + "/Samples/Kit One");
    std::ofstream(e.home.settingsFolder() + "/Samples/Kit One/Snare.wav") << "RIFF";
    e.dispatch(effEditClose);
    e.setParameter(param::kLeftTab, 1.0f);
    ASSERT_TRUE(e.view->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    TreeView* tree = e.editor->sampleBrowserPanel().tree();
    ASSERT_NE(tree, nullptr);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tree->model().busy() && std::chrono::steady_clock::now() < deadline) {
        e.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(tree->model().busy()) << "the scan never joined the tree";
    std::vector<std::string> names;
    for (const TreeItem* item : tree->model().rows())
        names.push_back(item->name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Kit One"), names.end());
}

}  // namespace
}  // namespace skinthunder::nkstest
