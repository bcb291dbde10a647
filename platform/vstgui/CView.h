#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/Events.h"
#include "platform/vstgui/VstKeyCode.h"

#include <string>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;
class IDropTarget;

// A rectangle of the window that draws itself and may take mouse, wheel and key events.
//
// Coordinates: a view's rectangle (`getViewSize`) is in its parent container's coordinates,
// and so are the points its mouse handlers receive, and the context's origin when `draw` runs:
// a view draws its own rectangle where it stands. `localToFrame` / `frameToLocal` map between
// those coordinates and the frame's (base coordinates, no zoom); `translateToGlobal` maps to
// window pixels (frame coordinates times the frame's scale factor).
//
// Drawing is clipped to the view's rectangle: nothing a view draws appears outside it.
// `setDirty(true)` and `invalid()` ask for a redraw of the view's rectangle; the frame paints
// it in its next paint (the window system's), never from inside the call. A view that is hidden,
// or lies inside a hidden container, asks for nothing.
//
// Mouse handlers answer handled or not handled. A handled down captures the pointer: the moves
// and the release go to this view until the release.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);

    // Drawing.
    virtual void draw(CDrawContext* context);
    // Draws the part `updateRect` (parent coordinates) of the view; the default draws it all.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(size_); }

    // Mouse and keys.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // Answers whether the view took the wheel; a wheel nobody takes goes to the view beneath.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // Keys reach the focus view: answer 1 when taken, -1 otherwise.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);

    // Hit testing: inside the mouseable area (the view's rectangle unless set otherwise).
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = 0);
    virtual void setMouseableArea(const CRect& rect) { mouseableArea_ = rect; }
    const CRect& getMouseableArea() const { return mouseableArea_; }

    // Size and place.
    const CRect& getViewSize() const { return size_; }
    // Moves/resizes the view; the old and the new rectangle are redrawn when `invalid`.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CCoord getWidth() const { return size_.getWidth(); }
    CCoord getHeight() const { return size_.getHeight(); }

    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;
    CRect& localToFrame(CRect& rect) const;
    CRect& translateToGlobal(CRect& rect) const;
    CPoint& translateToGlobal(CPoint& point) const;

    // Redraw.
    virtual void setDirty(bool state = true);
    bool isDirty() const { return dirty_; }
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);  // parent coordinates

    // Appearance and behaviour.
    virtual void setVisible(bool state);
    bool isVisible() const { return visible_; }
    // Visible, and so is every container it lies in: what the window can show of it.
    bool isShown() const;
    // Whether the view is `ancestor` or lies inside it.
    bool isInside(const CView* ancestor) const;
    virtual void setTransparency(bool state);
    bool getTransparency() const { return transparent_; }
    virtual void setMouseEnabled(bool state) { mouseEnabled_ = state; }
    bool getMouseEnabled() const { return mouseEnabled_; }
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alpha_; }
    void setTooltipText(const std::string& text) { tooltip_ = text; }
    const std::string& getTooltipText() const { return tooltip_; }
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background_; }
    void setWantsFocus(bool state) { wantsFocus_ = state; }
    bool wantsFocus() const { return wantsFocus_; }

    // Drop target of this view (null: none). Views that are their own target override.
    virtual IDropTarget* getDropTarget() { return dropTarget_; }
    void setDropTarget(IDropTarget* target) { dropTarget_ = target; }

    // Focus: called by the frame when the view gets or loses the keyboard focus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Hierarchy.
    CFrame* getFrame() const { return frame_; }
    CViewContainer* getParentView() const { return parent_; }
    bool isAttached() const { return attached_; }
    // Called by the container when the view joins / leaves a frame's hierarchy.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    virtual bool isContainer() const { return false; }

    // A new view with the same settings (not attached, one reference).
    virtual CView* newCopy() const { return new CView(*this); }

protected:
    ~CView() override;

private:
    friend class CViewContainer;
    friend class CFrame;

    CRect size_;
    CRect mouseableArea_;
    CViewContainer* parent_ = nullptr;
    CFrame* frame_ = nullptr;
    CBitmap* background_ = nullptr;
    IDropTarget* dropTarget_ = nullptr;
    std::string tooltip_;
    float alpha_ = 1.f;
    bool visible_ = true;
    bool transparent_ = false;
    bool mouseEnabled_ = true;
    bool wantsFocus_ = false;
    bool dirty_ = false;
    bool attached_ = false;
};

}  // namespace VSTGUI
