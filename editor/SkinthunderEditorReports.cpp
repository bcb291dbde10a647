// What the plug-in tells the editor, shown in the window: parameter changes, notes, pads,
// scopes, meters, the waveform, the play head and the sequencer marks; and the strips' and
// the left panel's colours.

#include "editor/SkinthunderEditor.h"

#include <cmath>
#include <cstring>

#include "controls/Button.h"
#include "controls/FxView.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/LoopView.h"
#include "controls/MidiAssignator2.h"
#include "controls/MuteButton.h"
#include "controls/Oscilloscope.h"
#include "controls/PadButton.h"
#include "controls/PlayHead.h"
#include "controls/PushButton.h"
#include "controls/ScrollBar.h"
#include "controls/SequencerStrip.h"
#include "controls/StatusBar.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/Vumeter.h"
#include "controls/WaitView.h"
#include "controls/WaveformDisplay.h"
#include "editor/WindowSizeRules.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

bool isStripIndex(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}

}  // namespace

//--- Parameter changes -------------------------------------------------------------------------

void SkinthunderEditor::parameterChanged(int32_t id, float value) {
    if (CControl* control = registry_.controlOf(id)) {
        control->setValueNormalized(value);
        control->invalid();
    }
    // The pages the tab views show follow their parameters too (a restored state, a host).
    for (TabView* tabs : {views_.leftTabView, views_.stripTabView}) {
        if (!tabs || tabs->getTag() != id || !std::isfinite(value))
            continue;
        const auto rounded = tabs == views_.leftTabView ? std::lround((tabs->getTabCount() - 1) * value)
                                                        : static_cast<long>((tabs->getTabCount() - 1) * value);
        tabs->selectTab(static_cast<int32_t>(rounded));
    }
}

void SkinthunderEditor::setKnobDragRange(double knobSpeed) {
    const double range = knobDragRange(knobSpeed);
    std::vector<Knob*> knobs;
    for (CViewContainer* strip : views_.stripContainers)
        if (strip)
            strip->getChildViewsOfType<Knob>(knobs, true);
    for (FxView* fx : views_.fxViews)
        if (fx)
            fx->getChildViewsOfType<Knob>(knobs, true);
    for (Knob* knob : knobs)
        knob->setSensitivity(knob->getSteps() / range);

    if (!views_.leftTabView)
        return;
    if (auto* master = dynamic_cast<CViewContainer*>(views_.leftTabView->getPage(0))) {
        std::vector<Knob2*> masterKnobs;
        master->getChildViewsOfType<Knob2>(masterKnobs, true);
        for (Knob2* knob : masterKnobs)
            knob->setSensitivity(knob->getSteps() / range);
    }
}

void SkinthunderEditor::setWaveformDisplayMode(int32_t mode) {
    if (!views_.waveform)
        return;
    views_.waveform->setDisplayMode(mode);
    views_.waveform->invalid();
}

void SkinthunderEditor::setOutputMenuValue(float value) {
    if (!views_.outputMenu)
        return;
    views_.outputMenu->setValueNormalized(value);
    views_.outputMenu->invalid();
}

//--- Notes and pads ----------------------------------------------------------------------------

void SkinthunderEditor::onMidiNote(int32_t status, int32_t note) {
    float padValue = 0.f;
    if (status == 144) {
        padValue = 1.f;
        if (midiLearn_ && isStripIndex(learnStrip_)) {
            link_->sendIntMessage(command::kGetMidiAssign, 1);
            link_->sendIntMessage(command::kStopWaitForMidi, 0);
            midiLearn_ = false;
            learnStrip_ = -1;
        }
    }
    setPadValue(noteTableEntry(note), padValue);
    if (status == 144 && views_.waitView && views_.waitView->isVisible())
        views_.waitView->setVisible(false);
}

void SkinthunderEditor::setPadValue(int32_t strip, float value) {
    if (isStripIndex(strip) && views_.pads[strip])
        views_.pads[strip]->setValue(value);
}

