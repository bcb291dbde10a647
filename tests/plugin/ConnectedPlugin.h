#pragma once

// The processor and the controller of this build in this process, connected as a host connects
// them: prepared for blocks of up to `maxBlock` frames at 44100 Hz and processing, the
// controller's edits recorded by the host's component handler, and the editor's VST3 link to the
// controller. The settings folder is the test's own; a settings text, when given, is the file
// the engine reads when it is made. Blocks go straight to the processor (`DirectBlock`), so the
// engine can be read between any two of them.

#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::plugintest {

class ConnectedPlugin {
public:
    explicit ConnectedPlugin(int32_t maxBlock, const std::string& settings = "");
    virtual ~ConnectedPlugin();

    ConnectedPlugin(const ConnectedPlugin&) = delete;
    ConnectedPlugin& operator=(const ConnectedPlugin&) = delete;

    // One block of `frames` with what the block's changes and events hold; both are cleared.
    void runBlock(int32_t frames);
    // The host's state save and restore of the processor.
    std::vector<uint8_t> saveState();
    void restoreState(const std::vector<uint8_t>& bytes);

    test::ScopedDataHome home;
    bool settingsWritten;
    vst3host::HostContext context;
    vst3host::ComponentHandler handler;
    Steinberg::IPtr<Vellumkit3> processor;
    Steinberg::IPtr<SkinthunderController> controller;
    std::unique_ptr<ControllerEditorLink> link;
    DirectBlock block;
};

}  // namespace skinthunder::plugintest
