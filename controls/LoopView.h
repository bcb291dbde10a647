#pragma once

// The four sample-point handles over the waveform display: loop start and loop end along
// the top, start and end along the bottom. A left-edge handle (loop start, start) marks its
// point with its left edge, a right-edge handle (loop end, end) with its right edge. The
// handles follow the display's zoom and start frame and the points the engine reports in the
// editor's `SampleDisplayBlock`.
//
// One control edits four parameters: before each report it switches its tag to the moved
// handle's parameter (loopstart, loopend, start, end of the block's strip), sets its value
// to the new point as a fraction of the sample's frames, and tells its listener (the editor,
// which turns a tag below 1184 into a parameter edit). Each report of a drag is bracketed by
// its own begin and end edit so that hosts record it; a placing press (Ctrl or Shift with a
// click) reports, then opens an edit that its release closes.
//
// Placing presses: Ctrl+left the loop start, Ctrl+right the loop end, Shift+left the start,
// Shift+right the end, at the pointer. Any other left press grabs the handles under the
// pointer for a drag. Within the view the handles keep loop start < loop end and start < end.
// While a handle is dragged, `updateHandles` leaves the handles alone, so the engine's echo
// of the edit does not pull them back. Without a sample the handles still move on screen but
// nothing is reported. Main thread only.

#include <array>
#include <cstdint>

#include "platform/vstgui/CControl.h"
#include "platform/vstgui/IDropTarget.h"

namespace skinthunder {

class WaveformDisplay;

class LoopView : public VSTGUI::CControl, public VSTGUI::IDropTarget {
public:
    enum HandleIndex { kLoopStart = 0, kLoopEnd = 1, kStart = 2, kEnd = 3, kHandleCount = 4 };
    static constexpr VSTGUI::CCoord kHandleWidth = 12;
    static constexpr VSTGUI::CCoord kHandleHeight = 20;

    struct Handle {
        VSTGUI::CRect rect;  // relative to the view's top-left corner
        bool shown = false;
        bool dragged = false;
        int32_t grab = 0;  // pointer x minus the handle's left edge at the last press
    };

    // Puts itself into the display's loop-view link; transparent; its own drop target.
    LoopView(const VSTGUI::CRect& size, WaveformDisplay& display, VSTGUI::IControlListener* listener);
    LoopView(const LoopView& other);

    // Places the handles from the block's points and the display's zoom and start frame.
    void updateHandles();

    const Handle& getHandle(HandleIndex index) const { return handles_[index]; }
    bool isDragActive() const { return dragActive_; }

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    CView* newCopy() const override { return new LoopView(*this); }

    // IDropTarget: drops go to the display's own drop handling.
    VSTGUI::DragOperation onDragEnter(const VSTGUI::DragEventData& data) override;
    VSTGUI::DragOperation onDragMove(const VSTGUI::DragEventData& data) override;
    void onDragLeave(const VSTGUI::DragEventData& data) override;
    bool onDrop(const VSTGUI::DragEventData& data) override;

protected:
    ~LoopView() override = default;

private:
    // A press at pointer x that places one handle there (Ctrl or Shift alone with a left or
    // right press); answers not handled when the press would cross the partner handle.
    VSTGUI::CMouseEventResult placeHandle(HandleIndex index, double x);
    void hitTest(const VSTGUI::CPoint& where);
    // Pixel position p moved down to a frame boundary when a frame is wider than a pixel.
    double snap(double p) const;
    void moveLeftEdge(HandleIndex index, double left);
    void moveRightEdge(HandleIndex index, double right) { moveLeftEdge(index, right - kHandleWidth); }
    // Reports the point at pixel x (the handle's marking edge) for the handle's parameter;
    // with `bracketed`, inside its own begin and end edit. Answers whether it reported.
    bool report(HandleIndex index, double x, bool bracketed);
    void hideAll();

    std::array<Handle, kHandleCount> handles_;
    WaveformDisplay* display_;
    bool dragActive_ = false;
    bool placingEdit_ = false;  // a placing press opened an edit that the release closes
};

}  // namespace skinthunder
