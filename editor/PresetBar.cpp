/*
 * Carries out the preset bar's actions as messages to the plug-in. A load either hands the path to
 * a plug-in that reads preset files itself, or sends it the component state taken from a file that
 * has been checked whole. A save first asks the processor for a fresh state, which comes back
 * through setComponentStateCopy. The menu, the rename field and the two selectors are made on
 * demand, kept in members and forgotten by `release`, which the destructor also calls. The arrows
 * and the menu's choices move currentIndex_ within the list scanned at construction.
 */
#include "editor/PresetBar.h"

#include <cerrno>
#include <cstdio>

#include "controls/ArrowButton.h"
#include "controls/PresetDisplay.h"
#include "editor/ActionTag.h"
#include "editor/FileSelectorRef.h"
#include "editor/MasterPage.h"
#include "editor/PresetFileFormat.h"
#include "editor/PresetMenu.h"
#include "editor/PresetTree.h"
#include "editor/RenameEdit.h"
#include "editor/TextCuts.h"
#include "engine/settings/SettingsFolder.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/os/FileStatus.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Left equals right and top equals bottom: an empty rectangle at (380, 68), so the menu takes no
// room and shows only when popped up.
constexpr CRect kPresetMenuPlace(380, 68, 380, 68);
constexpr const char* kCannotSavePreset = "ERROR CAN'T SAVE PRESET";

}  // namespace

// The preset list is scanned here only, so files added later reach the menu but not the arrows'
// list.
PresetBar::PresetBar(Links links)
    : links_(std::move(links)), presetFiles_(presetList(scanPresetTree(presetRootFolder(getSettingsFolder())))) {}

PresetBar::~PresetBar() {
    release();
}

CFrame* PresetBar::frame() const {
    return links_.window.getFrame();
}

void PresetBar::release() {
    // Both selectors are dropped before the menu and the rename are forgotten, so no selector
    // outlives the window it was opened on.
    dropSelector(saveSelector_);
    dropSelector(loadSelector_);
    menu_ = nullptr;
    rename_ = {};
}

bool PresetBar::requestCurrentIndex() {
    return links_.plugin.sendIntMessage(command::kGetCurrentPresetIndex, 1);
}

void PresetBar::saveCurrentIndex() {
    links_.plugin.sendIntMessage(command::kSaveCurrentPresetIndex, currentIndex_);
}

//--- The preset file -----------------------------------------------------------------------

void PresetBar::setComponentStateCopy(const uint8_t* data, size_t size) {
    // A null pointer or zero size clears the copy, which freshComponentState then reads as no
    // reply.
    if (data && size > 0)
        componentState_.assign(data, data + size);
    else
        componentState_.clear();
}

// Asks the processor for its state now; its reply lands in the component-state copy before
// the request returns. False when none came.
bool PresetBar::freshComponentState() {
    // Cleared first, so a copy from an earlier request is never taken as the reply to this one.
    componentState_.clear();
    links_.plugin.sendIntMessage(command::kGetChunk, 1);
    return !componentState_.empty();
}

bool PresetBar::savePresetFile(const std::string& path) {
    // An empty path fails without a message; every later failure, of the state request or of the
    // write, shows kCannotSavePreset.
    if (path.empty())
        return false;
    if (!freshComponentState() || skinthunder::savePresetFile(path, kSkinthunderPresetClassId, componentState_.data(),
                                                              componentState_.size()) != 0) {
        links_.showMessage(kCannotSavePreset);
        return false;
    }
    return true;
}

void PresetBar::saveAsDefaultPreset() {
    // The state is requested fresh here as well, so the start-up preset holds the engine's state
    // at the moment of the click.
    if (!freshComponentState() || saveDefaultPreset(getSettingsFolder(), kSkinthunderPresetClassId,
                                                    componentState_.data(), componentState_.size()) != 0)
        links_.showMessage(kCannotSavePreset);
}

