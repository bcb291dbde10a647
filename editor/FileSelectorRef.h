#pragma once

#include "platform/vstgui/CNewFileSelector.h"

namespace skinthunder {

// Drops a file selector the editor keeps: a running dialog is abandoned, the reference
// released, the pointer cleared.
inline void dropSelector(VSTGUI::CNewFileSelector*& selector) {
    if (!selector)
        return;
    selector->cancel();
    selector->forget();
    selector = nullptr;
}

}  // namespace skinthunder
