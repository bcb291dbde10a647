/*
 * Sizes the ring storage to kSize samples and caches its data pointer.
 */
#include "engine/effects/DelayLine.h"

namespace skinthunder {

DelayLine::DelayLine() : storage(kSize), buffer(storage.data()) {}

}  // namespace skinthunder
