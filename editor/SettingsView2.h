#pragma once

#include <functional>
#include <string>

#include "platform/vstgui/CViewContainer.h"
#include "platform/vstgui/IControlListener.h"

namespace VSTGUI {
class COptionMenu;
class CTextLabel;
}  // namespace VSTGUI

// The settings panel of the editor: a view as large as the window that lies over everything
// else, hidden until the settings button shows it. A title bar with a help and a close button,
// and five tabbed pages: GLOBAL (default preset, all strips to trigger or gate, import and
// naming options, factory reset), GRAPHICS (view size, waveform style, knob speed, colour
// reset), SOUNDS (sample preview volume and output, auto-play, pad velocity), MIDI (the note
// grid and the octave numbering) and ABOUT (manual, version). Its controls edit global
// parameters through the editor (registered like every parameter control) or call the editor's
// functions; the view-size menu zooms the window.
namespace skinthunder {

class ControlsToEditor;
class MidiAssignator2;
class PushButton;
class TabView;
struct WindowActions;

class SettingsView2 : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    // The editor's zoom factor and its `setZoom`.
    struct Zoom {
        std::function<double()> factor;
        std::function<void(double)> set;
    };

    // The tag of the view-size menu (no parameter has this id).
    static constexpr int32_t kViewSizeMenuTag = 189;
    static constexpr int32_t kTabBarHeight = 32;

    SettingsView2(const VSTGUI::CRect& size, ControlsToEditor& editor, const WindowActions& actions, Zoom zoom);

    TabView* getTabView() const { return tabView_; }
    PushButton* getCloseButton() const { return closeButton_; }
    VSTGUI::CTextLabel* getViewSizeLabel() const { return viewSizeLabel_; }
    MidiAssignator2* getNoteGrid() const { return noteGrid_; }

    // The view-size label shows the zoom factor in whole percent (1.25: "125%").
    void refreshSettingsView();
    static std::string zoomText(double zoom);

    // IControlListener: the view-size menu's choice zooms the window ("75%" .. "200%").
    void valueChanged(VSTGUI::CControl* control) override;

protected:
    ~SettingsView2() override = default;

private:
    void buildGlobalPage(VSTGUI::CViewContainer& page, const WindowActions& actions);
    void buildGraphicsPage(VSTGUI::CViewContainer& page, const WindowActions& actions);
    void buildSoundsPage(VSTGUI::CViewContainer& page);
    void buildMidiPage(VSTGUI::CViewContainer& page);
    void buildAboutPage(VSTGUI::CViewContainer& page, const WindowActions& actions);
    double readParam(int32_t id) const;

    ControlsToEditor& editor_;
    Zoom zoom_;
    TabView* tabView_ = nullptr;
    PushButton* closeButton_ = nullptr;
    VSTGUI::CTextLabel* viewSizeLabel_ = nullptr;
    MidiAssignator2* noteGrid_ = nullptr;
};

}  // namespace skinthunder
