#pragma once

// The percent text of a normalised value, as the knobs show it and the editor's value texts
// use it: int(x * 100) truncated toward zero, no sign after it, in the C locale's digits.

#include <string>

namespace skinthunder {

std::string formatPercent(float x);

}  // namespace skinthunder
