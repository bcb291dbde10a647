#pragma once

// The sample rows page of the editor's window, which takes the mixer's place when shown: one row
// per strip (colour mark, mute and solo marks, name, a small knob, random button) with the
// strip's step sequencer beside it, in a vertically scrolling area, and the highlight of the
// selected strip's row. Built hidden.
namespace skinthunder {

struct WindowBuild;

// Adds the page (the mixer's rectangle) to the main container.
void buildSampleStrips(WindowBuild& build);

inline constexpr double kSampleRowHeight = 20;
inline constexpr double kSampleRowsWidth = 780;

}  // namespace skinthunder
