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
#include "editor/TextCuts.h"
#include "editor/WindowSizeRules.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Guards every index into the per-strip arrays (the colours, the display record's names and
// colours), so a strip outside 0 to kStripCount - 1 falls back instead of reading past them.
bool isStripIndex(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}

// A colour text of the record parsed over opaque white.
CColor parsedColour(const std::string& text) {
    // The result of fromString is not checked, so the caller gets whatever it leaves in the white
    // start value.
    CColor colour = kWhiteCColor;
    CColor::fromString(text, colour);
    return colour;
}

// Indexed by note % 12, so MIDI note 0 is C; note 61 gives 61 % 12 = 1, "C#".
const char* const kNoteLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

//--- Parameter changes -------------------------------------------------------------------------

void SkinthunderEditor::parameterChanged(int32_t id, float value) {
    // The control registered for this id shows the value first; then the left panel and, only if
    // it doesn't take the id, the strip page get their turn.
    if (CControl* control = registry_.controlOf(id)) {
        control->setValueNormalized(value);
        control->invalid();
    }
    // The pages the tab views show follow their parameters too (a restored state, a host).
    if (master_.followParameter(id, value))
        return;
    stripPage_.followParameter(id, value);
}

void SkinthunderEditor::setKnobDragRange(double knobSpeed) {
    // Every knob's sensitivity is its step count over one shared range, so all knobs travel their
    // full span over the same drag distance: 100 steps over a range of 200 gives 0.5. The two knob
    // types are gathered in separate lists because they are different classes.
    const double range = knobDragRange(knobSpeed);
    std::vector<Knob*> knobs;
    mixer_.collectKnobs(knobs);
    stripPage_.collectKnobs(knobs);
    for (Knob* knob : knobs)
        knob->setSensitivity(knob->getSteps() / range);

    std::vector<Knob2*> masterKnobs;
    master_.collectKnobs(masterKnobs);
    for (Knob2* knob : masterKnobs)
        knob->setSensitivity(knob->getSteps() / range);
}

void SkinthunderEditor::setWaveformDisplayMode(int32_t mode) {
    stripPage_.setWaveformDisplayMode(mode);
}

void SkinthunderEditor::setOutputMenuValue(float value) {
    stripPage_.setOutputMenuValue(value);
}

//--- Notes and pads ----------------------------------------------------------------------------

void SkinthunderEditor::onMidiNote(int32_t status, int32_t note) {
    // Status 144 is a note-on on the first MIDI channel; any other status turns the pad off.
    float padValue = 0.f;
    if (status == 144) {
        padValue = 1.f;
        // A note-on during MIDI learn with a valid strip ends the learn: it asks for the new
        // assignment table, then stops the wait.
        if (midiLearn_ && isStripIndex(learnStrip_)) {
            link_->sendIntMessage(command::kGetMidiAssign, 1);
            link_->sendIntMessage(command::kStopWaitForMidi, 0);
            midiLearn_ = false;
            learnStrip_ = -1;
        }
    }
    // Maps the note to its strip through the assignment table; an unassigned or out-of-range note
    // gives -1.
    setPadValue(noteTableEntry(note), padValue);
    if (status == 144 && views_.waitView && views_.waitView->isVisible())
        views_.waitView->setVisible(false);
}

void SkinthunderEditor::setPadValue(int32_t strip, float value) {
    mixer_.setPadValue(strip, value);
}

void SkinthunderEditor::setNoteLit(int32_t note, bool lit) {
    if (views_.noteGrid)
        views_.noteGrid->setNoteLit(note, lit);
}

void SkinthunderEditor::setMidiAssignTable(const NoteTable& table) {
    // Pads are cleared because their lit state was found through the old table and may no longer
    // match any note.
    noteTable_ = table;
    for (int32_t s = 0; s < kStripCount; ++s)
        setPadValue(s, 0.f);
    if (views_.noteGrid)
        views_.noteGrid->invalid();
    // The strip page's notes come from the table: a learn or a removal shows at once.
    showAssignedNotes(selectedStrip());
}

int32_t SkinthunderEditor::noteTableEntry(int32_t note) const {
    // Returns -1 for a note outside 0 to kNoteCount - 1 as well as for an unassigned one.
    return note >= 0 && note < kNoteCount ? noteTable_[static_cast<size_t>(note)] : -1;
}

//--- Waveform and play head --------------------------------------------------------------------

void SkinthunderEditor::redrawWaveformDisplay() {
    stripPage_.redrawWaveform();
}

void SkinthunderEditor::updateLoopHandles() {
    stripPage_.updateLoopHandles();
}

void SkinthunderEditor::redrawStatusBar() {
    stripPage_.redrawStatusBar();
}

void SkinthunderEditor::setSampleInfo(const std::string& path, const std::string& folder) {
    // Kept only so that the next refreshStripPage can hand them to the strip page.
    samplePath_ = path;
    sampleFolder_ = folder;
}

double SkinthunderEditor::playHeadPosition() const {
    return stripPage_.playHeadPosition();
}

void SkinthunderEditor::setPlayHeadPosition(double position) {
    stripPage_.setPlayHeadPosition(position);
}

//--- Scopes, meters, sequencers ----------------------------------------------------------------

void SkinthunderEditor::addMasterScopeData(const int8_t* samples, int32_t count) {
    master_.addScopeData(samples, count);
}

void SkinthunderEditor::addStripScopeData(int32_t strip, const int8_t* samples, int32_t count) {
    mixer_.addScopeData(strip, samples, count);
}

