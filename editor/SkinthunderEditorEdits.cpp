// The editor as the listener of its controls: parameter edits (bracketed for the host's
// automation), the action tags' dispatch, and the value tooltip that follows an edit.

#include "editor/SkinthunderEditor.h"

#include <cstring>

#include "controls/Button.h"
#include "controls/ControlValueDisplay.h"
#include "editor/ActionTag.h"
#include "editor/SampleRows.h"
#include "editor/ValueTexts.h"
#include "editor/ValueTooltip.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

// The checks run in a fixed order, and each strip action returns early. A control none of them
// takes goes to the explorer menu or the preset bar, is then matched against the two context menus
// and the random-kit button, and is finally written as the parameter its tag names.
void SkinthunderEditor::valueChanged(CControl* control) {
    if (!control)
        return;
    const int32_t tag = control->getTag();
    const float value = control->getValue();

    // Buttons of a strip act on release (load, random folder, random sample), on press
    // (previous and next sample), or on both (the pad plays while held).
    if (const int32_t s = actionStrip(tag, kLoadSampleAction); s >= 0) {
        // Value 0 is the release, so the file selector opens when the button is let go.
        if (value == 0.f)
            chooseSampleFile(s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kRandomFolderAction); s >= 0 && value == 0.f) {
        chooseRandomFolder(s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kPadAction); s >= 0) {
        // A press sends play and a release sends stop, both with the strip index, so the pad
        // sounds only while it is held.
        link_->sendIntMessage(value != 0.f ? command::kPlaySound : command::kStopSound, s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kRandomSampleAction); s >= 0) {
        if (value == 0.f)
            link_->sendIntMessage(command::kRandomSample, s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kPreviousSampleAction); s >= 0) {
        if (value == 1.f)
            link_->sendIntMessage(command::kPreviousSample, s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kNextSampleAction); s >= 0) {
        if (value == 1.f)
            link_->sendIntMessage(command::kNextSample, s);
        return;
    }
    if (const int32_t s = actionStrip(tag, kSelectStripAction); s >= 0) {
        // Dividing by 15 scales the strip to the parameter's 0..1 range: strip 0 gives 0.0, strip
        // 3 gives 0.2 and strip 15 gives 1.0.
        edits_.edit(param::kSelectPad, s / 15.0);
        return;
    }
    if (tag == kLowerPageAction) {
        showSampleRows(value >= 0.5f);
        return;
    }
    // The random switches are known by the control itself, not by a tag. The record is two int32
    // values, the strip and then 1 or 0, eight bytes in all.
    if (const int32_t s = mixer_.randomSwitchStrip(control); s >= 0) {
        const int32_t record[2] = {s, value >= 0.5f ? 1 : 0};
        link_->sendBinaryMessage(command::kSetIsRandom, record, sizeof(record));
        return;
    }
    if (tag == kShowInExplorerAction) {
        auto* menu = dynamic_cast<COptionMenu*>(control);
        const CMenuItem* item = menu ? menu->getCurrent() : nullptr;
        if (item && (item->getTitle() == "Show in explorer" || item->getTitle() == "Show in Finder"))
            browser_.showInExplorer("");
    } else {
        // Every control not taken above, parameter controls included, is offered to the preset bar
        // and still goes on to the checks below.
        presetBar_.valueChanged(control);
    }
    // The context menus are known by the control, not by their tag.
    if (views_.stripMenu && control == views_.stripMenu) {
        onStripMenuItem();
        return;
    }
    if (views_.globalMenu && control == views_.globalMenu) {
        onGlobalMenuItem();
        return;
    }
    // Unless randomButtonMode_ is set, the random-kit control acts as a plain button: a press asks
    // the plugin to randomise the kit and no parameter edit is made. With randomButtonMode_ set,
    // the value falls through to the edit below.
    if (tag == param::kRandomKit && !randomButtonMode_) {
        if (value != 0.f)
            link_->sendIntMessage(command::kRandomAll, 1);
        return;
    }
    // Here the tag is the parameter id, so the value goes through the edit recorder and the
    // tooltip then shows the new value.
    edits_.edit(tag, value);
    showValueTooltip(control);
}

//--- Edit brackets ---------------------------------------------------------------------------

void SkinthunderEditor::beginEdit(int32_t index) {
    edits_.begin(index);
}

void SkinthunderEditor::endEdit(int32_t index) {
    edits_.end(index);
}

void SkinthunderEditor::controlBeginEdit(CControl* control) {
    if (!views_.valueTooltip)
        return;
    // The tooltip is hidden first and shown again only when showValueTooltip has text for this
    // control, so a control without a value text leaves no stale tooltip.
    views_.valueTooltip->setVisible(false);
    if (showValueTooltip(control))
        views_.valueTooltip->setVisible(true);
}

void SkinthunderEditor::controlEndEdit(CControl* /*control*/) {
    if (views_.valueTooltip)
        views_.valueTooltip->setVisible(false);
}

//--- The value tooltip -----------------------------------------------------------------------

std::string SkinthunderEditor::formatParameterValue(CControl* control) const {
    if (!control)
        return {};
    // The lambda gives the free formatting function read access to every parameter through
    // readParam.
    return skinthunder::formatParameterValue(control->getTag(), control->getValue(),
                                             [this](int32_t id) { return readParam(id); });
}

bool SkinthunderEditor::showValueTooltip(CControl* control) {
    ControlValueDisplay* tooltip = views_.valueTooltip;
    if (!tooltip || !control)
        return false;
    const std::string text = formatParameterValue(control);
    if (text.empty())
        return false;
    // The control's rectangle is turned into frame coordinates. The tooltip is then placed using
    // both the frame's zoom (1.0 when there is no frame) and the editor's own zoom_, and it keeps
    // its current width and height.
    CRect inFrame = control->getViewSize();
    control->localToFrame(inFrame);
    const CFrame* current = getFrame();
    const double frameZoom = current ? current->getZoom() : 1.0;
    const CRect& now = tooltip->getViewSize();
    tooltip->setViewSize(valueTooltipRect(inFrame, frameZoom, zoom_, now.getWidth(), now.getHeight()));
    tooltip->setText(text);
    tooltip->invalid();
    return true;
}

}  // namespace skinthunder
