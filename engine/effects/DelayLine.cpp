#include "engine/effects/DelayLine.h"

namespace skinthunder {

DelayLine::DelayLine() : buffer(new double[kSize]()) {}

}  // namespace skinthunder
