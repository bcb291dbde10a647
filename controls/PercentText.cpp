#include "controls/PercentText.h"

namespace skinthunder {

std::string formatPercent(float x) {
    const double v = static_cast<double>(x * 100.0f);
    // Truncation toward zero that stays defined for NaN and values outside an integer's range.
    if (!(v == v))
        return "0";
    if (v >= 9.0e18)
        return std::to_string(9000000000000000000LL);
    if (v <= -9.0e18)
        return std::to_string(-9000000000000000000LL);
    return std::to_string(static_cast<long long>(v));
}

}  // namespace skinthunder
