#pragma once

#include "platform/vstgui/CView.h"

namespace skinthunder {

// Whether a frame point lies in a view the window shows (its rectangle mapped to frame
// coordinates): a view that is null, hidden, or inside a hidden container is never hit.
inline bool hitsShown(const VSTGUI::CView* view, const VSTGUI::CPoint& where) {
    if (!view || !view->isShown())
        return false;
    VSTGUI::CRect r = view->getViewSize();
    view->localToFrame(r);
    return where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
}

}  // namespace skinthunder
