#pragma once

#include "platform/vstgui/CCursorType.h"
#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/DragData.h"
#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/IPlatformRunLoop.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CBitmap;
class IKeyboardHook;
class IMouseObserver;
class IDropTarget;
class OffscreenPlatformFrame;
class VSTGUIEditorInterface;

using ModalViewSessionID = uint32_t;  // 0: no session

// The root container of a window: owns the view tree and the platform frame, and turns the
// window system's events into view events.
//
// Zoom: views keep base coordinates; the frame draws them scaled by its scale factor (zoom x
// the platform's scale factor) and maps the pointer back. Its window is base size x scale.
//
// Events, in order of precedence:
//   mouse down: the mouse observers (one answering handled takes the press and what follows),
//               then the modal view (a press outside it only takes the focus away), then the
//               views; a handled press captures the pointer until the release;
//   keys:       the keyboard hooks, then the focus view (or the modal view) and its parents;
//   wheel:      the modal view, else the views under the pointer, topmost first, until one
//               takes it.
// Views under the pointer get entered/exited (not while a press is captured).
//
// Modal sessions: `beginModalViewSession` adds the view on top of everything and sends it all
// events until the session ends; ending it removes and releases the view. Ending (or closing
// the frame) from inside an event handler is finished when the event's handling returns, so no
// handler ever runs on a deleted view.
//
// Redraw: views ask with setDirty/invalid; the frame passes the rectangle (scaled) to the
// platform frame, which paints later. Nothing is painted while nothing changes.
class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor = nullptr);

    // Opens the window: `kOffscreen` makes an OffscreenPlatformFrame, other types use the
    // installed platform frame factory. Answers false when that fails or the frame is open.
    bool open(void* parent = nullptr, PlatformType type = PlatformType::kOffscreen);
    // Removes every view, closes the window and drops the creator's reference (the frame is
    // deleted unless someone else remembers it).
    void close();
    bool isOpen() const { return platform_ != nullptr; }
    IPlatformFrame* getPlatformFrame() const { return platform_.get(); }
    // The offscreen platform frame when the frame was opened offscreen, else nullptr.
    OffscreenPlatformFrame* getOffscreen() const;
    VSTGUIEditorInterface* getEditor() const { return editor_; }

    // Size and zoom.
    bool setSize(CCoord width, CCoord height);
    bool setZoom(double zoom);
    double getZoom() const { return zoom_; }
    double getPlatformScaleFactor() const { return platformScale_; }
    double getScaleFactor() const { return zoom_ * platformScale_; }

    // Modal views.
    ModalViewSessionID beginModalViewSession(CView* view);
    bool endModalViewSession(ModalViewSessionID session);
    CView* getModalView() const;

    // Cursor and focus.
    void setCursor(CCursorType cursor);
    CCursorType getCursor() const { return cursor_; }
    bool setFocusView(CView* view);
    CView* getFocusView() const { return focusView_; }

    // Hooks (not owned; unregister before they go).
    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);
    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);

    // Tooltips: a view's tooltip text shows after the pointer rests on it for `delayMs`.
    void enableTooltips(bool state, uint32_t delayMs = 1000);
    bool isTooltipShown() const { return !tooltipText_.empty(); }
    const std::string& getShownTooltip() const { return tooltipText_; }

    // Drag and drop. `doDrag` starts a drag from inside the window (during a press): the
    // platform frame carries it when it can, else the frame itself moves it with the pointer
    // and drops it on the release. `image` (may be null) is shown at `offset` from the pointer.
    bool doDrag(const DataPackage& data, const CPoint& offset = CPoint(0, 0), CBitmap* image = nullptr);
    bool isDragging() const { return drag_ != nullptr; }

    // Pointer, in frame coordinates.
    bool getCurrentMouseLocation(CPoint& where) const;
    CButtonState getCurrentMouseButtons() const;

    // Kept for bindings that call it: invalidation reaches the platform frame at once, so
    // there is nothing to collect here.
    void idle() {}

    // Draws the whole frame into an image surface of the window's size / writes it as PNG.
    bool renderTo(cairo_surface_t* surface);
    bool writePNG(const std::string& path);

    // CView
    void invalidRect(const CRect& rect) override;
    void invalid() override { invalidRect(getViewSize()); }
    void setViewSize(const CRect& rect, bool invalid = true) override;
    CView* newCopy() const override { return nullptr; }

    // IPlatformFrameCallback
    void platformDrawRect(cairo_t* context, const CRect& dirty) override;
    CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(const CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                              const CButtonState& buttons) override;
    bool platformOnKeyDown(const VstKeyCode& key) override;
    bool platformOnKeyUp(const VstKeyCode& key) override;
    void platformOnFocusChanged(bool hasFocus) override;
    DragOperation platformOnDragEnter(const DragEventData& drag) override;
    DragOperation platformOnDragMove(const DragEventData& drag) override;
    void platformOnDragLeave(const DragEventData& drag) override;
    bool platformOnDrop(const DragEventData& drag) override;
    void platformScaleFactorChanged(double scaleFactor) override;

    // Called by views leaving the tree or hiding: forgets every pointer the frame keeps to them.
    void onViewRemoved(CView* view);
    void onViewHidden(CView* view);

