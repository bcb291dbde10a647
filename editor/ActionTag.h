#pragma once

#include <cstdint>

// Control tags of 16384 and more name no parameter but an action of the editor: as a rule an
// action base plus a strip index 0..15, otherwise a single action.
namespace skinthunder {

enum ActionTag : int32_t {
    kLoadSampleAction = 16384,      // + s: choose a sample file for strip s
    kPadAction = 16400,             // + s: play (pressed) or stop (released) strip s
    kRandomSampleAction = 16416,    // + s: a random sample from strip s's folder
    kPreviousSampleAction = 16432,  // + s: the previous sample of strip s's folder
    kNextSampleAction = 16448,      // + s: the next sample of strip s's folder
    kSelectStripAction = 16464,     // + s: select strip s
    kShowInExplorerAction = 16480,  // the waveform's pop-up menu: show the sample in the file manager
    kRandomFolderAction = 16496,    // + s: choose the random folder of strip s
    kLowerPageAction = 16512,       // the switch between the mixer (0) and the sample rows (1)
    kPresetMenuAction = 65546,      // the preset menu: load the picked preset
    kPresetMenuArrowAction = 65547  // the preset bar's arrow: open the preset menu
};

inline constexpr int32_t kFirstActionTag = 16384;

// The strip of a per-strip action tag of the block starting at `base`, or -1 outside the block.
constexpr int32_t actionStrip(int32_t tag, int32_t base) {
    return tag >= base && tag < base + 16 ? tag - base : -1;
}

}  // namespace skinthunder
