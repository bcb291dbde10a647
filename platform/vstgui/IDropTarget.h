#pragma once

#include "platform/vstgui/DragData.h"

namespace VSTGUI {

// Takes drags: per view (CView::setDropTarget / an override of CView::getDropTarget, positions
// in the view's parent coordinates, like the view's own rectangle) or for the whole frame
// (CFrame::setDropTarget, positions in frame coordinates). The answer to enter and move tells
// the source what would happen; `onDrop` answers whether the drop was taken.
class IDropTarget {
public:
    virtual DragOperation onDragEnter(const DragEventData& data) = 0;
    virtual DragOperation onDragMove(const DragEventData& data) = 0;
    virtual void onDragLeave(const DragEventData& data) = 0;
    virtual bool onDrop(const DragEventData& data) = 0;

protected:
    virtual ~IDropTarget() = default;
};

}  // namespace VSTGUI
