#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/PerStrip.h"
#include "engine/DisplayRecords.h"
#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

namespace VSTGUI {
class CCheckBox;
class CControl;
class CTextLabel;
class CViewContainer;
}  // namespace VSTGUI

// The mixer of the editor's window: the four row labels at its left and one strip container
// per strip (name button, volume, tune and pan knobs, RND button, random toggle, scope, output
// menu, pad, load button, previous and next sample arrows, MUTE and SOLO), laid out as
// editor/MixerLayout.h gives it. It keeps its views from `build` to `release` and shows in
// them what the editor hands it: pads, scopes, colours, names, random flags and the strip
// that is selected or under a drag.
namespace skinthunder {

class Button;
class Knob;
class MuteButton;
class Oscilloscope;
class PadButton;
class FolderButton;
struct WindowBuild;

class MixerStrips {
public:
    struct Views {
        VSTGUI::CViewContainer* mixer = nullptr;
        std::array<VSTGUI::CTextLabel*, 4> rowLabels{};
        PerStrip<VSTGUI::CViewContainer> stripContainers{};
        PerStrip<VSTGUI::CTextLabel> stripNames{};
        PerStrip<Knob> volumeKnobs{};
        PerStrip<Knob> tuneKnobs{};
        PerStrip<Knob> panKnobs{};
        PerStrip<Button> rndButtons{};
        PerStrip<Button> randomToggles{};
        // Hold the strips' random flags; in no container, so owned here.
        std::array<VSTGUI::SharedPointer<VSTGUI::CCheckBox>, kStripCount> randomFlags{};
        PerStrip<Oscilloscope> stripScopes{};
        PerStrip<PadButton> pads{};
        PerStrip<FolderButton> loadButtons{};
        PerStrip<MuteButton> muteButtons{};
        PerStrip<MuteButton> soloButtons{};
    };

    // Adds the row labels and the mixer (32, 220, 896, 596) to the main container.
    void build(WindowBuild& build);
    MixerStrips();
    ~MixerStrips();
    MixerStrips(const MixerStrips&) = delete;
    MixerStrips& operator=(const MixerStrips&) = delete;

    // Forgets the views (the window's view tree owns them) and drops the random flags.
    void release();
    const Views& views() const {
        return views_;
    }

    // The mixer and its row labels shown, or hidden while the sample rows take their place.
    void setShown(bool shown);
    // The strip whose container, or whose SOLO button, holds a frame point; -1 for none or
    // while the mixer is hidden.
    int32_t stripAt(const VSTGUI::CPoint& where) const;
    int32_t soloAt(const VSTGUI::CPoint& where) const;
    // Whether a frame point lies within `depth` below strip s's top (its name).
    bool nearStripTop(int32_t strip, const VSTGUI::CPoint& where, double depth) const;
    // The strip whose random toggle or random flag the control is, or -1.
    int32_t randomSwitchStrip(const VSTGUI::CControl* control) const;
    // The strips' random flags, or nothing before the window is built.
    std::optional<std::array<int32_t, kStripCount>> randomFlagValues() const;
    // Every knob of the strips.
    void collectKnobs(std::vector<Knob*>& knobs) const;

    void setPadValue(int32_t strip, float value);
    void addScopeData(int32_t strip, const int8_t* samples, int32_t count);
    // Strip s's knobs, buttons, pad, flag and scope in its colour; false while the strip has no
    // container.
    bool setStripColour(int32_t strip, const VSTGUI::CColor& colour);
    // The lane of strip `lit` highlighted, the others clear (-1: none).
    void highlightStrip(int32_t lit);
    // Every strip's name and random flag as the display record gives them.
    void showRecord(const DisplayRecord& record);

private:
    Views views_;
};

}  // namespace skinthunder
