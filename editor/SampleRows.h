#pragma once

#include <array>
#include <cstdint>

#include "editor/PerStrip.h"
#include "engine/DisplayRecords.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

namespace VSTGUI {
class CTextLabel;
class CViewContainer;
}  // namespace VSTGUI

// The sample rows page of the editor's window, which takes the mixer's place when shown: one row
// per strip (colour mark, mute and solo marks, name, a small knob, random button) with the
// strip's step sequencer beside it, in a vertically scrolling area, and the highlight of the
// selected strip's row. Built hidden.
//
// The switch between the mixer and the sample rows: two stacked segments, "MIX" and "SEQ",
// right of the mixer's top (in the window's margin beside strip 16, where nothing else lies),
// the shown page's segment lit. One click on the other segment shows its page. Only the shown
// page (for the mixer: its strips and the labels of its rows) is in the window: the hidden one
// gets no mouse, wheel, key or drop and paints nothing.
namespace skinthunder {

class PageSwitch;
class SequencerStrip;
struct StepPattern;
struct WindowBuild;

class SampleRows {
public:
    struct Views {
        VSTGUI::CViewContainer* sampleRowsPage = nullptr;
        PageSwitch* lowerPageSwitch = nullptr;
        VSTGUI::CViewContainer* rowsContainer = nullptr;
        PerStrip<VSTGUI::CTextLabel> rowColourMarks{};
        PerStrip<VSTGUI::CTextLabel> rowNames{};
        PerStrip<SequencerStrip> sequencers{};
        VSTGUI::CTextLabel* rowHighlight = nullptr;
    };

    // Adds the page (the mixer's rectangle, hidden) and the switch (tag kLowerPageAction, the
    // build's listener) to the main container.
    void build(WindowBuild& build);
    void release() {
        views_ = Views{};
    }
    const Views& views() const {
        return views_;
    }

    // Shows the page, or hides it, and lights the switch's segment of the page shown (the
    // editor shows or hides the mixer to match).
    void setShown(bool shown);
    bool shown() const;
    // The strip whose sample row (its marks, name and step sequencer) lies under a frame point
    // in the visible part of the shown page, or -1.
    int32_t rowAt(const VSTGUI::CPoint& where) const;

    // The sequencers: step count (16 without one), play step (-1 without one), steps.
    int32_t stepCount(int32_t strip) const;
    int32_t playStep(int32_t strip) const;
    void setPlayStep(int32_t strip, int32_t step);
    void setSteps(const StepPattern& pattern);

    // Every row's name and colour from the display record and the strips' colours, and the
    // highlight on the selected strip's row.
    void showRecord(const DisplayRecord& record, const std::array<VSTGUI::CColor, kStripCount>& colours,
                    int32_t selected);

private:
    void buildPage(WindowBuild& build);
    void buildSwitch(WindowBuild& build);

    Views views_;
};

inline constexpr double kSampleRowHeight = 20;
// The switch, in the window's base coordinates.
inline constexpr double kLowerPageSwitchLeft = 898;
inline constexpr double kLowerPageSwitchTop = 222;
inline constexpr double kLowerPageSwitchRight = 930;
inline constexpr double kLowerPageSwitchBottom = 294;
inline constexpr double kSampleRowsWidth = 780;

}  // namespace skinthunder
