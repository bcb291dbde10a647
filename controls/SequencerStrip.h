#pragma once

// One strip's step pattern as a row of cells the user paints on and off with the mouse, and
// the mark of the step that plays. Every change of a cell sends the whole pattern to the
// processor as "updatenotes" (a `StepPattern`); without an editor link the strip edits its
// cells and sends nothing.
//
// Mouse (cell c = trunc((x - trunc(L)) / (W / step count)), clamped to the strip):
//  - left press toggles the cell under the pointer; a left drag switches on every cell the
//    pointer enters; moving more than 16 pixels within the pressed cell after switching it
//    off switches it on again;
//  - right press switches the cell off; a right drag switches off every cell it enters.
//
// The play mark: the controller passes the host's song position on each timer tick while the
// transport plays (`setSongPosition`), and `clearPlayStep` when it stops. The mark stays on
// its step until one of them moves it; drawing never changes it.

#include <array>
#include <cstdint>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CView.h"

namespace skinthunder {

class ControlsToEditor;

class SequencerStrip : public VSTGUI::CView {
public:
    static constexpr int32_t kMaxSteps = 128;

    // `editor` may be null. The step count is kept within 1..128.
    SequencerStrip(const VSTGUI::CRect& size, ControlsToEditor* editor, int32_t strip, int32_t stepCount = 16);

    int32_t getStrip() const { return strip_; }
    int32_t getStepCount() const { return stepCount_; }
    bool isStepOn(int32_t step) const;
    // Sets a step without sending (the editor restoring a pattern); redraws its cell.
    void setStep(int32_t step, bool on);

    // The step the mark is on, or -1.
    int32_t getPlayStep() const { return playStep_; }
    void setPlayStep(int32_t step);
    void clearPlayStep() { setPlayStep(-1); }
    // The pattern spans 4 beats: at song position p (beats) step floor(p x count / 4) plays,
    // wrapped into the pattern.
    void setSongPosition(double beats);
    static int32_t stepAtSongPosition(double beats, int32_t stepCount);

    void setOnColor(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getOnColor() const { return onColour_; }

    // The cell under x (parent coordinates), clamped to 0..count - 1.
    int32_t cellAt(VSTGUI::CCoord x) const;
    // A cell's rounded box (parent coordinates).
    VSTGUI::CRect cellRect(int32_t step) const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CView* newCopy() const override { return new SequencerStrip(*this); }

protected:
    ~SequencerStrip() override = default;

private:
    void switchStep(int32_t step, bool on);
    void send() const;
    void invalidStep(int32_t step);

    ControlsToEditor* editor_;
    int32_t strip_;
    int32_t playStep_ = -1;
    int32_t stepCount_;
    std::array<uint8_t, kMaxSteps> steps_{};
    int32_t lastCell_ = -1;
    int32_t pressedCell_ = -1;
    VSTGUI::CPoint pressPoint_;
    VSTGUI::CColor onColour_{28, 172, 245, 255};
};

}  // namespace skinthunder