protected:
    ~CFrame() override;

private:
    class EventScope;
    class TooltipTimer;
    struct ModalSession {
        ModalViewSessionID id;
        CView* view;
        bool ending;
    };
    struct DragSession;

    std::unique_ptr<IPlatformFrame> platform_;
    VSTGUIEditorInterface* editor_;
    double zoom_ = 1;
    double platformScale_ = 1;
    CCursorType cursor_ = kCursorDefault;
    CView* focusView_ = nullptr;
    std::vector<IMouseObserver*> mouseObservers_;
    std::vector<IKeyboardHook*> keyboardHooks_;
    std::vector<ModalSession> modalSessions_;
    ModalViewSessionID nextSession_ = 1;
    std::vector<CView*> hovered_;  // outermost first
    CPoint lastMouse_{-1, -1};
    bool mouseInside_ = false;
    bool observerTookPress_ = false;
    bool modalOutsidePress_ = false;
    int eventDepth_ = 0;
    bool closePending_ = false;
    std::unique_ptr<IPlatformFrame> retiredPlatform_;

    // Drags over the window (from the platform or our own).
    std::unique_ptr<DragSession> drag_;
    CView* dragTargetView_ = nullptr;
    IDropTarget* dragTarget_ = nullptr;

    // Tooltips.
    bool tooltipsEnabled_ = false;
    uint32_t tooltipDelay_ = 1000;
    std::unique_ptr<TooltipTimer> tooltipTimer_;
    CView* tooltipView_ = nullptr;
    std::string tooltipText_;
    CRect tooltipRect_;

    CPoint toFrame(const CPoint& windowPixels) const;
    void finishDeferred();
    void updateHover(const CPoint& where, const CButtonState& buttons);
    void clearHover(const CButtonState& buttons);
    void clearMouseDownChain();
    CView* modalRoot() const;
    bool dispatchKey(const VstKeyCode& key, int32_t (IKeyboardHook::*hookCall)(const VstKeyCode&, CFrame*),
                     int32_t (CView::*viewCall)(VstKeyCode&));
    void hideTooltip();
    void scheduleTooltip(CView* view);
    void showTooltip();
    void drawOverlays(CDrawContext* context);
    // Finds the drop target under `where` (frame coordinates) and converts `where` for it.
    IDropTarget* findDropTarget(const CPoint& where, CView** view, CPoint* local);
    DragOperation dragOver(const DataPackage& data, const CPoint& where, const CButtonState& buttons);
    void dragLeave(const DataPackage& data, const CPoint& where, const CButtonState& buttons);
    bool dragDrop(const DataPackage& data, const CPoint& where, const CButtonState& buttons);
    void invalidateDragImage();
};

}  // namespace VSTGUI
