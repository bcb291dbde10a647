#pragma once

// Decimal text of an int: no leading zeros, a minus sign when negative (octave numbers of
// note names can be negative).

#include <cstdint>
#include <string>

namespace skinthunder {

std::string toString(int32_t value);

}  // namespace skinthunder
