#pragma once

// The editor's link to the plug-in in the SkinthunderNKS deliverable: `EditorToPlugin` over
// the native effect. Parameter reads are the effect's values; an edit goes to the effect and,
// as automation, to the host (`setParameterAutomated`), inside the host's edit brackets; a
// command is a direct call of the effect's handler, whose replies land in the editor before
// the call returns; the editor's idle call delivers the effect's reports and the parameter
// changes made since the last one. Main thread only.

#include "plugin/core/EditorToPlugin.h"

namespace skinthunder::nks {

class Vellumkit3;

class EffectEditorLink final : public EditorToPlugin {
public:
    // A null effect gives a link that reads 0 and sends nothing.
    explicit EffectEditorLink(Vellumkit3* effect);
    ~EffectEditorLink() override;

    EffectEditorLink(const EffectEditorLink&) = delete;
    EffectEditorLink& operator=(const EffectEditorLink&) = delete;

    double readParamNormalized(int32_t id) const override;
    void beginEdit(int32_t id) override;
    // False, telling the host nothing, for an id outside 0..1183 or a value outside 0..1.
    bool performEdit(int32_t id, double value) override;
    void endEdit(int32_t id) override;
    bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) override;
    bool sendIntMessage(const char* command, int64_t value) override;
    // The host's vendor text, a blank when both texts are there, and its product text.
    std::string getHostName() const override;
    // The effect reads preset files itself (and traces what it reads).
    bool readsPresetFiles() const override {
        return true;
    }
    void connectEditor(PluginToEditor& editor, ParameterTarget& parameters) override;
    void disconnectEditor() override;
    void idle() override;

private:
    Vellumkit3* effect;
    bool connected = false;
};

}  // namespace skinthunder::nks
