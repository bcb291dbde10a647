#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/IPlatformFrame.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace VSTGUI {

// The platform frame with no window: a cairo image surface (ARGB32) of the window's size. Used
// for tests, renders (PNG export) and benchmarks. Invalidated rectangles collect in a dirty
// region until `paintDirty` paints them, as a window system's expose would; the event helpers
// play the part of the window system's input (window pixels), keeping the pointer position
// and held buttons as a real binding would see them.
class OffscreenPlatformFrame final : public IPlatformFrame {
public:
    OffscreenPlatformFrame(IPlatformFrameCallback* callback, const CPoint& windowPixels);
    ~OffscreenPlatformFrame() override;

    OffscreenPlatformFrame(const OffscreenPlatformFrame&) = delete;
    OffscreenPlatformFrame& operator=(const OffscreenPlatformFrame&) = delete;

    // IPlatformFrame
    PlatformType getPlatformType() const override { return PlatformType::kOffscreen; }
    void* getNativeHandle() const override { return surface_; }
    CPoint getSize() const override;
    bool setSize(const CPoint& windowPixels) override;
    void invalidRect(const CRect& windowRect) override;
    void setMouseCursor(CCursorType cursor) override { cursor_ = cursor; }
    void setMouseCapture(bool capture) override { captured_ = capture; }
    bool getCurrentMousePosition(CPoint& where) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    void takeFocus() override { ++focusRequests_; }
    bool startDrag(const DataPackage& data, const CPoint& offset, cairo_surface_t* image) override;

    // Paints the dirty region through the callback, as one expose, in the rectangles of the
    // repaint plan (RepaintPlan.h); answers how many rectangles were painted (0 when nothing
    // was dirty: nothing is drawn then).
    int paintDirty();
    // Invalidates and paints the whole window.
    void paintAll();
    bool hasDirty() const;
    CRect dirtyBounds() const;

    cairo_surface_t* getSurface() const { return surface_; }
    // The pixel at window pixel (x, y), un-premultiplied; (0, 0, 0, 0) where nothing was drawn
    // and outside the surface.
    CColor pixel(int x, int y) const;
    bool writePNG(const std::string& path) const;

    // Window-system input, in window pixels. Down/move add or keep the held buttons as a real
    // binding would; `mouseUp` takes the released button word.
    CMouseEventResult mouseDown(const CPoint& where, CButtonState buttons);
    CMouseEventResult mouseMoved(const CPoint& where, CButtonState buttons = 0);
    CMouseEventResult mouseUp(const CPoint& where, CButtonState buttons);
    CMouseEventResult mouseExited();
    bool wheel(const CPoint& where, float distance, CButtonState buttons = 0, CMouseWheelAxis axis = kMouseWheelAxisY);
    bool keyDown(const VstKeyCode& key);
    bool keyUp(const VstKeyCode& key);
    // Types each code point of a UTF-8 text as a key down and up.
    void typeText(const std::string& utf8);

    CCursorType cursor() const { return cursor_; }
    bool isCaptured() const { return captured_; }
    int focusRequests() const { return focusRequests_; }
    int dragRequests() const { return dragRequests_; }
    // Answer given to `startDrag` (false by default: the frame runs the drag itself).
    void setAcceptsDrags(bool accept) { acceptsDrags_ = accept; }

private:
    IPlatformFrameCallback* callback_;
    cairo_surface_t* surface_ = nullptr;
    cairo_region_t* dirty_ = nullptr;
    CCursorType cursor_ = kCursorDefault;
    bool captured_ = false;
    bool acceptsDrags_ = false;
    int focusRequests_ = 0;
    int dragRequests_ = 0;
    CPoint mouse_{-1, -1};
    bool mouseKnown_ = false;
    int32_t heldButtons_ = 0;
};

}  // namespace VSTGUI
