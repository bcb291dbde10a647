#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

#include <vector>

namespace VSTGUI {

// A view holding child views, which it owns: `addView` takes the caller's reference (the view
// is deleted when removed with `forget`, or when the container goes). Children are drawn in the
// order added, each clipped to its own rectangle; the container first draws its background
// colour (and background bitmap) unless it is transparent.
//
// Children's rectangles are in the container's coordinates: (0, 0) is its top-left corner.
// Mouse events go to the last-added child under the pointer that is visible, mouse-enabled and
// hit; a press no child takes falls through to the children beneath, and so does a wheel event.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    CViewContainer(const CViewContainer& other);  // copies the children too

    // Children.
    virtual bool addView(CView* view);
    virtual bool addView(CView* view, CView* before);
    // Removes a child; with `withForget` its reference is dropped (deleting it when the
    // container was its only holder). Removing a view that is not a child does nothing.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view, bool deep = false) const;
    uint32_t getNbViews() const { return static_cast<uint32_t>(children_.size()); }
    CView* getView(uint32_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Moves a child to the end (drawn last, hit first).
    bool changeViewZOrder(CView* view, uint32_t newIndex);

    // The children of type T, depth first (a container's children right after it).
    template <class T>
    void getChildViewsOfType(std::vector<T*>& result, bool deep = false) const {
        for (CView* child : children_) {
            if (auto* typed = dynamic_cast<T*>(child))
                result.push_back(typed);
            if (deep)
                if (auto* container = dynamic_cast<CViewContainer*>(child))
                    container->getChildViewsOfType<T>(result, true);
        }
    }
    // The first such view, depth first; nullptr when none.
    template <class T>
    T* findViewOfType(bool deep = true) const {
        std::vector<T*> found;
        getChildViewsOfType<T>(found, deep);
        return found.empty() ? nullptr : found.front();
    }

    // The topmost visible, mouse-enabled child under `where` (container coordinates of the
    // parent, like the container's own rectangle); `deep` descends into child containers.
    CView* getViewAt(const CPoint& where, bool deep = false) const;
    // All views under `where` that could take the mouse, topmost (and deepest) first.
    void getViewsAt(const CPoint& where, std::vector<CView*>& views) const;

    // Background.
    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor_; }
    // Offset of the children's coordinate origin from the container's top-left corner (the
    // scroll view moves its content this way). Zero for plain containers.
    const CPoint& getContainerOffset() const { return containerOffset_; }
    void setContainerOffset(const CPoint& offset);

    // CView
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isContainer() const override { return true; }
    CView* newCopy() const override { return new CViewContainer(*this); }

    // The child holding the current press (moves and the release go to it), if any.
    CView* getMouseDownView() const { return mouseDownView_; }

protected:
    ~CViewContainer() override;

    // Maps a point in the parent's coordinates to this container's children's coordinates.
    CPoint toChildCoordinates(const CPoint& where) const;

    std::vector<CView*> children_;

private:
    friend class CFrame;
    CColor backgroundColor_{0, 0, 0, 255};
    CPoint containerOffset_;
    CView* mouseDownView_ = nullptr;
};

}  // namespace VSTGUI
