#pragma once

#include <cstdint>

#include "editor/SampleThumbnail.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"

namespace skinthunder {

// The picture of a measured thumbnail, 148 x 64: a dark translucent ground with the columns
// drawn from the middle line in `colour`. `waveStyle` is the waveform display's style
// (round(3 x "wav display")): 1 and 2 draw the columns' lows and highs as one line, 0 and 3
// fill a bar up to each column's high and down to its low. A thumbnail missing or not loaded
// gives an empty (fully transparent) picture. The caller owns one reference.
VSTGUI::CBitmap* renderSampleThumbnail(const SampleThumbnail* thumbnail, int32_t waveStyle,
                                       const VSTGUI::CColor& colour);

}  // namespace skinthunder
