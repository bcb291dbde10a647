#pragma once

// The menu item of the program's menus: a plain entry (no key, no icon, no flags) whose tag
// carries the number the menu's handler reads (-1 unless set).

#include <string>

#include "platform/vstgui/CMenuItem.h"

namespace skinthunder {

class MyMenuItem : public VSTGUI::CMenuItem {
public:
    explicit MyMenuItem(const std::string& title, int32_t tag = -1);

protected:
    ~MyMenuItem() override = default;
};

}  // namespace skinthunder
