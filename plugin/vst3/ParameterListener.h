#pragma once

// Keeps an editor's controls in step with the parameters.
//
// The listener is a dependent of every parameter of the controller: when a parameter's value
// changes (from the host, from the processor's "syncparam" or from the editor itself) the
// parameter's change notification arrives in `update`, which hands the value to the target
// (`deliverParameterChange`): the control registered for the id, and the few editor settings
// that follow parameters (knob drag range, waveform display mode, output-bus menu).
//
// The VST3 editor link (`ControllerEditorLink`) embeds one listener: the editor's
// `connectEditor` makes the editor its target and starts it, `disconnectEditor` stops it.
// Notifications reach the listener only while the module's update handler is running (the
// module entry starts it). Main thread only.

#include "base/source/fobject.h"
#include "plugin/core/ParameterTarget.h"

#include <cstdint>

namespace Steinberg {
namespace Vst {
class EditController;
}
}  // namespace Steinberg

namespace skinthunder {

class ParameterListener : public Steinberg::FObject {
public:
    // What the editor offers the listener.
    using Target = ParameterTarget;

    ParameterListener() = default;
    ~ParameterListener() override;

    ParameterListener(const ParameterListener&) = delete;
    ParameterListener& operator=(const ParameterListener&) = delete;

    void setTarget(Target* newTarget) { target = newTarget; }
    Target* getTarget() const { return target; }

    // Becomes a dependent of every parameter the controller has (ids 0..1183); returns how
    // many. Calling it again first drops the earlier registrations.
    int32_t startListening(Steinberg::Vst::EditController& controller);
    // Stops being a dependent of any object. Safe when the parameters are already gone.
    void stopListening();
    bool isListening() const { return listening; }

    //--- IDependent: a parameter's change notification.
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) SMTG_OVERRIDE;

    OBJ_METHODS(ParameterListener, FObject)

private:
    Target* target = nullptr;
    bool listening = false;
};

}  // namespace skinthunder
