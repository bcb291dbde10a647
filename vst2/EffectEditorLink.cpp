/*
 * Connects an editor to a Vellumkit3 effect. Parameter reads and edits, messages and the host name
 * go straight to the effect after checking that an effect was given and, for parameters, that the
 * id is valid. connectEditor gives the effect the editor and its parameter target and marks the
 * link as connected. idle then has the effect deliver to the editor until disconnectEditor, which
 * the destructor also calls.
 */
#include "vst2/EffectEditorLink.h"

#include "engine/ParameterIds.h"
#include "vst2/Vellumkit3.h"

namespace skinthunder::nks {

EffectEditorLink::EffectEditorLink(Vellumkit3* owner) : effect(owner) {}

EffectEditorLink::~EffectEditorLink() {
    disconnectEditor();
}

double EffectEditorLink::readParamNormalized(int32_t id) const {
    if (!effect || !param::isValid(id))
        return 0.0;
    return effect->getParameter(id);
}

void EffectEditorLink::beginEdit(int32_t id) {
    if (effect && param::isValid(id))
        effect->beginEdit(id);
}

bool EffectEditorLink::performEdit(int32_t id, double value) {
    // A value outside 0 to 1 is rejected, and so is NaN, which fails both comparisons.
    if (!effect || !param::isValid(id) || !(value >= 0.0 && value <= 1.0))
        return false;
    effect->setParameterAutomated(id, static_cast<float>(value));
    return true;
}

void EffectEditorLink::endEdit(int32_t id) {
    if (effect && param::isValid(id))
        effect->endEdit(id);
}

bool EffectEditorLink::sendBinaryMessage(const char* command, const void* bytes, uint32_t size) {
    // The byte count goes in the size argument, which sendIntMessage uses for its value.
    return effect && effect->handleMessage(Vellumkit3::kDataCommand, command, size, bytes);
}

bool EffectEditorLink::sendIntMessage(const char* command, int64_t value) {
    return effect && effect->handleMessage(Vellumkit3::kIntCommand, command, value, nullptr);
}

std::string EffectEditorLink::getHostName() const {
    if (!effect)
        return {};
    char vendor[kVstMaxVendorStrLen] = {};
    char product[kVstMaxProductStrLen] = {};
    effect->getHostVendorString(vendor);
    effect->getHostProductString(product);
    const std::string a(vendor);
    const std::string b(product);
    // Gives "A B" when both strings are set, otherwise whichever one is set, or "" when neither
    // is.
    return !a.empty() && !b.empty() ? a + " " + b : a + b;
}

void EffectEditorLink::connectEditor(PluginToEditor& editor, ParameterTarget& parameters) {
    if (!effect)
        return;
    effect->attachEditor(&editor, &parameters);
    connected = true;
}

void EffectEditorLink::disconnectEditor() {
    // Only an effect that was given an editor is told to drop it, so a second disconnect does
    // nothing.
    if (effect && connected)
        effect->attachEditor(nullptr, nullptr);
    connected = false;
}

void EffectEditorLink::idle() {
    if (effect && connected)
        effect->deliverToEditor();
}

}  // namespace skinthunder::nks
