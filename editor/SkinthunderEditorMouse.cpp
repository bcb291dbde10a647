// Clicks the editor takes before the views get them (the end of MIDI learn, the message
// overlay, exclusive solo, strip selection, renames and the context menus), the renames'
// commits, and the keys it hands to the sample browser.

#include <cmath>

#include "controls/MessageView.h"
#include "controls/MuteButton.h"
#include "controls/TabView.h"
#include "editor/TreeView.h"
#include "controls/WaitView.h"
#include "controls/WaveformDisplay.h"
#include "editor/ActionTag.h"
#include "editor/RenameEdit.h"
#include "editor/SettingsView2.h"
#include "editor/SkinthunderEditor.h"
#include "editor/TextCuts.h"
#include "editor/ViewHits.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// A double click this close below a strip's top renames it (the strip's name is there).
constexpr CCoord kRenameZone = 20;

}  // namespace

void SkinthunderEditor::onMouseEntered(CView* /*view*/, CFrame* /*frame*/) {}

void SkinthunderEditor::onMouseExited(CView* /*view*/, CFrame* /*frame*/) {}

CMouseEventResult SkinthunderEditor::onMouseDown(CFrame* /*frame*/, const CPoint& where, const CButtonState& buttons) {
    if (!open_)
        return kMouseEventHandled;
    // A modal view (a menu, a rename, a colour editor) takes the press itself: a press outside
    // it only ends it.
    const CFrame* current = getFrame();
    if (current && current->getModalView())
        return kMouseEventNotHandled;

    if (midiLearn_) {
        link_->sendIntMessage(command::kStopWaitForMidi, 0);
        midiLearn_ = false;
    }
    if (views_.waitView && views_.waitView->isVisible())
        views_.waitView->setVisible(false);
    if (views_.messageView && views_.messageView->isVisible()) {
        views_.messageView->setVisible(false);
        return kMouseEventHandled;
    }
    if (isSettingsViewShown())
        return kMouseEventNotHandled;

    const bool left = buttons.isLeftButton();
    const bool right = buttons.isRightButton();
    const int32_t leftTab = master_.shownTab(readParam(param::kLeftTab));
    browser_.setKeyFocus(left && browser_.hasBrowser() && master_.hits(where) && leftTab == 1);

    // Solo: the strip alone (or none), unless Ctrl asks for this one's toggle only.
    if (const int32_t s = mixer_.soloAt(where); s >= 0) {
        const bool on = readParam(param::kSolo + s) < 0.5;
        if (!(buttons.getModifierState() & kControl))
            for (int32_t other = 0; other < kStripCount; ++other)
                edits_.edit(param::kSolo + other, 0.0);
        edits_.edit(param::kSolo + s, on ? 1.0 : 0.0);
        return kMouseEventHandled;
    }

    if (const int32_t s = mixer_.stripAt(where); s >= 0) {
        if (buttons.isDoubleClick() && mixer_.nearStripTop(s, where, kRenameZone)) {
            renameStrip(s);
            return kMouseEventHandled;
        }
        edits_.edit(param::kSelectPad, s / 15.0);
        if (right) {
            showStripMenu(s, where);
            return kMouseEventHandled;
        }
    }

    if (right && !(buttons.getModifierState() & (kShift | kControl)) &&
        stripPage_.waveformPageAt(where, [this](int32_t id) { return readParam(id); })) {
        showWaveformMenu(where);
        return kMouseEventHandled;
    }
    if (right && master_.hits(where) && leftTab == 0) {
        showGlobalMenu(where);
        return kMouseEventHandled;
    }
    if (buttons.isDoubleClick() && master_.hitsPresetName(where) && leftTab == 0) {
        presetBar_.renamePreset();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

// The waveform's pop-up menu, made once per window: one entry that shows the sample in the
// file manager (valueChanged takes the choice).
void SkinthunderEditor::showWaveformMenu(const CPoint& where) {
    CFrame* current = getFrame();
    if (!current)
        return;
    COptionMenu* menu = views_.waveformMenu;
    if (!menu) {
        menu = new COptionMenu(CRect(0, 0, 0, 0), this, kShowInExplorerAction, nullptr, nullptr,
                               COptionMenu::kNoDrawStyle);
        menu->addEntry("Show in explorer");
        current->addView(menu);
        views_.waveformMenu = menu;
    }
    menu->setViewSize(CRect(where, CPoint(0, 0)));
    menu->popup();
}

//--- Renames ---------------------------------------------------------------------------------

void SkinthunderEditor::renameStrip(int32_t strip) {
    CFrame* current = getFrame();
    CTextLabel* label = strip >= 0 && strip < kStripCount ? mixer_.views().stripNames[strip] : nullptr;
    if (!current || !label || views_.stripRename.view)
        return;
    // Frame coordinates are the window's base coordinates: the edit lies over the label at
    // every zoom.
    CRect where = label->getViewSize();
    label->localToFrame(where);
    CTextEdit* edit = makeRenameEdit(where, strip, label->getText(), label->getFont(), kWhiteCColor, this);
    edit->setHoriAlign(label->getHoriAlign());
    views_.stripRename = {edit, current->beginModalViewSession(edit)};
    if (!views_.stripRename.session)
        views_.stripRename = {};
}

void SkinthunderEditor::endModalEdit(ModalView<CTextEdit>& edit) {
    if (CFrame* current = getFrame())
        current->endModalViewSession(edit.session);
    edit = {};
}

// A rename is committed when its edit loses the focus (Return, Escape, a click elsewhere, the
// window losing the keyboard). While the window closes nothing is sent.
void SkinthunderEditor::onTextEditPlatformControlLostFocus(CTextEdit* edit) {
    if (!edit)
        return;
    if (edit == views_.stripRename.view) {
        const int32_t strip = edit->getTag();
        const std::string name = stripNameFromEdit(edit->getText());
        if (!open_) {
            views_.stripRename = {};
            return;
        }
        endModalEdit(views_.stripRename);
        const auto record = StripTextRecord{strip, 0, name}.encode();
        link_->sendBinaryMessage(command::kChangeStripName, record.data(), static_cast<uint32_t>(record.size()));
    } else {
        presetBar_.renameLostFocus(edit, open_);
    }
}

//--- Keys ------------------------------------------------------------------------------------

int32_t SkinthunderEditor::onKeyDown(const VSTGUI::VstKeyCode& code, CFrame* /*frame*/) {
    return browser_.takesKeys(isSettingsViewShown()) ? browser_.keyDown(code) : -1;
}

int32_t SkinthunderEditor::onKeyUp(const VSTGUI::VstKeyCode& /*code*/, CFrame* /*frame*/) {
    return browser_.takesKeys(isSettingsViewShown()) ? 1 : -1;
}

}  // namespace skinthunder
