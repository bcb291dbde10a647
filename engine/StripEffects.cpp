#include "engine/StripEffects.h"

namespace skinthunder {

// Interim: the effect algorithms land with the effects library; until then every slot
// leaves the strip's audio unchanged.
struct StripEffects::Instances {};

StripEffects::StripEffects() : fx(std::make_unique<Instances>()) {}
StripEffects::~StripEffects() = default;

void StripEffects::prepare(double, bool) {}
void StripEffects::resetForSlotChange(int32_t, double) {}
bool StripEffects::applyParameter(int32_t, double, double) { return false; }
void StripEffects::process(int32_t, float*, float*, int32_t, const BlockContext&) {}

}  // namespace skinthunder
