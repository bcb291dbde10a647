#pragma once

// The editor's link to the plug-in in the VST3 and AAX deliverables: `EditorToPlugin` over
// the edit controller. Parameter reads and edits go to the controller (and, performed, to
// the host through its component handler); commands go as messages straight to the
// controller's peer, the processor, whose replies come back through the controller's
// `notify` before the send returns; parameter changes reach the editor through the
// `ParameterListener` the link embeds. The link keeps a reference on the controller for its
// life. Main thread only.

#include "plugin/core/EditorToPlugin.h"
#include "plugin/vst3/ParameterListener.h"

#include "pluginterfaces/base/smartpointer.h"

namespace skinthunder {

class SkinthunderController;

class ControllerEditorLink final : public EditorToPlugin {
public:
    // A null controller gives a link that reads 0 and sends nothing.
    explicit ControllerEditorLink(SkinthunderController* controller);
    ~ControllerEditorLink() override;

    ControllerEditorLink(const ControllerEditorLink&) = delete;
    ControllerEditorLink& operator=(const ControllerEditorLink&) = delete;

    double readParamNormalized(int32_t id) const override;
    void beginEdit(int32_t id) override;
    bool performEdit(int32_t id, double value) override;
    void endEdit(int32_t id) override;
    bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) override;
    bool sendIntMessage(const char* command, int64_t value) override;
    std::string getHostName() const override;
    void connectEditor(PluginToEditor& editor, ParameterTarget& parameters) override;
    void disconnectEditor() override;
    void idle() override {}

private:
    Steinberg::IPtr<SkinthunderController> controller;
    ParameterListener listener;
    PluginToEditor* connected = nullptr;
};

}  // namespace skinthunder