bool SkinthunderEditor::hasMasterMeters() const {
    return master_.hasMeters();
}

void SkinthunderEditor::showMasterMeterPeak(int32_t channel, float peak) {
    master_.showMeterPeak(channel, peak);
}

int32_t SkinthunderEditor::sequencerStepCount(int32_t strip) const {
    return sampleRows_.stepCount(strip);
}

int32_t SkinthunderEditor::sequencerPlayStep(int32_t strip) const {
    return sampleRows_.playStep(strip);
}

void SkinthunderEditor::setSequencerPlayStep(int32_t strip, int32_t step) {
    sampleRows_.setPlayStep(strip, step);
}

void SkinthunderEditor::setSequencerSteps(const StepPattern& pattern) {
    sampleRows_.setSteps(pattern);
}

//--- Strip names and colours -------------------------------------------------------------------

std::string SkinthunderEditor::stripName(int32_t strip) const {
    if (!isStripIndex(strip))
        return {};
    // strnlen stops at the field's size, so a name that fills the fixed field with no terminator
    // is still cut at its end.
    const char* name = displayRecord_.stripName[strip];
    return std::string(name, strnlen(name, sizeof(displayRecord_.stripName[strip])));
}

CColor SkinthunderEditor::stripColor(int32_t strip) const {
    return isStripIndex(strip) ? stripColours_[strip] : defaultStripColour_;
}

void SkinthunderEditor::setStripColor(const CColor& colour, int32_t strip, bool send) {
    // The colour is stored only once the mixer has taken it; a refused colour leaves the stored
    // one, the strip page and the processor unchanged.
    if (!isStripIndex(strip) || !mixer_.setStripColour(strip, colour))
        return;
    stripColours_[strip] = colour;

    if (strip == selectedStrip())
        stripPage_.setStripColour(colour);
    // Colours that come from the processor are sent back too; the loop in refreshStripPage relies
    // on an unchanged colour having no effect there.
    if (send) {
        const auto record = StripTextRecord{strip, 0, colour.toString()}.encode();
        link_->sendBinaryMessage(command::kChangeStripColor, record.data(), static_cast<uint32_t>(record.size()));
    }
}

void SkinthunderEditor::setLeftColor(const CColor& colour) {
    leftColour_ = colour;
    master_.setColour(colour);
    // The left panel has no strip, so the record's strip field is 0.
    const auto record = StripTextRecord{0, 0, colour.toString()}.encode();
    link_->sendBinaryMessage(command::kChangeLeftColor, record.data(), static_cast<uint32_t>(record.size()));
}

//--- The display record ------------------------------------------------------------------------

std::vector<std::string> SkinthunderEditor::midiNoteName(int32_t strip) const {
    // The Middle C setting picks the octave numbering: note 60 becomes C4 with the setting at or
    // above 0.5 and C3 below it.
    const int32_t octaveShift = readParam(param::kMiddleC) >= 0.5 ? 1 : 2;
    std::vector<std::string> names;
    // Lists every note mapped to the strip, in rising order, so a strip with several notes shows
    // them all.
    for (int32_t note = 0; note < kNoteCount; ++note)
        if (noteTable_[static_cast<size_t>(note)] == strip)
            names.push_back(std::string(kNoteLetters[note % 12]) + std::to_string(note / 12 - octaveShift));
    if (names.empty())
        names.push_back("Not Assigned");
    return names;
}

void SkinthunderEditor::showAssignedNotes(int32_t strip) {
    std::string notes;
    for (const std::string& name : midiNoteName(strip))
        notes += (notes.empty() ? "" : " | ") + name;
    stripPage_.showAssignedNotes(notes);
}

// The display record shown in the window: the selected strip's page, every strip's name,
// random flag and colour, the preset name, and the highlight of the selected strip in the
// mixer and the sample rows.
void SkinthunderEditor::refreshStripPage(const DisplayRecord& record) {
    // While the window is closed the record is dropped rather than stored, so the next refresh
    // after opening must bring a full one.
    if (!open_)
        return;
    displayRecord_ = record;
    // selectedStrip() indexes the strip containers and colours directly below, so it has to be a
    // valid strip here.
    const int32_t s = selectedStrip();

    if (mixer_.views().stripContainers[s]) {
        mixer_.highlightStrip(s);
        if (CFrame* current = getFrame())
            current->invalid();
    }
    const StripPage::ReadParam read = [this](int32_t id) { return readParam(id); };
    stripPage_.showStrip(s, record, samplePath_, sampleFolder_, read);
    // A record that restored the note table has made the editor's copy stale, so a fresh one is
    // requested.
    if (record.noteTableRestored)
        link_->sendIntMessage(command::kGetMidiAssign, 1);
    showAssignedNotes(s);
    presetBar_.showPresetName(fixedText(record.presetName));
    mixer_.showRecord(record);

    // Colours: the processor keeps them; an unchanged colour sent back changes nothing there.
    for (int32_t i = 0; i < kStripCount; ++i) {
        const std::string text = fixedText(record.stripColor[i]);
        // An empty colour text leaves that strip's current colour as it is.
        if (!text.empty())
            setStripColor(parsedColour(text), i, true);
    }
    const std::string left = fixedText(record.leftColor);
    if (!left.empty())
        setLeftColor(parsedColour(left));

    // Runs after the colour loop, so the settings and the sample rows show the colours this record
    // has just set.
    stripPage_.showStripSettings(s, stripColours_[s], read);
    sampleRows_.showRecord(record, stripColours_, s);
}

}  // namespace skinthunder
