#pragma once

#include <cstdint>

// The strip panel of the editor's window: its tab view with the SAMPLE EDIT page (waveform,
// loop handles, scroll and status bars, play head, sample name and the six strip-setting
// menus), the STRIP FX page (one effect view per strip, all hidden until a strip is selected)
// and the STRIP INFO page (the selected strip's name, sample, random folder, output and notes).
namespace skinthunder {

class UnitContainer;
struct WindowBuild;

// The panel at (464, 12, 896, 217) of the main container, with its first tab shown.
UnitContainer* buildStripPanel(WindowBuild& build);

// A strip-setting menu of the SAMPLE EDIT page: its parameter block and its entries.
struct StripSettingMenuSpec {
    double left, top, right, bottom;
    int32_t parameterBase;  // the menu's tag is base + selected strip
    const char* entries[4];
    int32_t entryCount;
    bool shownAtBuild;
};

// The six menus in the order they are built (resample mode, play mode, strip mode, loop,
// stretch mode, bar length).
extern const StripSettingMenuSpec kStripSettingMenus[6];

}  // namespace skinthunder
