#pragma once

#include <array>

#include "engine/EngineLimits.h"

namespace skinthunder {

// One view pointer per strip (into the window's view tree, which owns the views).
template <class T>
using PerStrip = std::array<T*, kStripCount>;

}  // namespace skinthunder