void SkinthunderEditor::setNoteLit(int32_t note, bool lit) {
    if (views_.noteGrid)
        views_.noteGrid->setNoteLit(note, lit);
}

void SkinthunderEditor::setMidiAssignTable(const NoteTable& table) {
    noteTable_ = table;
    for (int32_t s = 0; s < kStripCount; ++s)
        setPadValue(s, 0.f);
    if (views_.noteGrid)
        views_.noteGrid->invalid();
    // The strip page's notes come from the table: a learn or a removal shows at once.
    showAssignedNotes(selectedStrip());
}

int32_t SkinthunderEditor::noteTableEntry(int32_t note) const {
    return note >= 0 && note < kNoteCount ? noteTable_[static_cast<size_t>(note)] : -1;
}

//--- Waveform and play head --------------------------------------------------------------------

void SkinthunderEditor::redrawWaveformDisplay() {
    if (views_.waveform)
        views_.waveform->invalid();
}

void SkinthunderEditor::updateLoopHandles() {
    if (!views_.loopView)
        return;
    views_.loopView->updateHandles();
    views_.loopView->invalid();
}

void SkinthunderEditor::redrawStatusBar() {
    if (views_.statusBar)
        views_.statusBar->invalid();
}

void SkinthunderEditor::setSampleInfo(const std::string& path, const std::string& folder) {
    samplePath_ = path;
    sampleFolder_ = folder;
}

double SkinthunderEditor::playHeadPosition() const {
    return views_.playHead ? views_.playHead->getPosition() : 0.0;
}

void SkinthunderEditor::setPlayHeadPosition(double position) {
    if (views_.playHead)
        views_.playHead->setPosition(position);
}

//--- Scopes, meters, sequencers ----------------------------------------------------------------

void SkinthunderEditor::addMasterScopeData(const int8_t* samples, int32_t count) {
    if (views_.masterScope)
        views_.masterScope->addScopeData(samples, count);
}

void SkinthunderEditor::addStripScopeData(int32_t strip, const int8_t* samples, int32_t count) {
    if (isStripIndex(strip) && views_.stripScopes[strip])
        views_.stripScopes[strip]->addScopeData(samples, count);
}

bool SkinthunderEditor::hasMasterMeters() const {
    return views_.leftMeter && views_.rightMeter;
}

void SkinthunderEditor::showMasterMeterPeak(int32_t channel, float peak) {
    Vumeter* meter = channel == 0 ? views_.leftMeter : (channel == 1 ? views_.rightMeter : nullptr);
    if (meter)
        meter->addPeak(peak);
}

int32_t SkinthunderEditor::sequencerStepCount(int32_t strip) const {
    return isStripIndex(strip) && views_.sequencers[strip] ? views_.sequencers[strip]->getStepCount() : 16;
}

int32_t SkinthunderEditor::sequencerPlayStep(int32_t strip) const {
    return isStripIndex(strip) && views_.sequencers[strip] ? views_.sequencers[strip]->getPlayStep() : -1;
}

void SkinthunderEditor::setSequencerPlayStep(int32_t strip, int32_t step) {
    if (isStripIndex(strip) && views_.sequencers[strip])
        views_.sequencers[strip]->setPlayStep(step);
}

void SkinthunderEditor::setSequencerSteps(const StepPattern& pattern) {
    SequencerStrip* sequencer = isStripIndex(pattern.strip) ? views_.sequencers[pattern.strip] : nullptr;
    if (!sequencer)
        return;
    for (int32_t step = 0; step < sequencer->getStepCount(); ++step)
        sequencer->setStep(step, step < pattern.stepCount && pattern.steps[step] != 0);
}

void SkinthunderEditor::setComponentStateCopy(const uint8_t* data, size_t size) {
    if (data && size > 0)
        componentState_.assign(data, data + size);
    else
        componentState_.clear();
}

