#include "plugin/ParameterListener.h"

#include "engine/ParameterIds.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <cmath>

namespace skinthunder {

using namespace Steinberg;

ParameterListener::~ParameterListener()
{
    stopListening();
}

int32_t ParameterListener::startListening(Vst::EditController& controller)
{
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

void ParameterListener::stopListening()
{
    if (!listening)
        return;
    listening = false;
    // A null object removes this dependent from every object it depends on, without touching
    // the objects, so this also works after the controller has dropped its parameters.
    if (IUpdateHandler* handler = FObject::getUpdateHandler())
        handler->removeDependent(nullptr, this);
}

void PLUGIN_API ParameterListener::update(FUnknown* changedUnknown, int32 message)
{
    if (message != IDependent::kChanged)
        return;
    const Vst::Parameter* parameter = FCast<Vst::Parameter>(changedUnknown);
    if (!parameter)
        return;
    const double value = parameter->getNormalized();
    const Vst::ParamID id = parameter->getInfo().id;
    if (!target || !target->isOpen())
        return;
    if (id >= static_cast<Vst::ParamID>(param::kCount))
        return;

    const int32_t tag = static_cast<int32_t>(id);
    target->parameterChanged(tag, static_cast<float>(value));

    if (tag == param::kKnobSpeed) {
        target->setKnobDragRange(value);
    } else if (tag == param::kWavDisplay) {
        // Values are clamped to 0..1 by the parameter; a NaN (which the clamp lets through)
        // selects mode 0 rather than an undefined conversion.
        const float mode = std::roundf(static_cast<float>(value) * 3.0f);
        target->setWaveformDisplayMode(std::isfinite(mode) ? static_cast<int32_t>(mode) : 0);
    } else if (tag >= param::kOutIndex && tag < param::kOutIndex + kStripCount) {
        target->setOutputMenuValue(static_cast<float>(value));
    }
}

}  // namespace skinthunder
