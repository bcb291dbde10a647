#pragma once

#include <cstdint>

#include "platform/vstgui/CPoint.h"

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

struct EditorViews;
struct WindowBuild;

// Adds the page (the mixer's rectangle) to the main container.
void buildSampleStrips(WindowBuild& build);
// Adds the switch (tag kLowerPageAction, the editor as listener) to the main container.
void buildLowerPageSwitch(WindowBuild& build);

// Shows the sample rows in the mixer's place, or the mixer again, and lights the switch's
// segment of the shown page.
void showSampleRows(EditorViews& views, bool shown);
bool sampleRowsShown(const EditorViews& views);
// The strip whose sample row (its marks, name and step sequencer) lies under a frame point in
// the visible part of the shown rows page, or -1.
int32_t sampleRowAt(const EditorViews& views, const VSTGUI::CPoint& where);

inline constexpr double kSampleRowHeight = 20;
// The switch, in the window's base coordinates.
inline constexpr double kLowerPageSwitchLeft = 898;
inline constexpr double kLowerPageSwitchTop = 222;
inline constexpr double kLowerPageSwitchRight = 930;
inline constexpr double kLowerPageSwitchBottom = 294;
inline constexpr double kSampleRowsWidth = 780;

}  // namespace skinthunder
