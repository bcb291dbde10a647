#pragma once

#include <array>
#include <cstdint>

#include "engine/EngineLimits.h"
#include "platform/vstgui/CBaseObject.h"

namespace VSTGUI {
class CCheckBox;
class COptionMenu;
class CTextEdit;
class CTextLabel;
class CView;
class CViewContainer;
}  // namespace VSTGUI

// The views of the editor's window that the editor keeps to update later (the window's view
// tree owns them; these are plain pointers into it, valid from `open` to `close`), and the
// 16 random-flag check boxes, which belong to no container and so are owned here.
namespace skinthunder {

class ArrowButton;
class Button;
class ColorEdit;
class ControlValueDisplay;
class FolderButton;
class FxView;
class Knob;
class Knob2;
class LoopView;
class MessageView;
class MidiAssignator2;
class MuteButton;
class Oscilloscope;
class PadButton;
class PageSwitch;
class PlayHead;
class PresetDisplay;
class ScrollBar;
class SequencerStrip;
class SettingsView2;
class SimpleDisplay;
class StatusBar;
class TabView;
class TreeView;
class UnitContainer;
class VScrollBar;
class Vumeter;
class WaitView;
class WaveformDisplay;

template <class T>
using PerStrip = std::array<T*, kStripCount>;

// A view the editor shows as the frame's modal view, and the session that shows it.
template <class T>
struct ModalView {
    T* view = nullptr;
    uint32_t session = 0;  // 0 while none is shown
};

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

struct EditorViews {
    VSTGUI::CViewContainer* mainContainer = nullptr;
    ControlValueDisplay* valueTooltip = nullptr;
    SettingsView2* settingsView = nullptr;

    // MASTER page and the left panel.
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
    VScrollBar* browserScrollBar = nullptr;
    TreeView* sampleBrowser = nullptr;

    // The strip panel.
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

    // The mixer, and the labels of its rows at its left.
    VSTGUI::CViewContainer* mixer = nullptr;
    std::array<VSTGUI::CTextLabel*, 4> mixerRowLabels{};
    PerStrip<VSTGUI::CViewContainer> stripContainers{};
    PerStrip<VSTGUI::CTextLabel> stripNames{};
    PerStrip<Knob> volumeKnobs{};
    PerStrip<Knob> tuneKnobs{};
    PerStrip<Knob> panKnobs{};
    PerStrip<Button> rndButtons{};
    PerStrip<Button> randomToggles{};
    std::array<VSTGUI::SharedPointer<VSTGUI::CCheckBox>, kStripCount> randomFlags{};
    PerStrip<Oscilloscope> stripScopes{};
    PerStrip<PadButton> pads{};
    PerStrip<FolderButton> loadButtons{};
    PerStrip<MuteButton> muteButtons{};
    PerStrip<MuteButton> soloButtons{};

    // The sample rows page, and the switch between it and the mixer.
    VSTGUI::CViewContainer* sampleRowsPage = nullptr;
    PageSwitch* lowerPageSwitch = nullptr;
    VSTGUI::CViewContainer* rowsContainer = nullptr;
    PerStrip<VSTGUI::CTextLabel> rowColourMarks{};
    PerStrip<VSTGUI::CTextLabel> rowNames{};
    PerStrip<SequencerStrip> sequencers{};
    VSTGUI::CTextLabel* rowHighlight = nullptr;

    // The settings view's note grid.
    MidiAssignator2* noteGrid = nullptr;

    // Made when first needed: the menus (the preset menu at every open), the overlays, and
    // the modal renames and colour editors while they are shown.
    VSTGUI::COptionMenu* presetMenu = nullptr;
    VSTGUI::COptionMenu* stripMenu = nullptr;
    VSTGUI::COptionMenu* globalMenu = nullptr;
    VSTGUI::COptionMenu* waveformMenu = nullptr;
    MessageView* messageView = nullptr;
    WaitView* waitView = nullptr;
    ModalView<VSTGUI::CTextEdit> stripRename;  // its tag is the strip
    ModalView<VSTGUI::CTextEdit> presetRename;
    ModalView<ColorEdit> stripColorEdit;
    ModalView<ColorEdit> leftColorEdit;
};

}  // namespace skinthunder
