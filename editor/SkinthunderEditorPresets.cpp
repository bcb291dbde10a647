// Presets: saving the engine's state as a preset file, loading one, the preset menu with its
// check mark, the preset arrows with wrap-around, Save As, the user's start-up preset and the
// reset to factory settings.

#include <cerrno>
#include <cstdio>

#include "controls/ArrowButton.h"
#include "controls/PresetDisplay.h"
#include "editor/ActionTag.h"
#include "editor/PresetFileFormat.h"
#include "editor/PresetMenu.h"
#include "editor/PresetTree.h"
#include "editor/SkinthunderEditor.h"
#include "engine/settings/SettingsFolder.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/os/FileStatus.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CRect kPresetMenuPlace(380, 68, 380, 68);
constexpr const char* kCannotSavePreset = "ERROR CAN'T SAVE PRESET";

}  // namespace

//--- The preset file -----------------------------------------------------------------------

// Asks the processor for its state now; its reply lands in the component-state copy before
// the request returns. False when none came.
bool SkinthunderEditor::freshComponentState() {
    componentState_.clear();
    link_->sendIntMessage(command::kGetChunk, 1);
    return !componentState_.empty();
}

bool SkinthunderEditor::savePresetFile(const std::string& path) {
    if (path.empty())
        return false;
    if (!freshComponentState() || skinthunder::savePresetFile(path, kSkinthunderPresetClassId, componentState_.data(),
                                                              componentState_.size()) != 0) {
        showMessage(kCannotSavePreset);
        return false;
    }
    return true;
}

void SkinthunderEditor::saveAsDefaultPreset() {
    if (!freshComponentState() || saveDefaultPreset(getSettingsFolder(), kSkinthunderPresetClassId,
                                                    componentState_.data(), componentState_.size()) != 0)
        showMessage(kCannotSavePreset);
}

bool SkinthunderEditor::loadPresetFile(const std::string& path) {
    if (link_->readsPresetFiles()) {
        // The plug-in reads the file and restores its state; the preset's name comes from the path.
        if (!link_->sendBinaryMessage(command::kLoadPresetFile, path.data(), static_cast<uint32_t>(path.size())))
            return false;
        link_->sendBinaryMessage(command::kSetPresetNameFromPath, path.data(), static_cast<uint32_t>(path.size()));
        if (PresetDisplay* display = master_.views().presetDisplay)
            display->setPresetPath(path);
        return true;
    }
    if (path.empty())
        return false;
    // Checked whole before anything reaches the engine: a damaged file changes nothing.
    std::vector<uint8_t> state;
    if (readPresetFile(path, kSkinthunderPresetClassId, state) != PresetFileError::none)
        return false;
    if (!link_->sendBinaryMessage(command::kLoadPreset, state.data(), static_cast<uint32_t>(state.size())))
        return false;
    const std::vector<uint8_t> text = encodeTerminatedText(path);
    link_->sendBinaryMessage(command::kSetPresetNameFromPath, text.data(), static_cast<uint32_t>(text.size()));
    if (PresetDisplay* display = master_.views().presetDisplay) {
        display->setPresetPath(path);
        display->invalid();
    }
    return true;
}

//--- The preset menu and the arrows --------------------------------------------------------

// Made at every open from the preset tree as it is then (the preset list stays as the
// editor found it at construction).
void SkinthunderEditor::buildPresetMenu() {
    CFrame* current = getFrame();
    if (!current)
        return;
    auto* menu = new COptionMenu(kPresetMenuPlace, this, kPresetMenuAction, nullptr, nullptr, kPresetMenuStyle);
    current->addView(menu);
    views_.presetMenu = menu;
    fillPresetMenu(*menu, scanPresetTree(presetRootFolder(getSettingsFolder())));
}

void SkinthunderEditor::showPresetMenu() {
    if (views_.presetMenu)
        views_.presetMenu->popup();
}

void SkinthunderEditor::onPresetMenuItem(CControl* /*menu*/) {
    if (ArrowButton* arrow = master_.views().presetMenuArrow) {
        arrow->setValue(0.f);
        arrow->invalid();
    }
    COptionMenu* menu = views_.presetMenu;
    const auto* item = menu ? dynamic_cast<const PresetMenuItem*>(menu->getLastItem()) : nullptr;
    if (!item)
        return;
    const std::string path = item->getPath();
    loadPresetFile(path);
    for (size_t i = 0; i < presetFiles_.size(); ++i) {
        if (presetFiles_[i] == path) {
            currentPresetIndex_ = static_cast<int32_t>(i);
            break;
        }
    }
    markCurrentPreset(*menu, path);
}

void SkinthunderEditor::nextPreset() {
    loadPresetAt(nextPresetIndex(currentPresetIndex_, presetFiles_.size()));
}

void SkinthunderEditor::previousPreset() {
    loadPresetAt(previousPresetIndex(currentPresetIndex_, presetFiles_.size()));
}

// The arrows' step: the preset at `index` of the list becomes the current one, loaded and
// checked in the menu; nothing for -1 (an empty list).
void SkinthunderEditor::loadPresetAt(int32_t index) {
    if (index < 0)
        return;
    currentPresetIndex_ = index;
    const std::string path = presetFiles_[static_cast<size_t>(index)];
    loadPresetFile(path);
    if (views_.presetMenu)
        markCurrentPreset(*views_.presetMenu, path);
}

bool SkinthunderEditor::requestCurrentPresetIndex() {
    return link_->sendIntMessage(command::kGetCurrentPresetIndex, 1);
}

//--- Save As, the start-up preset, the factory reset ---------------------------------------

void SkinthunderEditor::savePresetAs() {
    CFrame* current = getFrame();
    if (!current)
        return;
    CNewFileSelector* selector = CNewFileSelector::create(current, CNewFileSelector::kSelectSaveFile);
    if (!selector)
        return;
    if (presetSaveSelector_) {
        presetSaveSelector_->cancel();
        presetSaveSelector_->forget();
    }
    presetSaveSelector_ = selector;
    selector->setTitle("Save Preset As");
    selector->addFileExtension({"VST3 Preset", "vstpreset"});
    const PresetDisplay* display = master_.views().presetDisplay;
    const std::string name = display ? display->getPresetName() : std::string();
    selector->setDefaultSaveName(name + ".vstpreset");
    selector->setInitialDirectory(presetRootFolder(getSettingsFolder()));
    if (!selector->run(this)) {
        presetSaveSelector_->forget();
        presetSaveSelector_ = nullptr;
    }
}

void SkinthunderEditor::resetToFactorySettings() {
    const std::string path = defaultPresetPath(getSettingsFolder());
    if (os::fileStatus(path).kind == os::FileKind::regular)
        std::remove(path.c_str());
    pasteColorToAll(defaultStripColour_);
}

}  // namespace skinthunder
