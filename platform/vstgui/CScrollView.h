#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CViewContainer.h"

namespace VSTGUI {

// A scroll bar: value 0..1 is the scroll position; the scroller's length shows the visible
// part of the content. Dragging the scroller or pressing the track beside it, and the wheel,
// move it and report through valueChanged.
class CScrollbar : public CControl {
public:
    enum Direction { kHorizontal, kVertical };

    CScrollbar(const CRect& size, IControlListener* listener, int32_t tag, Direction direction);

    // Visible fraction of the content (0..1]; 1 hides nothing and the bar cannot move.
    void setVisibleFraction(double fraction);
    double getVisibleFraction() const { return visibleFraction_; }
    void setFrameColor(const CColor& color);
    void setScrollerColor(const CColor& color);
    void setBackgroundColor(const CColor& color);
    const CColor& getFrameColor() const { return frameColor_; }
    const CColor& getScrollerColor() const { return scrollerColor_; }
    const CColor& getBackgroundColor() const { return backgroundColor_; }
    CRect getScrollerRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    CView* newCopy() const override { return new CScrollbar(*this); }

protected:
    ~CScrollbar() override = default;

private:
    Direction direction_;
    double visibleFraction_ = 1;
    CColor frameColor_{0, 0, 0, 255};
    CColor scrollerColor_{128, 128, 128, 255};
    CColor backgroundColor_{0, 0, 0, 0};
    bool dragging_ = false;
    CCoord grab_ = 0;
    void moveScrollerTo(CCoord start);
};

// A container whose content (a container of the scroll-container size) is larger than what
// shows; scroll bars move it. Views added to the scroll view go into the content.
class CScrollView : public CViewContainer, public IControlListener {
public:
    enum Style : int32_t { kVerticalScrollbar = 1 << 1, kHorizontalScrollbar = 1 << 2, kDontDrawFrame = 1 << 3 };

    CScrollView(const CRect& size, const CRect& containerSize, int32_t style, CCoord scrollbarWidth = 16,
                CBitmap* background = nullptr);

    bool addView(CView* view) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    void setContainerSize(const CRect& size);
    const CRect& getContainerSize() const { return containerSize_; }
    void setScrollbarWidth(CCoord width);
    CScrollbar* getVerticalScrollbar() const { return vertical_; }
    CScrollbar* getHorizontalScrollbar() const { return horizontal_; }
    CViewContainer* getContainer() const { return content_; }
    // Scrolls so that the content point `offset` is at the visible area's top-left corner
    // (clamped to what the content allows).
    void scrollTo(const CPoint& offset);
    CPoint getScrollOffset() const;
    CRect getVisibleArea() const;

    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void valueChanged(CControl* control) override;
    CView* newCopy() const override { return nullptr; }

protected:
    ~CScrollView() override = default;

private:
    CRect containerSize_;
    int32_t style_;
    CCoord scrollbarWidth_;
    CViewContainer* content_ = nullptr;
    CScrollbar* vertical_ = nullptr;
    CScrollbar* horizontal_ = nullptr;
    CPoint offset_;
    void layout();
};

}  // namespace VSTGUI