bool PresetBar::loadPresetFile(const std::string& path) {
    EditorToPlugin& plugin = links_.plugin;
    // In this branch the path goes out unchecked and with no terminator, as path.data() with its
    // length; the file is read on the plug-in's side.
    if (plugin.readsPresetFiles()) {
        // The plug-in reads the file and restores its state; the preset's name comes from the path.
        if (!plugin.sendBinaryMessage(command::kLoadPresetFile, path.data(), static_cast<uint32_t>(path.size())))
            return false;
        // Sent only after the load message was accepted, and its result is not checked, so the
        // load counts as done either way.
        plugin.sendBinaryMessage(command::kSetPresetNameFromPath, path.data(), static_cast<uint32_t>(path.size()));
        if (PresetDisplay* display = links_.master.views().presetDisplay)
            display->setPresetPath(path);
        return true;
    }
    if (path.empty())
        return false;
    // Checked whole before anything reaches the engine: a damaged file changes nothing.
    std::vector<uint8_t> state;
    // Any PresetFileError, including a preset of another plug-in, returns false before any message
    // is sent.
    if (readPresetFile(path, kSkinthunderPresetClassId, state) != PresetFileError::none)
        return false;
    if (!plugin.sendBinaryMessage(command::kLoadPreset, state.data(), static_cast<uint32_t>(state.size())))
        return false;
    // Unlike the branch above, the name message here carries the path as terminated text.
    const std::vector<uint8_t> text = encodeTerminatedText(path);
    plugin.sendBinaryMessage(command::kSetPresetNameFromPath, text.data(), static_cast<uint32_t>(text.size()));
    if (PresetDisplay* display = links_.master.views().presetDisplay) {
        display->setPresetPath(path);
        display->invalid();
    }
    return true;
}

void PresetBar::showPresetName(const std::string& name) {
    if (PresetDisplay* display = links_.master.views().presetDisplay) {
        display->setPresetName(name);
        display->invalid();
    }
}

//--- The preset menu and the arrows --------------------------------------------------------

// Made at every open from the preset tree as it is then.
void PresetBar::buildMenu() {
    CFrame* current = frame();
    if (!current)
        return;
    // A new menu each time it is built, added to the frame that owns it; menu_ only points to it.
    auto* menu = new COptionMenu(kPresetMenuPlace, links_.menuListener, kPresetMenuAction, nullptr, nullptr,
                                 kPresetMenuStyle);
    current->addView(menu);
    menu_ = menu;
    // Filled from a fresh scan, so the menu can list files that presetFiles_ lacks.
    fillPresetMenu(*menu, scanPresetTree(presetRootFolder(getSettingsFolder())));
}

void PresetBar::showPresetMenu() {
    if (menu_)
        menu_->popup();
}

bool PresetBar::valueChanged(CControl* control) {
    const int32_t tag = control->getTag();
    if (tag == kPresetMenuArrowAction) {
        // Only a press (non-zero value) opens the menu; the release is still reported as handled.
        if (control->getValue() != 0.f)
            showPresetMenu();
        return true;
    }
    if (tag == kPresetMenuAction) {
        onPresetMenuItem();
        return true;
    }
    return false;
}

void PresetBar::onPresetMenuItem() {
    if (ArrowButton* arrow = links_.master.views().presetMenuArrow) {
        // The arrow is set back to 0 and redrawn once a choice is made, so it does not stay
        // pressed after the menu closes.
        arrow->setValue(0.f);
        arrow->invalid();
    }
    const auto* item = menu_ ? dynamic_cast<const PresetMenuItem*>(menu_->getLastItem()) : nullptr;
    if (!item)
        return;
    const std::string path = item->getPath();
    loadPresetFile(path);
    // The index changes only when the chosen path is in the list scanned at construction; for a
    // file added since, the arrows keep stepping from the old index.
    for (size_t i = 0; i < presetFiles_.size(); ++i) {
        if (presetFiles_[i] == path) {
            currentIndex_ = static_cast<int32_t>(i);
            break;
        }
    }
    // The check mark follows the chosen path even when the list has no entry for it.
    markCurrentPreset(*menu_, path);
}

void PresetBar::nextPreset() {
    loadPresetAt(nextPresetIndex(currentIndex_, presetFiles_.size()));
}

void PresetBar::previousPreset() {
    loadPresetAt(previousPresetIndex(currentIndex_, presetFiles_.size()));
}

// The arrows' step: the preset at `index` of the list becomes the current one, loaded and
// checked in the menu; nothing for -1 (an empty list).
void PresetBar::loadPresetAt(int32_t index) {
    // A negative index from nextPresetIndex or previousPresetIndex means the list is empty, and
    // nothing changes.
    if (index < 0)
        return;
    currentIndex_ = index;
    // Copied out of the list before the load, so the path stays valid for the loading and marking
    // that follow.
    const std::string path = presetFiles_[static_cast<size_t>(index)];
    loadPresetFile(path);
    if (menu_)
        markCurrentPreset(*menu_, path);
}

