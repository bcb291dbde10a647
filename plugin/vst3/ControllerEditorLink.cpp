#include "plugin/vst3/ControllerEditorLink.h"

#include "plugin/core/MessageProtocol.h"
#include "plugin/core/MomentaryPresses.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vst3Messages.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace skinthunder {

using namespace Steinberg;

ControllerEditorLink::ControllerEditorLink(SkinthunderController* owner) : controller(owner) {}

ControllerEditorLink::~ControllerEditorLink() {
    disconnectEditor();
}

double ControllerEditorLink::readParamNormalized(int32_t id) const {
    if (!controller || id < 0)
        return 0.0;
    return controller->getParamNormalized(static_cast<Vst::ParamID>(id));
}

void ControllerEditorLink::beginEdit(int32_t id) {
    if (controller && id >= 0)
        controller->beginEdit(static_cast<Vst::ParamID>(id));
}

bool ControllerEditorLink::performEdit(int32_t id, double value) {
    if (!controller || id < 0)
        return false;
    const auto tag = static_cast<Vst::ParamID>(id);
    if (controller->setParamNormalized(tag, value) == kResultFalse)
        return false;
    // A press of a parameter that acts on its press reaches the processor's latch at once:
    // the host may hand the processor this press and its release in one block.
    const double taken = controller->getParamNormalized(tag);
    if (MomentaryPresses::isMomentaryParameter(id) && MomentaryPresses::isPress(taken))
        sendIntMessage(command::kPressMomentary, id);
    // The host gets the value the parameter took (clamped to 0..1), never a stray one.
    controller->performEdit(tag, taken);
    // Hosts may drop the edits of parameters they cannot automate (some list only those they
    // can, others skip hidden ones), so the processor hears of these from the editor too.
    const ParameterEntry* entry = ParameterTable::get().find(id);
    if (entry && !(entry->flags & paramflags::kAutomatable)) {
        const ParameterEditRecord edit{id, 0, taken};
        sendBinaryMessage(command::kParameterEdit, &edit, sizeof edit);
    }
    return true;
}

void ControllerEditorLink::endEdit(int32_t id) {
    if (controller && id >= 0)
        controller->endEdit(static_cast<Vst::ParamID>(id));
}

bool ControllerEditorLink::sendBinaryMessage(const char* command, const void* bytes, uint32_t size) {
    if (!controller)
        return false;
    return skinthunder::sendBinaryMessage(controller->getPeer(), controller->getHostContext(), command, bytes, size) ==
           kResultOk;
}

bool ControllerEditorLink::sendIntMessage(const char* command, int64_t value) {
    if (!controller)
        return false;
    return skinthunder::sendIntMessage(controller->getPeer(), controller->getHostContext(), command, value) ==
           kResultOk;
}

std::string ControllerEditorLink::getHostName() const {
    if (!controller)
        return {};
    FUnknownPtr<Vst::IHostApplication> host(controller->getHostContext());
    Vst::String128 name{};
    if (!host || host->getName(name) != kResultOk)
        return {};
    std::string narrow;
    constexpr size_t kLength = sizeof(Vst::String128) / sizeof(Vst::TChar);
    for (size_t i = 0; i < kLength && name[i] != 0; ++i)
        narrow.push_back(static_cast<char>(name[i] & 0xFF));
    return narrow;
}

void ControllerEditorLink::connectEditor(PluginToEditor& editor, ParameterTarget& parameters) {
    if (!controller)
        return;
    connected = &editor;
    controller->setEditor(&editor);
    listener.setTarget(&parameters);
    listener.startListening(*controller);
}

void ControllerEditorLink::disconnectEditor() {
    listener.stopListening();
    listener.setTarget(nullptr);
    // Another view of the same controller may have attached its editor since.
    if (controller && connected && controller->getEditor() == connected)
        controller->setEditor(nullptr);
    connected = nullptr;
}

}  // namespace skinthunder
