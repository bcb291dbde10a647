/*
 * Builds a plain titled menu item, then stores the given tag.
 */
#include "controls/MyMenuItem.h"

namespace skinthunder {

MyMenuItem::MyMenuItem(const std::string& title, int32_t tag) : CMenuItem(title, "", 0, nullptr, kNoFlags) {
    setTag(tag);
}

}  // namespace skinthunder
