#pragma once

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CPoint.h"
#include "platform/vstgui/Events.h"

namespace VSTGUI {

class CFrame;
class CView;

// Watches the pointer over a frame's views. `onMouseDown` sees every press before any view:
// answering kMouseEventHandled takes the press (no view gets it, nor the moves and release that
// follow). Positions are frame coordinates.
class IMouseObserver {
public:
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual CMouseEventResult onMouseMoved(CFrame*, const CPoint&, const CButtonState&) {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseDown(CFrame*, const CPoint&, const CButtonState&) { return kMouseEventNotHandled; }

protected:
    virtual ~IMouseObserver() = default;
};

}  // namespace VSTGUI
