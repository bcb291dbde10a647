#pragma once

#include <cstdint>

namespace VSTGUI {
class COptionMenu;
class CTextEdit;
class CViewContainer;
}  // namespace VSTGUI

// The views of the editor's window that the editor itself keeps, apart from those of the
// window's parts (MasterPage, StripPage, MixerStrips, SampleRows): the main container, the
// value tooltip, the settings view, and the menus, overlays and modal
// edits the editor makes when first needed. The window's view tree owns them; these are plain
// pointers into it, valid from `open` to `close`.
namespace skinthunder {

class ColorEdit;
class ControlValueDisplay;
class MessageView;
class MidiAssignator2;
class SettingsView2;
class WaitView;

// A view the editor shows as the frame's modal view, and the session that shows it.
template <class T>
struct ModalView {
    T* view = nullptr;
    uint32_t session = 0;  // 0 while none is shown
};

struct EditorViews {
    VSTGUI::CViewContainer* mainContainer = nullptr;
    ControlValueDisplay* valueTooltip = nullptr;
    SettingsView2* settingsView = nullptr;

    // The settings view's note grid.
    MidiAssignator2* noteGrid = nullptr;

    // Made when first needed: the menus, the overlays, and the modal renames and colour
    // editors while they are shown.
    VSTGUI::COptionMenu* stripMenu = nullptr;
    VSTGUI::COptionMenu* globalMenu = nullptr;
    VSTGUI::COptionMenu* waveformMenu = nullptr;
    MessageView* messageView = nullptr;
    WaitView* waitView = nullptr;
    ModalView<VSTGUI::CTextEdit> stripRename;  // its tag is the strip
    ModalView<ColorEdit> stripColorEdit;
    ModalView<ColorEdit> leftColorEdit;
};

}  // namespace skinthunder
