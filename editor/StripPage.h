#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/PerStrip.h"
#include "engine/DisplayRecords.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

namespace VSTGUI {
class COptionMenu;
class CTextLabel;
}  // namespace VSTGUI

// The strip panel of the editor's window: its tab view with the SAMPLE EDIT page (waveform,
// loop handles, scroll and status bars, play head, sample name and the six strip-setting
// menus), the STRIP FX page (one effect view per strip, all hidden until a strip is selected)
// and the STRIP INFO page (the selected strip's name, sample, random folder, output and notes).
// It keeps its views from `build` to `release`, follows the selected strip when the display
// record comes (StripPageRefresh.cpp) and shows the waveform, play head and handles.
namespace skinthunder {

class Button;
class FolderButton;
class FxView;
class Knob;
class LoopView;
class PlayHead;
class ScrollBar;
class SimpleDisplay;
class StatusBar;
class TabView;
class WaveformDisplay;
struct WindowBuild;

// The six strip-setting menus of the SAMPLE EDIT page, in the order they are built.
enum StripSettingMenu {
    kResampleMenu,
    kPlayModeMenu,
    kStripModeMenu,
    kLoopMenu,
    kStretchMenu,
    kBarLengthMenu,
    kStripSettingMenuCount
};

class StripPage {
public:
    struct Views {
        TabView* stripTabView = nullptr;
        WaveformDisplay* waveform = nullptr;
        LoopView* loopView = nullptr;
        ScrollBar* scrollBar = nullptr;
        StatusBar* statusBar = nullptr;
        SimpleDisplay* sampleName = nullptr;
        PlayHead* playHead = nullptr;
        std::array<VSTGUI::COptionMenu*, kStripSettingMenuCount> stripSettingMenus{};
        PerStrip<FxView> fxViews{};
        VSTGUI::CTextLabel* stripCaption = nullptr;
        VSTGUI::CTextLabel* stripNameAndMode = nullptr;
        VSTGUI::CTextLabel* sampleFileName = nullptr;
        Button* loadSampleButton = nullptr;
        VSTGUI::CTextLabel* randomFolderName = nullptr;
        FolderButton* randomFolderButton = nullptr;
        VSTGUI::COptionMenu* outputMenu = nullptr;
        VSTGUI::CTextLabel* assignedNotes = nullptr;
    };
    // The plug-in's normalised value of a parameter.
    using ReadParam = std::function<double(int32_t id)>;

    // Adds the panel at (464, 12, 896, 217) to the main container, with its first tab shown.
    void build(WindowBuild& build);
    void release() {
        views_ = Views{};
    }
    const Views& views() const {
        return views_;
    }

    // Shows the effect view of strip n (hiding the others), brought up to date with its
    // parameters.
    void selectStrip(int32_t strip);
    // The tab view follows its parameter; false for another id.
    bool followParameter(int32_t id, float value);
    // Whether a frame point lies on the waveform while the SAMPLE EDIT page shows.
    bool waveformPageAt(const VSTGUI::CPoint& where, const ReadParam& readParam) const;
    // Every knob of the effect views.
    void collectKnobs(std::vector<Knob*>& knobs) const;

    // What the display record shows of the selected strip `strip`: the waveform, its effect
    // view, its tab, and the texts and targets of the STRIP INFO page.
    void showStrip(int32_t strip, const DisplayRecord& record, const std::string& samplePath,
                   const std::string& sampleFolder, const ReadParam& readParam);
    // The strip-setting menus of the selected strip (tags, values, which show) and its colour
    // on the page.
    void showStripSettings(int32_t strip, const VSTGUI::CColor& colour, const ReadParam& readParam);
    // The selected strip's colour on the waveform, scroll and status bars and menus.
    void setStripColour(const VSTGUI::CColor& colour);
    // The "MIDI ASSIGN" text.
    void showAssignedNotes(const std::string& notes);

    void setWaveformDisplayMode(int32_t mode);
    void setOutputMenuValue(float value);
    void redrawWaveform();
    void updateLoopHandles();
    void redrawStatusBar();
    double playHeadPosition() const;
    void setPlayHeadPosition(double position);

private:
    // The strip colour on the waveform, its scroll thumb and status bar, and the strip's
    // setting menus; only the menus are redrawn.
    void tintWithStripColour(const VSTGUI::CColor& colour);
    Views views_;
};

// A strip-setting menu of the SAMPLE EDIT page: its parameter block and its entries.
struct StripSettingMenuLayout {
    double left, top, right, bottom;
    int32_t parameterBase;  // the menu's tag is base + selected strip
    const char* entries[4];
    int32_t entryCount;
    bool shownAtBuild;
};

// The six menus in the order they are built (resample mode, play mode, strip mode, loop,
// stretch mode, bar length).
extern const StripSettingMenuLayout kStripSettingMenus[6];

}  // namespace skinthunder
