// The editor's behaviour behind the window's controls: the parts built here are the ones the
// window needs to work as built (the random kit's undo and redo, all strips to trigger or
// gate, the colour reset, the solo buttons and strip selection by click, the SAMPLES page's
// area). The rest are entry points that the window's controls and the kit already reach and
// that do nothing yet: presets and the preset file, the strip and global menus with the colour
// editors, sample import and folder choice, drops, renames, keys and the sample browser.

#include <cmath>

#include "controls/MuteButton.h"
#include "controls/VScrollBar.h"
#include "editor/SettingsView2.h"
#include "editor/SkinthunderEditor.h"
#include "engine/ParameterIds.h"
#include "plugin/EditorToPlugin.h"
#include "plugin/MessageProtocol.h"
#include "platform/vstgui/CFrame.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Whether a frame point lies in a view (its rectangle mapped to frame coordinates).
bool hits(const CView* view, const CPoint& where) {
    if (!view || !view->isVisible())
        return false;
    CRect r = view->getViewSize();
    view->localToFrame(r);
    return where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
}

}  // namespace

//--- Random kit, trigger modes, colours ------------------------------------------------------

bool SkinthunderEditor::requestUndoRandom() {
    return link_->sendIntMessage(command::kUndoRandom, 1);
}

bool SkinthunderEditor::requestRedoRandom() {
    return link_->sendIntMessage(command::kRedoRandom, 1);
}

void SkinthunderEditor::setAllTriggerModes(int32_t mode) {
    for (int32_t s = 0; s < kStripCount; ++s)
        edits_.edit(param::kPlayMode + s, mode * 0.5);
    requestDisplayUpdate();
}

void SkinthunderEditor::pasteColorToAll(const CColor& colour) {
    for (int32_t s = 0; s < kStripCount; ++s)
        setStripColor(colour, s, true);
    setLeftColor(colour);
}

//--- The mouse observer ------------------------------------------------------------------------

void SkinthunderEditor::onMouseEntered(CView* /*view*/, CFrame* /*frame*/) {}

void SkinthunderEditor::onMouseExited(CView* /*view*/, CFrame* /*frame*/) {}

// Clicks the editor takes before the views: an exclusive solo toggle on the solo buttons (Ctrl:
// that button alone), and a click on a mixer strip selects it. The MIDI-learn end, overlays,
// renames, menus and the sample browser's keys join here.
CMouseEventResult SkinthunderEditor::onMouseDown(CFrame* /*frame*/, const CPoint& where, const CButtonState& buttons) {
    if (!open_)
        return kMouseEventHandled;
    if (isSettingsViewShown())
        return kMouseEventNotHandled;

    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!hits(views_.soloButtons[s], where))
            continue;
        const bool on = readParam(param::kSolo + s) < 0.5;
        if (!(buttons.getModifierState() & kControl)) {
            for (int32_t other = 0; other < kStripCount; ++other)
                edits_.edit(param::kSolo + other, 0.0);
        }
        edits_.edit(param::kSolo + s, on ? 1.0 : 0.0);
        return kMouseEventHandled;
    }
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!hits(views_.stripContainers[s], where))
            continue;
        edits_.edit(param::kSelectPad, s / 15.0);
        break;
    }
    return kMouseEventNotHandled;
}

//--- Entry points of the behaviour still to come --------------------------------------------

void SkinthunderEditor::previousPreset() {}
void SkinthunderEditor::nextPreset() {}
void SkinthunderEditor::savePresetAs() {}
bool SkinthunderEditor::loadPresetFile(const std::string& /*path*/) {
    return false;
}
bool SkinthunderEditor::savePresetFile(const std::string& /*path*/) {
    return false;
}
void SkinthunderEditor::saveAsDefaultPreset() {}
void SkinthunderEditor::resetToFactorySettings() {}
void SkinthunderEditor::showPresetMenu() {}
void SkinthunderEditor::onPresetMenuItem(CControl* /*menu*/) {}
void SkinthunderEditor::openManual() {}
void SkinthunderEditor::chooseSampleFile(int32_t /*strip*/) {}
void SkinthunderEditor::chooseRandomFolder(int32_t /*strip*/) {}
bool SkinthunderEditor::importSample(const std::string& /*path*/, int32_t /*strip*/, bool /*setFolder*/) {
    return false;
}
void SkinthunderEditor::addSampleFolder(const std::string& /*path*/) {}
void SkinthunderEditor::stopSampleScan() {}
void SkinthunderEditor::saveBrowserSettings() {}
void SkinthunderEditor::showInExplorer(const std::string& /*path*/) {}
void SkinthunderEditor::closeColorEditor(int32_t /*index*/) {}

// The SAMPLES page: the browser's black area and its scroll bar; the tree view comes with the
// sample browser.
void SkinthunderEditor::buildSampleBrowser(CViewContainer& page) {
    auto* area = new CViewContainer(CRect(4, -16, 434, 184));
    area->setBackgroundColor(kBlackCColor);
    page.addView(area);

    auto* scroll = new VScrollBar(CRect(420, 0, 431, 200), nullptr, 0);
    scroll->setThumbRect(CRect(0, 2, 10, 50));
    scroll->setThumbWidth(10);
    scroll->setFrameColor(CColor(28, 172, 245, 255));
    scroll->setThumbColor(CColor(28, 172, 245, 255));
    scroll->setTransparency(true);
    page.addView(scroll);
    views_.browserScrollBar = scroll;
}

//--- Drops, renames, keys ----------------------------------------------------------------------

DragOperation SkinthunderEditor::onDragEnter(const DragEventData& /*data*/) {
    return DragOperation::Copy;
}

// Dropped files are never moved or deleted by the source: the answer is always copy.
DragOperation SkinthunderEditor::onDragMove(const DragEventData& /*data*/) {
    return DragOperation::Copy;
}

void SkinthunderEditor::onDragLeave(const DragEventData& /*data*/) {}

bool SkinthunderEditor::onDrop(const DragEventData& /*data*/) {
    return false;
}

void SkinthunderEditor::onTextEditPlatformControlLostFocus(CTextEdit* /*edit*/) {}

int32_t SkinthunderEditor::onKeyDown(const VstKeyCode& /*code*/, CFrame* /*frame*/) {
    return -1;
}

int32_t SkinthunderEditor::onKeyUp(const VstKeyCode& /*code*/, CFrame* /*frame*/) {
    return -1;
}

}  // namespace skinthunder
