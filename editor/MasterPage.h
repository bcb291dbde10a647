#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

namespace VSTGUI {
class CViewContainer;
}

// The left panel of the editor's window: its tab view with the MASTER page (preset bar, master
// knobs, level meters, random kit box, master scope and the product title) and the SAMPLES
// page (the sample browser, which `WindowBuild::buildSampleBrowser` fills). It keeps its views
// from `build` to `release` and shows in them the master meters and scope, the left panel's
// colour and the page its tab parameter chooses.
namespace skinthunder {

class ArrowButton;
class Knob2;
class Oscilloscope;
class PresetDisplay;
class TabView;
class UnitContainer;
class Vumeter;
struct WindowBuild;

class MasterPage {
public:
    struct Views {
        TabView* leftTabView = nullptr;
        UnitContainer* presetBar = nullptr;
        ArrowButton* presetMenuArrow = nullptr;
        PresetDisplay* presetDisplay = nullptr;
        Knob2* masterVolume = nullptr;
        Knob2* masterTune = nullptr;
        Knob2* velocitySensitivity = nullptr;
        Vumeter* leftMeter = nullptr;
        Vumeter* rightMeter = nullptr;
        Oscilloscope* masterScope = nullptr;
        VSTGUI::CViewContainer* samplesPage = nullptr;
    };

    // Adds the panel at (32, 12, 464, 217) to the main container, with the tab of parameter
    // "leftTab" shown.
    void build(WindowBuild& build);
    void release() {
        views_ = Views{};
    }
    const Views& views() const {
        return views_;
    }

    // The page the tab parameter's value `value` shows: round((tabs - 1) x value); -1 without
    // the panel.
    int32_t shownTab(double value) const;
    // The tab view follows its parameter (a restored state, a host); false for another id.
    bool followParameter(int32_t id, float value);
    // Whether a frame point lies in the panel's tab view while it is shown.
    bool hits(const VSTGUI::CPoint& where) const;
    bool hitsPresetName(const VSTGUI::CPoint& where) const;
    // The master page's knobs.
    void collectKnobs(std::vector<Knob2*>& knobs) const;

    bool hasMeters() const {
        return views_.leftMeter && views_.rightMeter;
    }
    void showMeterPeak(int32_t channel, float peak);
    void addScopeData(const int8_t* samples, int32_t count);
    // The meters, scope, knobs, buttons and preset bar in the left panel's colour.
    void setColour(const VSTGUI::CColor& colour);

private:
    Views views_;
};

}  // namespace skinthunder
