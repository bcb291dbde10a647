// The strip page's part of the display record: the selected strip's waveform, effect view,
// tab, menus, texts and colour; and what the plug-in reports of the waveform and play head.

#include "editor/StripPage.h"

#include <cmath>

#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/FxView.h"
#include "controls/Knob.h"
#include "controls/LoopView.h"
#include "controls/PlayHead.h"
#include "controls/ScrollBar.h"
#include "controls/SimpleDisplay.h"
#include "controls/StatusBar.h"
#include "controls/TabView.h"
#include "controls/WaveformDisplay.h"
#include "editor/ActionTag.h"
#include "editor/TextCuts.h"
#include "editor/ViewHits.h"
#include "engine/ParameterIds.h"
#include "plugin/core/ParameterTable.h"
#include "platform/os/StringFunctions.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Everything after the last forward or back slash, so "C:\Samples\Kicks" gives "Kicks", a path
// ending in a slash gives an empty text, and a text with no slash comes back whole.
std::string lastPathComponent(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

// A strip out of range, or one with no effect view, changes nothing, so the effect view shown
// before stays shown.
void StripPage::selectStrip(int32_t strip) {
    if (strip < 0 || strip >= kStripCount || !views_.fxViews[strip])
        return;
    for (int32_t s = 0; s < kStripCount; ++s)
        if (s != strip && views_.fxViews[s])
            views_.fxViews[s]->setVisible(false);
    views_.fxViews[strip]->setVisible(true);
    // Brought up to date only once it is shown.
    views_.fxViews[strip]->syncToParameters();
}

bool StripPage::followParameter(int32_t id, float value) {
    TabView* tabs = views_.stripTabView;
    if (!tabs || tabs->getTag() != id)
        return false;
    // A normalised value picks the tab by truncating (tabs - 1) times the value: with three tabs,
    // 0.5 and 0.99 select tab 1 and only 1.0 selects tab 2. A non-finite value leaves the tab
    // alone but still counts as followed.
    if (std::isfinite(value))
        tabs->selectTab(static_cast<int32_t>((tabs->getTabCount() - 1) * value));
    return true;
}

bool StripPage::waveformPageAt(const CPoint& where, const ReadParam& readParam) const {
    if (!hitsShown(views_.waveform, where))
        return false;
    // Goes by the tab parameter of the strip the waveform shows, not by the tab view's own
    // selection; with no tab view the product is always 0, which counts as the SAMPLE EDIT page.
    const int32_t tabs = views_.stripTabView ? views_.stripTabView->getTabCount() - 1 : 0;
    return static_cast<int32_t>(tabs * readParam(param::kTabStrip + views_.waveform->getStrip())) == 0;
}

// Appends to `knobs` without clearing it, searching each effect view to any depth.
void StripPage::collectKnobs(std::vector<Knob*>& knobs) const {
    for (FxView* fx : views_.fxViews)
        if (fx)
            fx->getChildViewsOfType<Knob>(knobs, true);
}

void StripPage::showStrip(int32_t s, const DisplayRecord& record, const std::string& samplePath,
                          const std::string& sampleFolder, const ReadParam& readParam) {
    if (views_.waveform)
        views_.waveform->showStrip(s);
    // Hides the other strips' effect views and shows this one.
    selectStrip(s);

    if (TabView* tabs = views_.stripTabView) {
        tabs->setTag(param::kTabStrip + s);
        // Retags first so that later tab clicks write this strip's parameter, then selects the tab
        // that parameter holds, truncated as in followParameter.
        tabs->selectTab(static_cast<int32_t>((tabs->getTabCount() - 1) * readParam(param::kTabStrip + s)));
    }

    if (views_.sampleName) {
        // With the defaults, a path of more than 64 characters shows as its first 30 and last 30
        // characters around "...".
        views_.sampleName->setText(shortenedForDisplay(samplePath));
        views_.sampleName->invalid();
    }
    if (views_.sampleFileName) {
        views_.sampleFileName->setText(os::fileStem(samplePath));
        // Red while the display record marks the strip's file missing, white otherwise.
        views_.sampleFileName->setFontColor(record.fileMissing[s] ? kRedCColor : kWhiteCColor);
        views_.sampleFileName->invalid();
    }
    if (views_.stripCaption) {
        views_.stripCaption->setText("Strip " + std::to_string(s + 1));
        views_.stripCaption->invalid();
    }
    if (views_.stripNameAndMode) {
        // A strip-mode value of 0.5 or more counts as looping: 1.0 shows "mode:BREAK/LOOP", 0.0
        // "mode:DRUM/SINGLE".
        const bool loops = readParam(param::kStripMode + s) >= 0.5;
        views_.stripNameAndMode->setText(fixedText(record.stripName[s]) + " | " +
                                         (loops ? "mode:BREAK/LOOP" : "mode:DRUM/SINGLE"));
        views_.stripNameAndMode->invalid();
    }
    if (views_.randomFolderName) {
        // An empty folder keeps whatever name was shown before.
        if (!sampleFolder.empty())
            views_.randomFolderName->setText(lastPathComponent(sampleFolder));
        views_.randomFolderName->invalid();
    }
    if (views_.outputMenu) {
        // Retagged so a choice in the menu goes to this strip's output parameter.
        views_.outputMenu->setTag(param::kOutIndex + s);
        views_.outputMenu->setValueNormalized(static_cast<float>(readParam(param::kOutIndex + s)));
        views_.outputMenu->invalid();
    }
    if (views_.loadSampleButton)
        views_.loadSampleButton->setTag(kLoadSampleAction + s);
    if (views_.randomFolderButton)
        views_.randomFolderButton->setTag(kRandomFolderAction + s);
}

void StripPage::showStripSettings(int32_t s, const CColor& colour, const ReadParam& readParam) {
    for (int32_t m = 0; m < kStripSettingMenuCount; ++m) {
        COptionMenu* menu = views_.stripSettingMenus[m];
        if (!menu)
            continue;
        // The same tag as at build: the menu's parameter base plus this strip.
        const int32_t tag = kStripSettingMenus[m].parameterBase + s;
        menu->setTag(tag);
        menu->setValueNormalized(static_cast<float>(readParam(tag)));
        menu->invalid();
    }
    tintWithStripColour(colour);

    // Looping and tempo stretch belong to the last four strips.
    const bool breakStrip = s >= 12;
    // Any nonzero strip mode counts here, and only on strips 12 and up.
    const bool breakMode = breakStrip && readParam(param::kStripMode + s) != 0.0;
    // Rounded so that a normalised value of 0.5 or more counts as 1, the second entry ("NONE");
    // below 0.5 the strip repitches.
    const bool repitches = std::lround(readParam(param::kStretchMode + s)) != 1;
    const auto show = [this](int32_t menu, bool shown) {
        if (COptionMenu* view = views_.stripSettingMenus[menu])
            view->setVisible(shown);
    };
    show(kStripModeMenu, breakStrip);
    show(kLoopMenu, breakMode);
    show(kStretchMenu, breakMode);
    // On strip 5 all four menus hide; on strip 13 in a nonzero strip mode with "REPITCH" all four
    // show. Resample and play-mode menus are not touched and stay as build left them.
    show(kBarLengthMenu, breakMode && repitches);

    if (FxView* fx = views_.fxViews[s])
        fx->setAccentColor(colour);
}

void StripPage::setStripColour(const CColor& colour) {
    // The tint redraws only the menus, so the waveform, scroll bar and status bar are redrawn
    // here.
    tintWithStripColour(colour);
    for (CView* view : {static_cast<CView*>(views_.waveform), static_cast<CView*>(views_.scrollBar),
                        static_cast<CView*>(views_.statusBar)})
        if (view)
            view->invalid();
}

void StripPage::tintWithStripColour(const CColor& colour) {
    if (views_.waveform)
        views_.waveform->setWaveColor(colour);
    if (views_.scrollBar)
        views_.scrollBar->setThumbColor(colour.withAlpha(192));
    if (views_.statusBar) {
        views_.statusBar->setFillColor(colour.withAlpha(64));
        views_.statusBar->setLineColor(colour.withAlpha(48));
    }
    for (COptionMenu* menu : views_.stripSettingMenus) {
        if (!menu)
            continue;
        menu->setFrameColor(colour.withAlpha(255));
        menu->setBackColor(colour.withAlpha(64));
        menu->invalid();
    }
}

void StripPage::showAssignedNotes(const std::string& notes) {
    // An unchanged text skips the redraw.
    if (!views_.assignedNotes || notes == views_.assignedNotes->getText())
        return;
    views_.assignedNotes->setText(notes);
    views_.assignedNotes->invalid();
}

void StripPage::setWaveformDisplayMode(int32_t mode) {
    if (!views_.waveform)
        return;
    views_.waveform->setDisplayMode(mode);
    views_.waveform->invalid();
}

void StripPage::setOutputMenuValue(float value) {
    if (!views_.outputMenu)
        return;
    views_.outputMenu->setValueNormalized(value);
    views_.outputMenu->invalid();
}

void StripPage::redrawWaveform() {
    if (views_.waveform)
        views_.waveform->invalid();
}

void StripPage::updateLoopHandles() {
    if (!views_.loopView)
        return;
    views_.loopView->updateHandles();
    views_.loopView->invalid();
}

void StripPage::redrawStatusBar() {
    if (views_.statusBar)
        views_.statusBar->invalid();
}

double StripPage::playHeadPosition() const {
    // 0.0 while there is no play head.
    return views_.playHead ? views_.playHead->getPosition() : 0.0;
}

void StripPage::setPlayHeadPosition(double position) {
    if (views_.playHead)
        views_.playHead->setPosition(position);
}

}  // namespace skinthunder
