#pragma once

// What the plug-in tells an attached editor: what the processor reports (notes, display
// records, waveform blocks, scopes, meters, transport, presets), delivered by `EditorReports`
// (plugin/core/EditorReports.h), which checks every payload's size and range first: strips are
// 0..15, notes 0..127, sample counts within the scope arrays. Parameter changes reach the
// editor separately, through `ParameterTarget` (plugin/core/ParameterTarget.h).
//
// The editor implements this interface and attaches itself through
// `EditorToPlugin::connectEditor` in its `open`; it detaches in its `close`. The plug-in
// never owns the editor and never calls it while detached. Every call comes on the main
// thread: in VST3 from the controller's `notify`, in the native VST2 effect from the
// editor's own idle call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/DisplayRecords.h"
#include "engine/EngineLimits.h"
#include "engine/PatternPlayer.h"

namespace skinthunder {

class PluginToEditor {
public:
    using NoteTable = std::array<int32_t, kNoteCount>;  // MIDI note -> strip, -1 for none

    virtual ~PluginToEditor() = default;

    // True from the end of the editor's `open` to the start of its `close`. Several reports
    // reach the editor only while it is open.
    virtual bool isOpen() const = 0;

    //--- Notes ("MidiNote", "setmidiassign")
    // A note-on the processor played (status 144): flashes the note's pads, ends MIDI learn.
    virtual void onMidiNote(int32_t status, int32_t note) = 0;
    // The editor's copy of the note table: the strip that plays the note, or -1.
    virtual int32_t noteTableEntry(int32_t note) const = 0;
    // Every pad button of the strip (tag 16400 + strip) takes the value.
    virtual void setPadValue(int32_t strip, float value) = 0;
    // The note's cell of the MIDI page's note grid is lit or cleared; the grid redraws.
    virtual void setNoteLit(int32_t note, bool lit) = 0;
    // The processor's note table: replaces the editor's copy.
    virtual void setMidiAssignTable(const NoteTable& table) = 0;

    //--- Strip page and waveform ("updateDisplay", "setsampledata", "updateSampleDisplay",
    //--- "setsampleinfodata")
    virtual void refreshStripPage(const DisplayRecord& record) = 0;
    // The editor's waveform block, which the reports overwrite with the processor's.
    virtual SampleDisplayBlock& sampleDisplayBlock() = 0;
    virtual void redrawWaveformDisplay() = 0;
    // `LoopView::updateHandles`, then the loop view redraws.
    virtual void updateLoopHandles() = 0;
    virtual void redrawStatusBar() = 0;
    // The selected strip's sample path and sample folder.
    virtual void setSampleInfo(const std::string& path, const std::string& folder) = 0;

    //--- Scopes and meters ("AudioData", "ScopeData", "processmastervumeter")
    // Signed 8-bit scope samples, count 0..16384.
    virtual void addMasterScopeData(const int8_t* samples, int32_t count) = 0;
    virtual void addStripScopeData(int32_t strip, const int8_t* samples, int32_t count) = 0;
    // Whether both master meters (0 left, 1 right) exist.
    virtual bool hasMasterMeters() const = 0;
    // One report of a master meter's peak sum since the last one: the meter moves by its
    // ballistics (controls/MeterBallistics.h) and redraws.
    virtual void showMasterMeterPeak(int32_t channel, float peak) = 0;

    //--- Transport ("playhead", "updateseqplaybar", "stopseqplaybar", "hostplaying")
    virtual double playHeadPosition() const = 0;
    // Moves the waveform's play head (0..1 of the view width) and redraws it.
    virtual void setPlayHeadPosition(double position) = 0;
    virtual int32_t sequencerStepCount(int32_t strip) const = 0;
    virtual int32_t sequencerPlayStep(int32_t strip) const = 0;
    // Marks the playing step of a strip's step sequencer (-1: none) and redraws it.
    virtual void setSequencerPlayStep(int32_t strip, int32_t step) = 0;
    // The pattern a strip's sequencer plays ("setstepnotes"): its steps shown, none sent back.
    virtual void setSequencerSteps(const StepPattern& pattern) = 0;
    virtual void setHostPlaying(bool playing) = 0;

    //--- Presets ("sendcurrentpresetindex", "copycomponentchunk")
    virtual void setCurrentPresetIndex(int32_t index) = 0;
    // The engine's state chunk for the preset writer: replaces the editor's previous copy.
    // An empty chunk may come with a null pointer.
    virtual void setComponentStateCopy(const uint8_t* data, size_t size) = 0;
};

}  // namespace skinthunder