//--- The selectors -------------------------------------------------------------------------

void PresetBar::choosePresetFile() {
    // replaceSelector makes a new selector in place of any earlier one; a null result (no frame,
    // for instance) abandons the action.
    CNewFileSelector* selector = replaceSelector(loadSelector_, frame(), CNewFileSelector::kSelectFile);
    if (!selector)
        return;
    selector->setTitle("Load Preset");
    selector->addFileExtension({"VST3 Preset", "vstpreset"});
    selector->setInitialDirectory(presetRootFolder(getSettingsFolder()));
    runOrDrop(loadSelector_, links_.selectorDelegate);
}

void PresetBar::savePresetAs() {
    CNewFileSelector* selector = replaceSelector(saveSelector_, frame(), CNewFileSelector::kSelectSaveFile);
    if (!selector)
        return;
    selector->setTitle("Save Preset As");
    selector->addFileExtension({"VST3 Preset", "vstpreset"});
    const PresetDisplay* display = links_.master.views().presetDisplay;
    const std::string name = display ? display->getPresetName() : std::string();
    // With no preset display the proposed name is just ".vstpreset".
    selector->setDefaultSaveName(name + ".vstpreset");
    selector->setInitialDirectory(presetRootFolder(getSettingsFolder()));
    runOrDrop(saveSelector_, links_.selectorDelegate);
}

bool PresetBar::fileSelected(CNewFileSelector* selector, bool single, const std::string& path) {
    // Each selector is dropped before its path is used, and true is returned even when cancelled,
    // so the editor knows the end was the bar's.
    if (selector == saveSelector_) {
        dropSelector(saveSelector_);
        if (single)
            savePresetFile(path);
        return true;
    }
    if (selector == loadSelector_) {
        dropSelector(loadSelector_);
        if (single)
            loadPresetFile(path);
        return true;
    }
    return false;
}

//--- The rename ----------------------------------------------------------------------------

void PresetBar::renamePreset() {
    CFrame* current = frame();
    PresetDisplay* display = links_.master.views().presetDisplay;
    // A second rename is refused while one is open, and so is a rename with no window or no preset
    // display.
    if (!current || !display || rename_.view)
        return;
    CRect where = display->getViewSize();
    // The display's rectangle is turned into frame coordinates, since the field is added to the
    // frame for the modal session; it is then nudged 2 pixels down and 2 pixels in from the right.
    display->localToFrame(where);
    where.top += 2;
    where.right -= 2;
    CTextEdit* edit = makeRenameEdit(where, -1, display->getPresetName(), nullptr, kWhiteCColor,
                                     links_.renameListener);
    edit->setHoriAlign(kLeftText);  // where the display shows the name, clear of the frame
    edit->setTextInset(CPoint(3, 0));
    rename_ = {edit, current->beginModalViewSession(edit)};
    // With no modal session the rename is forgotten at once, and a later rename can start.
    if (!rename_.session)
        rename_ = {};
}

bool PresetBar::renameLostFocus(CTextEdit* edit, bool windowOpen) {
    // A focus loss on any other text field is left to the caller.
    if (!edit || edit != rename_.view)
        return false;
    const PresetDisplay* display = links_.master.views().presetDisplay;
    const std::string current = display ? display->getPresetName() : std::string();
    // presetNameFromEdit builds the bytes from the typed text and the current name.
    const auto bytes = presetNameFromEdit(edit->getText(), current);
    // While the window closes, the rename is forgotten without ending the session and without
    // sending a name.
    if (!windowOpen) {
        rename_ = {};
        return true;
    }
    // The modal session is ended only while a frame still exists; the rename is cleared either
    // way.
    if (CFrame* window = frame())
        window->endModalViewSession(rename_.session);
    rename_ = {};
    // Compared as a whole: a name of another length always differs, so an unchanged name
    // shorter than 24 bytes is sent again (the processor answers with a fresh record).
    if (std::string(bytes.begin(), bytes.end()) != current)
        links_.plugin.sendBinaryMessage(command::kChangePresetName, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

//--- The start-up preset and the factory reset ---------------------------------------------

void PresetBar::resetToFactorySettings() {
    const std::string path = defaultPresetPath(getSettingsFolder());
    // Only a regular file is deleted; the colours go back to the default whether or not a start-up
    // preset existed.
    if (os::fileStatus(path).kind == os::FileKind::regular)
        std::remove(path.c_str());
    links_.resetColours();
}

}  // namespace skinthunder
