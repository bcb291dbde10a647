/*
 * Builds a live host session in its constructor, step by step: the settings written, the bundle
 * loaded, its audio class instantiated and prepared, the audio thread started, then the editor
 * opened. A failing step returns early with its message in error_, so the parts after it are never
 * made. The destructor undoes this in the reverse order.
 */
#include "tests/editor/support/LiveEditorSession.h"

#include <filesystem>
#include <fstream>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace skinthunder::test {

using namespace vst3host;

LiveEditorSession::LiveEditorSession() : LiveEditorSession(Options()) {}

LiveEditorSession::LiveEditorSession(const Options& options)
    : settingsFolder_(home_.settingsFolder()), options_(options) {
    // An empty settings text writes no file, so the plug-in starts without one.
    if (!options.settings.empty()) {
        std::filesystem::create_directories(settingsFolder_);
        std::ofstream(settingsFolder_ + "/Skinthunder.conf") << options.settings;
    }
    // The folder is made first so the callback can place files there even when no settings were
    // written.
    if (options.beforeLoad) {
        std::filesystem::create_directories(settingsFolder_);
        options.beforeLoad(settingsFolder_);
    }
    module_ = Module::load(SKINTHUNDER_PLUGIN_BUNDLE, error_, context_.unknown());
    if (!module_)
        return;
    const ClassInfo* audioClass = module_->findClass(kVstAudioEffectClass);
    if (!audioClass) {
        error_ = "the bundle has no audio class";
        return;
    }
    instance_ = PluginInstance::create(*module_, context_, audioClass->cid.data(), error_);
    if (!instance_)
        return;
    if (options.dropUnautomatableEdits)
        instance_->dropUnautomatableEdits();
    ProcessConfig config;
    config.sampleRate = options.sampleRate;
    config.maxBlockSize = options.blockSize;
    if (!instance_->prepare(config, error_))
        return;
    audio_ = std::make_unique<LiveAudio>(*instance_);
    if (options.blockObserver)
        audio_->setBlockObserver(options.blockObserver);
    if (!audio_->start(error_))
        return;
    if (options.openEditor)
        openEditor();
}

LiveEditorSession::~LiveEditorSession() {
    // The window closes first, while audio still runs, and the audio thread stops before the
    // instance it processes is released.
    closeEditor();
    if (audio_)
        audio_->stop();
    audio_.reset();
    instance_.reset();
    module_.reset();
}

bool LiveEditorSession::openEditor() {
    if (window_)
        return true;
    window_ = EditorWindow::open(instance_->controller(), context_.runLoop(), EditorWindow::Options(), error_);
    if (!window_)
        return false;
    // A window without synthetic input counts as a failure for these tests.
    if (!window_->inputAvailable()) {
        error_ = "the X server has no XTEST extension";
        return false;
    }
    // Gives the first reports time to arrive before the caller looks.
    pump(options_.settleMs);
    return true;
}

void LiveEditorSession::closeEditor() {
    window_.reset();
}

// Without a window only the host's run loop runs, so its timers still fire.
void LiveEditorSession::pump(double ms) {
    if (window_)
        window_->pump(ms);
    else
        context_.runLoop().runFor(ms);
}

// Both counts are differences of the window's running totals; with no window they are zero.
LiveEditorSession::Painted LiveEditorSession::paintsDuring(double ms) {
    const EditorWindow::PaintStats before = window_ ? window_->paintStats() : EditorWindow::PaintStats();
    pump(ms);
    const EditorWindow::PaintStats after = window_ ? window_->paintStats() : EditorWindow::PaintStats();
    return {after.paints - before.paints, after.pixels - before.pixels};
}

}  // namespace skinthunder::test
