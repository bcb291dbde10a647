#pragma once

// The selected strip's sample as a waveform overview on the strip page.
//
// The display never computes peaks. It writes the strip, its width in columns, the zoom
// (frames per pixel) and the first visible frame into the editor's `SampleDisplayBlock`,
// stores zoom and position in the strip's two hidden parameters ("samplezoom", "samplepos"),
// and sends the block to the processor ("processpeak" on a strip change, "processpeak2" on a
// zoom or scroll). The processor answers before the send returns by overwriting the block,
// so the display reads zoom, full-view zoom and frame count back from it at once. When the
// answer comes later (or there is no plug-in), the display goes on with what the block held.
//
// Three views follow it: the `ScrollBar` under it, the `StatusBar` under that, and the
// `LoopView` over it. Each links itself in its constructor; the display does not own them.
// They live in the same container as the display and leave the view tree together with it.
//
// Horizontal zoom with the wheel around the pointer; vertical zoom (amplitude x 1..16384)
// with Ctrl and the wheel. Main thread only.

#include <cstdint>

#include "controls/ControlsToEditor.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"
#include "platform/vstgui/IDropTarget.h"

namespace skinthunder {

class LoopView;
class ScrollBar;
class StatusBar;

class WaveformDisplay : public VSTGUI::CView, public VSTGUI::IDropTarget {
public:
    // The entries of the settings view's waveform menu (parameter "wav display").
    enum DisplayMode : int32_t { kPlain = 0, kWavo = 1, kBsp = 2, kRg3 = 3 };
    static constexpr double kMaxVerticalZoom = 16384;

    WaveformDisplay(const VSTGUI::CRect& size, ControlsToEditor& editor);
    WaveformDisplay(const WaveformDisplay& other);

    // Shows strip 0..15: asks the processor for its peaks at the zoom and position kept in
    // the strip's hidden parameters, takes them back and refreshes the linked views.
    void showStrip(int32_t strip);
    // Scrolls so that pixel x of the whole-sample overview is the left edge (the scroll
    // bar's thumb position), then commits the view.
    void scrollTo(VSTGUI::CCoord x);
    // Writes the view into the block, stores the hidden parameters (each in its own edit),
    // sends "processpeak2" and reads the answer back.
    void commitView();

    void setWaveColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getWaveColor() const { return waveColor_; }
    // 0 "PLAIN", 1 "WAVO", 2 "BSP", 3 "RG3"; any other value draws only the grid.
    void setDisplayMode(int32_t mode);
    int32_t getDisplayMode() const { return displayMode_; }

    int32_t getStrip() const { return strip_; }
    int32_t getFrameCount() const { return frameCount_; }
    double getFullViewZoom() const { return fullViewZoom_; }
    double getZoom() const { return zoom_; }
    int32_t getStartFrame() const { return startFrame_; }
    double getVerticalZoom() const { return verticalZoom_; }

    ControlsToEditor& editor() const { return *editor_; }
    SampleDisplayBlock& block() const { return editor_->sampleDisplayBlock(); }

    // Links, set by the linked views' constructors (null until then).
    void setScrollBar(ScrollBar* bar) { scrollBar_ = bar; }
    void setStatusBar(StatusBar* bar) { statusBar_ = bar; }
    void setLoopView(LoopView* view) { loopView_ = view; }
    ScrollBar* getScrollBar() const { return scrollBar_; }
    StatusBar* getStatusBar() const { return statusBar_; }
    LoopView* getLoopView() const { return loopView_; }

    // CView
    void draw(VSTGUI::CDrawContext* context) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setDirty(bool state = true) override { CView::setDirty(state); }
    CView* newCopy() const override { return new WaveformDisplay(*this); }

    // IDropTarget: files dropped here are taken and change nothing.
    VSTGUI::DragOperation onDragEnter(const VSTGUI::DragEventData& data) override;
    VSTGUI::DragOperation onDragMove(const VSTGUI::DragEventData& data) override;
    void onDragLeave(const VSTGUI::DragEventData& data) override;
    bool onDrop(const VSTGUI::DragEventData& data) override;

protected:
    ~WaveformDisplay() override = default;

private:
    int32_t columnCount() const;
    // After a zoom or a strip change: the handles, the scroll bar's thumb and the status bar.
    void refreshFollowers();
    void drawPeaks(VSTGUI::CDrawContext* context, const SampleDisplayBlock& block) const;

    int32_t displayMode_ = kRg3;
    int32_t frameCount_ = 0;
    double fullViewZoom_ = 1;
    double zoom_ = 1;
    int32_t startFrame_ = 0;
    double verticalZoom_ = 1;
    ScrollBar* scrollBar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    LoopView* loopView_ = nullptr;
    ControlsToEditor* editor_;
    int32_t strip_ = 0;
    VSTGUI::CColor waveColor_{0, 96, 0, 255};
};

}  // namespace skinthunder
