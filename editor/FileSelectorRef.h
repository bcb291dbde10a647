#pragma once

#include "platform/vstgui/CFrame.h"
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

// A new selector for the editor's frame in place of `slot`'s (a dialog still running there
// is abandoned); null when the platform has no file dialog.
inline VSTGUI::CNewFileSelector* replaceSelector(VSTGUI::CNewFileSelector*& slot, VSTGUI::CFrame* frame,
                                                 VSTGUI::CNewFileSelector::Style style) {
    if (!frame)
        return nullptr;
    VSTGUI::CNewFileSelector* selector = VSTGUI::CNewFileSelector::create(frame, style);
    if (!selector)
        return nullptr;
    if (slot) {
        slot->cancel();
        slot->forget();
    }
    slot = selector;
    return selector;
}

// Runs the selector kept in `slot`; one that cannot run is released and the slot cleared.
inline void runOrDrop(VSTGUI::CNewFileSelector*& slot, VSTGUI::CBaseObject* delegate) {
    if (slot && !slot->run(delegate)) {
        slot->forget();
        slot = nullptr;
    }
}

}  // namespace skinthunder
