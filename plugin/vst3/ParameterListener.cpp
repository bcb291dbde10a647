#include "plugin/vst3/ParameterListener.h"

#include "engine/ParameterIds.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace skinthunder {

using namespace Steinberg;

ParameterListener::~ParameterListener() {
    stopListening();
}

int32_t ParameterListener::startListening(Vst::EditController& controller) {
    stopListening();
    int32_t count = 0;
    for (int32_t id = 0; id < param::kCount; ++id) {
        if (Vst::Parameter* parameter = controller.getParameterObject(static_cast<Vst::ParamID>(id))) {
            parameter->addDependent(this);
            ++count;
        }
    }
    listening = count > 0;
    return count;
}

void ParameterListener::stopListening() {
    if (!listening)
        return;
    listening = false;
    // A null object removes this dependent from every object it depends on, without touching
    // the objects, so this also works after the controller has dropped its parameters.
    if (IUpdateHandler* handler = FObject::getUpdateHandler())
        handler->removeDependent(nullptr, this);
}

void PLUGIN_API ParameterListener::update(FUnknown* changedUnknown, int32 message) {
    if (message != IDependent::kChanged || !target)
        return;
    const Vst::Parameter* parameter = FCast<Vst::Parameter>(changedUnknown);
    if (!parameter)
        return;
    const Vst::ParamID id = parameter->getInfo().id;
    if (id >= static_cast<Vst::ParamID>(param::kCount))
        return;
    deliverParameterChange(*target, static_cast<int32_t>(id), parameter->getNormalized());
}

}  // namespace skinthunder
