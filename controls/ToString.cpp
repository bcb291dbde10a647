#include "controls/ToString.h"

namespace skinthunder {

std::string toString(int32_t value) {
    return std::to_string(value);  // "%d": no grouping, whatever the locale
}

}  // namespace skinthunder
