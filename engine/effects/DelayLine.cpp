#include "engine/effects/DelayLine.h"

namespace skinthunder {

DelayLine::DelayLine() : buffer(new float[kSize]()) {}

}  // namespace skinthunder
