#pragma once

// The AAX face of a VST3 plug-in: the effects of the AAX layer's components made from the
// module's own processor and controller (a WrappedPlugin per effect).
//
// Mapping:
//   - the variant's main output and auxiliary outputs are the processor's audio output buses in
//     order, each asked for the variant's main channel count (1 mono, 2 stereo); an effect is
//     made only when the processor's buses give exactly the variant's outputs;
//   - parameters by the controller's ids; a value goes to the controller first, and only a value
//     the controller takes reaches the processor (the controller's answer is the effect's);
//   - MIDI as in the VST2 face; the chunk is the processor's state;
//   - the host's transport (SetTransport) becomes the process context of the Render call after
//     it, moved on for each piece of a long block; a Render without one gets no context;
//   - the module's timers run on the host's Idle calls.

#include "platform/aax/AaxEffectDescription.h"
#include "platform/aax/AaxInterfaces.h"

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg
{
namespace Vst
{

using GetFactoryFunction = IPluginFactory* (*)();

/** An effect of variant `variant` of `description` with one reference, or null when the
 *  processor class cannot be made or its outputs do not match the variant. */
IAaxEffect* createAaxEffect(GetFactoryFunction getFactory, const AaxEffectDescription& description, acfUInt32 variant);

}  // namespace Vst
}  // namespace Steinberg
