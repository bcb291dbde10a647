#pragma once

// The plug-in as AAX hosts see it: the description the AAX layer registers, with a mono and a
// stereo variant of 16 outputs each (the processor's 16 buses), MIDI in and out.

#include "platform/aax/AaxEffectDescription.h"

namespace skinthunder {

// The description getter: writes the processor's class id into the record (every call) and
// returns the record.
const AaxEffectDescription* getAaxEffectDescription();

}  // namespace skinthunder
