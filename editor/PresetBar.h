#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorViews.h"

namespace VSTGUI {
class CBaseObject;
class CControl;
class CFrame;
class CNewFileSelector;
class COptionMenu;
class CTextEdit;
class IControlListener;
class ITextEditListener;
class VSTGUIEditorInterface;
}  // namespace VSTGUI

// The preset bar's behaviour: the preset files (saved through a temporary file, loaded only
// when whole), the preset menu with its check mark, the preset arrows with wrap-around, the
// Load and Save As selectors, the rename of the preset, the user's start-up preset and the
// reset to factory settings. It keeps the preset list (scanned once, when made), the current
// preset's index (which the processor reports at every open and is told at every close) and
// the copy of the processor's state a save asks for. The preset bar's views are the master
// page's; the menu, the rename's text field and the selectors are made here and kept from the
// window's open to its `release`.
namespace skinthunder {

class EditorToPlugin;
class MasterPage;

class PresetBar {
public:
    // What the bar reaches: the plug-in, the window (its frame while open), the master page's
    // preset views, the editor as the listener of the menu, the rename and the selectors, and
    // the editor's message overlay and colour reset.
    struct Links {
        EditorToPlugin& plugin;
        const VSTGUI::VSTGUIEditorInterface& window;
        const MasterPage& master;
        VSTGUI::IControlListener* menuListener;
        VSTGUI::ITextEditListener* renameListener;
        VSTGUI::CBaseObject* selectorDelegate;
        std::function<void(const std::string&)> showMessage;
        std::function<void()> resetColours;
    };

    explicit PresetBar(Links links);
    ~PresetBar();
    PresetBar(const PresetBar&) = delete;
    PresetBar& operator=(const PresetBar&) = delete;

    //--- The window
    // The preset menu (at (380, 68), empty size) added to the frame, from the preset tree as it
    // is now; the preset list stays as it was when the bar was made.
    void buildMenu();
    // Drops the selectors and forgets the menu and the rename (the window's view tree owns them).
    void release();
    // Asks the processor for the current preset's index ("getcurrentpresetindex").
    bool requestCurrentIndex();
    // Tells the processor the current preset's index ("savecurrentpresetindex").
    void saveCurrentIndex();

    //--- Preset files
    // Saves the engine's present state as a preset file (".vstpreset" appended unless the
    // path ends with it), through a temporary file, so an existing preset is never lost; a
    // failure is shown. True when saved.
    bool savePresetFile(const std::string& path);
    // Loads a preset file into the engine. The whole file is checked first: a file that is
    // damaged, of another plug-in or no regular file changes nothing. True when loaded.
    bool loadPresetFile(const std::string& path);
    // The user's start-up preset in Presets/Default (folders made as needed).
    void saveAsDefaultPreset();
    // Deletes the user's start-up preset and gives every strip and the left panel the
    // default colour.
    void resetToFactorySettings();

    //--- The bar's buttons and the menu
    void previousPreset();
    void nextPreset();
    void showPresetMenu();
    // The "Load Preset" button: a selector for one preset file, whose choice is loaded.
    void choosePresetFile();
    void savePresetAs();
    // A modal text field over the preset name; the name typed is sent when it loses the focus.
    void renamePreset();
    // The preset bar's controls: the menu arrow (opens the menu) and the menu's choice. False
    // for any other control.
    bool valueChanged(VSTGUI::CControl* control);
    // A file selector's end: true when it was one of the bar's, whose single chosen path
    // (`path`, empty when cancelled or several) is then loaded or saved.
    bool fileSelected(VSTGUI::CNewFileSelector* selector, bool single, const std::string& path);
    // The rename's text field lost the focus: the name is committed, unless the window is
    // closing. False for another text field.
    bool renameLostFocus(VSTGUI::CTextEdit* edit, bool windowOpen);

    //--- What the plug-in reports
    // The display record's preset name, shown.
    void showPresetName(const std::string& name);
    void setCurrentPresetIndex(int32_t index) {
        currentIndex_ = index;
    }
    void setComponentStateCopy(const uint8_t* data, size_t size);

    //--- For tests
    const std::vector<std::string>& presetFiles() const {
        return presetFiles_;
    }
    int32_t currentPresetIndex() const {
        return currentIndex_;
    }
    VSTGUI::COptionMenu* menu() const {
        return menu_;
    }

private:
    VSTGUI::CFrame* frame() const;
    bool freshComponentState();
    void loadPresetAt(int32_t index);
    void onPresetMenuItem();

    Links links_;
    std::vector<std::string> presetFiles_;
    int32_t currentIndex_ = 0;
    std::vector<uint8_t> componentState_;

    VSTGUI::COptionMenu* menu_ = nullptr;
    ModalView<VSTGUI::CTextEdit> rename_;
    VSTGUI::CNewFileSelector* saveSelector_ = nullptr;
    VSTGUI::CNewFileSelector* loadSelector_ = nullptr;
};

}  // namespace skinthunder