//--- Strip names and colours -------------------------------------------------------------------

std::string SkinthunderEditor::stripName(int32_t strip) const {
    if (!isStripIndex(strip))
        return {};
    const char* name = displayRecord_.stripName[strip];
    return std::string(name, strnlen(name, sizeof(displayRecord_.stripName[strip])));
}

CColor SkinthunderEditor::stripColor(int32_t strip) const {
    return isStripIndex(strip) ? stripColours_[strip] : defaultStripColour_;
}

void SkinthunderEditor::setStripColor(const CColor& colour, int32_t strip, bool send) {
    if (!isStripIndex(strip) || !views_.stripContainers[strip])
        return;
    stripColours_[strip] = colour;

    CViewContainer& container = *views_.stripContainers[strip];
    for (uint32_t i = 0; i < container.getNbViews(); ++i) {
        CView* child = container.getView(i);
        if (auto* knob = dynamic_cast<Knob*>(child)) {
            knob->setArcColor(colour);
            knob->setPointerColor(colour);
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            button->setFrameColor(colour);
        } else if (auto* pad = dynamic_cast<PadButton*>(child)) {
            pad->setPadColor(colour);
        } else if (auto* mute = dynamic_cast<MuteButton*>(child)) {
            mute->setFrameColor(colour);
        } else if (auto* box = dynamic_cast<CCheckBox*>(child)) {
            box->setCheckMarkColor(colour);
        } else {
            continue;
        }
        child->invalid();
    }
    if (Oscilloscope* scope = views_.stripScopes[strip])
        scope->setTraceColor(colour);

    if (strip == selectedStrip()) {
        if (views_.waveform) {
            views_.waveform->setWaveColor(colour);
            views_.waveform->invalid();
        }
        if (views_.scrollBar) {
            views_.scrollBar->setThumbColor(colour.withAlpha(192));
            views_.scrollBar->invalid();
        }
        if (views_.statusBar) {
            views_.statusBar->setFillColor(colour.withAlpha(64));
            views_.statusBar->setLineColor(colour.withAlpha(48));
            views_.statusBar->invalid();
        }
        for (COptionMenu* menu : views_.stripSettingMenus) {
            if (!menu)
                continue;
            menu->setFrameColor(colour.withAlpha(255));
            menu->setBackColor(colour.withAlpha(64));
            menu->invalid();
        }
    }
    if (send) {
        const auto record = StripTextRecord{strip, 0, colour.toString()}.encode();
        link_->sendBinaryMessage(command::kChangeStripColor, record.data(), static_cast<uint32_t>(record.size()));
    }
}

void SkinthunderEditor::setLeftColor(const CColor& colour) {
    leftColour_ = colour;
    if (views_.leftMeter)
        views_.leftMeter->setBarColor(colour);
    if (views_.rightMeter)
        views_.rightMeter->setBarColor(colour);
    if (views_.masterScope)
        views_.masterScope->setTraceColor(colour);

    auto* master = views_.leftTabView ? dynamic_cast<CViewContainer*>(views_.leftTabView->getPage(0)) : nullptr;
    if (master) {
        for (uint32_t i = 0; i < master->getNbViews(); ++i) {
            if (auto* knob = dynamic_cast<Knob2*>(master->getView(i))) {
                knob->setArcColor(colour);
                knob->invalid();
            }
        }
        std::vector<PushButton*> buttons;
        master->getChildViewsOfType<PushButton>(buttons, true);
        for (PushButton* button : buttons) {
            button->setFrameColor(colour);
            button->invalid();
        }
        if (views_.presetBar)
            views_.presetBar->setBackColor(colour.withAlpha(64));
    }
    const auto record = StripTextRecord{0, 0, colour.toString()}.encode();
    link_->sendBinaryMessage(command::kChangeLeftColor, record.data(), static_cast<uint32_t>(record.size()));
}

}  // namespace skinthunder
