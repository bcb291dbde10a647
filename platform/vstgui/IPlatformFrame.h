#pragma once

// The seam between the kit's CFrame and a window system.
//
// A binding (X11 child window, offscreen surface, ...) implements IPlatformFrame; CFrame
// implements IPlatformFrameCallback and is the only caller of IPlatformFrame. Nothing above
// this seam (views, controls, the editor) sees cairo surfaces of a window, X11, or the
// operating system: they see CFrame, CView and CDrawContext.
//
// Threads. Everything happens on the main (UI) thread: the binding delivers every callback on
// it, and CFrame calls the binding only on it. Timers and descriptor watches go through the
// kit's run loop (IPlatformRunLoop.h); a binding registers its own connection descriptor there.
//
// Coordinates. Everything crossing this seam is in window pixels: (0, 0) is the window's top
// left corner, x to the right, y down, doubles. CFrame maps them to base coordinates by
// dividing by its scale factor (its zoom times the platform's scale factor) and draws base
// coordinates multiplied by it. Views never see window pixels.
//
// Drawing. The binding never draws on its own: it collects the rectangles handed to
// `invalidRect` (and the ones its window system reports as exposed) and, when it is ready to
// paint, calls `platformDrawRect` with a cairo context whose origin is the window's top left,
// whose unit is one window pixel, already clipped to the dirty area. The callback draws
// everything that lies in that rectangle, opaque. Nothing is painted when nothing was
// invalidated: an idle window costs nothing.
//
// Mouse. Buttons and modifiers use the CButtonState word: down and moved carry the buttons
// held, up carries the released button; the binding sets kDoubleClick on the second of two
// presses of one button close in time and place. The binding keeps delivering moves and the
// release while a button is held, also outside the window (X11 does this by its implicit grab;
// others use `setMouseCapture`). Wheel distances are in notches: +1 per notch rolled away from
// the user on the vertical axis (X11 button 4), -1 towards (button 5); +1 per notch to the right
// on the horizontal axis (button 7), -1 to the left (button 6).
//
// Keys. Translated to VstKeyCode (a code point and/or a virtual key, plus modifiers) by the
// binding; a handled key is not passed on to the host, an unhandled one may be.
//
// Drag and drop. Drags arriving from other programs (XDND) reach the callback's drag functions;
// file URIs are handed over as decoded absolute paths, and a URI that is not a local file is
// left out (a drag with no usable item is not offered at all). A drag that starts inside our
// window is offered to the binding with `startDrag`; a binding that cannot carry it answers
// false, and CFrame then runs the drag itself: the following moves and the release of the
// held button move and drop it over the views of the same window.
//
// Ownership. CFrame owns its IPlatformFrame (created through the platform frame factory, or an
// OffscreenPlatformFrame) and deletes it when the frame
// closes. The platform frame keeps a plain pointer to its callback and must not call it after
// it has been destroyed. CFrame never deletes the platform frame while one of its callbacks is
// running: a close requested from inside a callback (a key that closes the editor) is finished
// when the outermost callback returns.

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/CCursorType.h"
#include "platform/vstgui/CPoint.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/DragData.h"
#include "platform/vstgui/Events.h"
#include "platform/vstgui/VstKeyCode.h"

#include <cairo.h>

#include <functional>
#include <memory>

namespace VSTGUI {

enum class PlatformType {
    kX11EmbedWindowID,  // parent: an X11 Window id (cast to void*) given by the host
    kOffscreen          // no window: an image surface (tests, renders, the gallery)
};

class IPlatformFrameCallback {
public:
    // Draws the window-pixel rectangle `dirty` into `context` (see Drawing above).
    virtual void platformDrawRect(cairo_t* context, const CRect& dirty) = 0;

    virtual CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) = 0;
    // The pointer left the window (no button held, or the capture ended outside).
    virtual CMouseEventResult platformOnMouseExited(const CPoint& where, const CButtonState& buttons) = 0;
    // Answers whether a view took the wheel event.
    virtual bool platformOnMouseWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                                      const CButtonState& buttons) = 0;

    // Answer whether the kit handled the key.
    virtual bool platformOnKeyDown(const VstKeyCode& key) = 0;
    virtual bool platformOnKeyUp(const VstKeyCode& key) = 0;

    // The window gained or lost the keyboard focus of its window system.
    virtual void platformOnFocusChanged(bool hasFocus) = 0;

    // Drags over the window (positions in window pixels).
    virtual DragOperation platformOnDragEnter(const DragEventData& drag) = 0;
    virtual DragOperation platformOnDragMove(const DragEventData& drag) = 0;
    virtual void platformOnDragLeave(const DragEventData& drag) = 0;
    virtual bool platformOnDrop(const DragEventData& drag) = 0;

    // The platform's own scale factor (1 unless the host or the desktop scales plug-in windows);
    // the frame multiplies it with its zoom and resizes the window to match.
    virtual void platformScaleFactorChanged(double scaleFactor) = 0;

protected:
    ~IPlatformFrameCallback() = default;
};

class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;

    virtual PlatformType getPlatformType() const = 0;
    // X11: the child window's id cast to void*; offscreen: the cairo image surface.
    virtual void* getNativeHandle() const = 0;

    // Window size in whole window pixels. `setSize` answers false when the window system
    // refused it; sizes below 1 x 1 are raised to 1 x 1.
    virtual CPoint getSize() const = 0;
    virtual bool setSize(const CPoint& windowPixels) = 0;

    // Marks a window-pixel rectangle for repainting (empty rectangles are ignored); the paint
    // happens later, from the binding's own dispatch, never from inside this call.
    virtual void invalidRect(const CRect& windowRect) = 0;

    virtual void setMouseCursor(CCursorType cursor) = 0;
    // Keeps pointer events while a button is held outside the window, where the window system
    // does not already do so. Bindings with an implicit grab may do nothing.
    virtual void setMouseCapture(bool capture) = 0;
    // The pointer's current position (window pixels) and buttons; false when unknown.
    virtual bool getCurrentMousePosition(CPoint& where) const = 0;
    virtual bool getCurrentMouseButtons(CButtonState& buttons) const = 0;

    // Asks the window system for the keyboard focus (after a click into a text edit, say).
    virtual void takeFocus() = 0;

    // Carries a drag that starts in this window (see Drag and drop above). `image` (may be
    // null, not owned, valid only during the call) is shown at `offset` from the pointer.
    virtual bool startDrag(const DataPackage& data, const CPoint& offset, cairo_surface_t* image) = 0;
};

// Makes the platform frame of a window-system type, inside `parent`, of `windowPixels` size,
// calling `callback`. Answers nullptr when the parent cannot be used. The kit's own factory
// picks the platform frame for the type (kX11EmbedWindowID: the X11 binding in x11/) and makes
// offscreen frames itself; a program may install another (tests, a window system of its own).
using PlatformFrameFactory = std::function<std::unique_ptr<IPlatformFrame>(
    IPlatformFrameCallback* callback, const CPoint& windowPixels, void* parent, PlatformType type)>;

void setPlatformFrameFactory(PlatformFrameFactory factory);
const PlatformFrameFactory& getPlatformFrameFactory();

}  // namespace VSTGUI
