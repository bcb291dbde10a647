#pragma once

// The real Skinthunder.vst3 in the headless host as a host runs it: the plug-in made and
// prepared, an audio thread processing silence in real time (notes and the transport when a
// test asks), the processor's 10 ms timer on the host's run loop, and the editor open in an X11
// window on that loop, with a settings folder of the test's own. The window tests whose
// behaviour depends on audio running (displays fed by the processor's reports, what the window
// paints while the host plays) stand on it. The test program defines
// SKINTHUNDER_PLUGIN_BUNDLE.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/LiveAudio.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

namespace skinthunder::test {

class LiveEditorSession {
public:
    struct Options {
        double sampleRate = 44100.0;
        int blockSize = 256;
        // Written to Skinthunder.conf before the plug-in is made (empty: no file).
        std::string settings;
        // Runs with the settings folder before the plug-in is made (files the engine reads
        // when it starts, such as a start-up preset).
        std::function<void(const std::string& settingsFolder)> beforeLoad;
        // Sees every block the audio thread processed (vst3host::LiveAudio::BlockObserver).
        vst3host::LiveAudio::BlockObserver blockObserver;
        bool openEditor = true;
        // The host drops the editor's edits of parameters that cannot be automated.
        bool dropUnautomatableEdits = false;
        // Real time after opening for the first reports to arrive and the window to settle.
        double settleMs = 1500;
    };

    LiveEditorSession();
    explicit LiveEditorSession(const Options& options);
    // Closes the window, then stops the audio thread, as hosts do.
    ~LiveEditorSession();

    LiveEditorSession(const LiveEditorSession&) = delete;
    LiveEditorSession& operator=(const LiveEditorSession&) = delete;

    // False (with `error()`) when something could not be made; the test should stop.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    vst3host::HostContext& context() { return context_; }
    vst3host::PluginInstance& instance() { return *instance_; }
    vst3host::LiveAudio& audio() { return *audio_; }
    // Null until `openEditor` (or when Options::openEditor was false).
    vst3host::EditorWindow* window() { return window_.get(); }

    bool openEditor();
    void closeEditor();

    // Runs the host's run loop (and the window's events) for `ms` of real time.
    void pump(double ms);

    // What the editor's window painted while the loop ran for `ms`.
    struct Painted {
        long long paints = 0;
        long long pixels = 0;
    };
    Painted paintsDuring(double ms);

    const std::string& settingsFolder() const { return settingsFolder_; }

private:
    ScopedDataHome home_;
    std::string settingsFolder_;
    Options options_;
    vst3host::HostContext context_;
    std::unique_ptr<vst3host::Module> module_;
    std::unique_ptr<vst3host::PluginInstance> instance_;
    std::unique_ptr<vst3host::LiveAudio> audio_;
    std::unique_ptr<vst3host::EditorWindow> window_;
    std::string error_;
};

}  // namespace skinthunder::test
