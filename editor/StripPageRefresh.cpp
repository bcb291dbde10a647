// The display record shown in the window: the selected strip's page (waveform, effect view,
// menus, texts), every strip's name, random flag and colour, the preset name, and the highlight
// of the selected strip in the mixer and the sample rows.

#include <cmath>
#include <cstring>

#include "controls/Button.h"
#include "controls/FxView.h"
#include "controls/FolderButton.h"
#include "controls/PresetDisplay.h"
#include "controls/ScrollBar.h"
#include "controls/SequencerStrip.h"
#include "controls/SimpleDisplay.h"
#include "controls/StatusBar.h"
#include "controls/TabView.h"
#include "controls/WaveformDisplay.h"
#include "editor/ActionTag.h"
#include "editor/SkinthunderEditor.h"
#include "editor/StripPage.h"
#include "editor/TextCuts.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/core/ParameterTable.h"
#include "platform/os/StringFunctions.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

template <size_t N>
std::string fixedText(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// A colour text of the record parsed over opaque white.
CColor parsedColour(const std::string& text) {
    CColor colour = kWhiteCColor;
    CColor::fromString(text, colour);
    return colour;
}

std::string lastPathComponent(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

const char* const kNoteLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

std::vector<std::string> SkinthunderEditor::midiNoteName(int32_t strip) const {
    const int32_t octaveShift = readParam(param::kMiddleC) >= 0.5 ? 1 : 2;
    std::vector<std::string> names;
    for (int32_t note = 0; note < kNoteCount; ++note)
        if (noteTable_[static_cast<size_t>(note)] == strip)
            names.push_back(std::string(kNoteLetters[note % 12]) + std::to_string(note / 12 - octaveShift));
    if (names.empty())
        names.push_back("Not Assigned");
    return names;
}

void SkinthunderEditor::showAssignedNotes(int32_t strip) {
    if (!views_.assignedNotes)
        return;
    std::string notes;
    for (const std::string& name : midiNoteName(strip))
        notes += (notes.empty() ? "" : " | ") + name;
    if (notes == views_.assignedNotes->getText())
        return;
    views_.assignedNotes->setText(notes);
    views_.assignedNotes->invalid();
}

void SkinthunderEditor::refreshStripPage(const DisplayRecord& record) {
    if (!open_)
        return;
    displayRecord_ = record;
    const int32_t s = selectedStrip();

    if (views_.stripContainers[s]) {
        for (int32_t i = 0; i < kStripCount; ++i) {
            if (CViewContainer* strip = views_.stripContainers[i]) {
                strip->setBackgroundColor(i == s ? colours::kHighlightedStrip : kTransparentCColor);
                strip->invalid();
            }
        }
        if (CFrame* current = getFrame())
            current->invalid();
    }

    if (views_.waveform)
        views_.waveform->showStrip(s);
    selectStrip(s);

    if (TabView* tabs = views_.stripTabView) {
        tabs->setTag(param::kTabStrip + s);
        tabs->selectTab(static_cast<int32_t>((tabs->getTabCount() - 1) * readParam(param::kTabStrip + s)));
    }
    if (record.noteTableRestored)
        link_->sendIntMessage(command::kGetMidiAssign, 1);

    // The selected strip's texts.
    if (views_.sampleName) {
        views_.sampleName->setText(shortenedForDisplay(samplePath_));
        views_.sampleName->invalid();
    }
    if (views_.sampleFileName) {
        views_.sampleFileName->setText(os::fileStem(samplePath_));
        views_.sampleFileName->setFontColor(record.fileMissing[s] ? kRedCColor : kWhiteCColor);
        views_.sampleFileName->invalid();
    }
    if (views_.stripCaption) {
        views_.stripCaption->setText("Strip " + std::to_string(s + 1));
        views_.stripCaption->invalid();
    }
    if (views_.stripNameAndMode) {
        const bool loops = readParam(param::kStripMode + s) >= 0.5;
        views_.stripNameAndMode->setText(fixedText(record.stripName[s]) + " | " +
                                         (loops ? "mode:BREAK/LOOP" : "mode:DRUM/SINGLE"));
        views_.stripNameAndMode->invalid();
    }
    if (views_.randomFolderName) {
        if (!sampleFolder_.empty())
            views_.randomFolderName->setText(lastPathComponent(sampleFolder_));
        views_.randomFolderName->invalid();
    }
    if (views_.outputMenu) {
        views_.outputMenu->setTag(param::kOutIndex + s);
        views_.outputMenu->setValueNormalized(static_cast<float>(readParam(param::kOutIndex + s)));
        views_.outputMenu->invalid();
    }
    if (views_.loadSampleButton)
        views_.loadSampleButton->setTag(kLoadSampleAction + s);
    if (views_.randomFolderButton)
        views_.randomFolderButton->setTag(kRandomFolderAction + s);
    showAssignedNotes(s);
    if (views_.presetDisplay) {
        views_.presetDisplay->setPresetName(fixedText(record.presetName));
        views_.presetDisplay->invalid();
    }

    // Every strip's random flag and name.
    for (int32_t i = 0; i < kStripCount; ++i) {
        const float random = record.stripRandom[i] ? 1.f : 0.f;
        if (CCheckBox* flag = views_.randomFlags[i].get())
            flag->setValue(random);
        if (Button* toggle = views_.randomToggles[i]) {
            toggle->setValue(random);
            toggle->invalid();
        }
        if (CTextLabel* name = views_.stripNames[i]) {
            name->setText(fixedText(record.stripName[i]));
            name->invalid();
        }
    }

    // Colours: the processor keeps them; an unchanged colour sent back changes nothing there.
    for (int32_t i = 0; i < kStripCount; ++i) {
        const std::string text = fixedText(record.stripColor[i]);
        if (!text.empty())
            setStripColor(parsedColour(text), i, true);
    }
    const std::string left = fixedText(record.leftColor);
    if (!left.empty())
        setLeftColor(parsedColour(left));

    // The strip-setting menus follow the selected strip.
    const CColor colour = stripColours_[s];
    for (int32_t m = 0; m < kStripSettingMenuCount; ++m) {
        COptionMenu* menu = views_.stripSettingMenus[m];
        if (!menu)
            continue;
        const int32_t tag = kStripSettingMenus[m].parameterBase + s;
        menu->setTag(tag);
        menu->setValueNormalized(static_cast<float>(readParam(tag)));
        menu->invalid();
    }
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

    // Looping and tempo stretch belong to the last four strips.
    const bool breakStrip = s >= 12;
    const bool breakMode = breakStrip && readParam(param::kStripMode + s) != 0.0;
    const bool repitches = std::lround(readParam(param::kStretchMode + s)) != 1;
    const auto show = [this](int32_t menu, bool shown) {
        if (COptionMenu* view = views_.stripSettingMenus[menu])
            view->setVisible(shown);
    };
    show(kStripModeMenu, breakStrip);
    show(kLoopMenu, breakMode);
    show(kStretchMenu, breakMode);
    show(kBarLengthMenu, breakMode && repitches);

    if (FxView* fx = views_.fxViews[s])
        fx->setAccentColor(colour);

    for (int32_t i = 0; i < kStripCount; ++i) {
        if (CTextLabel* name = views_.rowNames[i]) {
            name->setText(fixedText(record.stripName[i]));
            name->invalid();
        }
        if (CTextLabel* mark = views_.rowColourMarks[i]) {
            mark->setBackColor(stripColours_[i]);
            mark->invalid();
        }
        if (SequencerStrip* sequencer = views_.sequencers[i])
            sequencer->setOnColor(stripColours_[i]);
    }
    if (CTextLabel* highlight = views_.rowHighlight) {
        CRect r = highlight->getViewSize();
        r.offset(-r.left, s * r.getHeight() - r.top);
        highlight->setViewSize(r);
        highlight->invalid();
    }
}

}  // namespace skinthunder
