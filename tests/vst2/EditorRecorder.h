#pragma once

// The editor side of the native effect as a test sees it: an editor that records what the
// effect hands it (the reports it needs and every parameter change).

#include "plugin/core/ParameterTarget.h"
#include "plugin/core/PluginToEditor.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::nkstest {

class EditorRecorder final : public PluginToEditor, public ParameterTarget {
public:
    // The sample display block lives on the heap and is zero-filled. sampleDisplayBlock hands the
    // effect a reference to it, so the effect writes straight into this storage.
    EditorRecorder() : block(std::make_unique<SampleDisplayBlock>()) {
        std::memset(block.get(), 0, sizeof(SampleDisplayBlock));
    }

    bool open = true;
    // Parameter changes in arrival order: id and value.
    std::vector<std::pair<int32_t, float>> changes;
    // Every waveform display mode set, in order.
    std::vector<int32_t> waveModes;
    NoteTable table{};
    // Stays -1 until the effect sets a preset index.
    int32_t presetIndex = -1;
    std::vector<uint8_t> componentState;
    std::unique_ptr<SampleDisplayBlock> block;
    DisplayRecord record{};
    // Counts refreshStripPage calls; record keeps only the latest one.
    int32_t records = 0;
    std::vector<double> playHeads;

    // The last value each id received.
    std::map<int32_t, float> lastValues() const {
        // Later entries overwrite earlier ones: changes {(5, 0.5), (5, 0.25)} give {5: 0.25}.
        std::map<int32_t, float> values;
        for (const auto& [id, value] : changes)
            values[id] = value;
        return values;
    }

    //--- ParameterTarget
    bool isOpen() const override { return open; }
    void parameterChanged(int32_t id, float value) override { changes.emplace_back(id, value); }
    void setKnobDragRange(double) override {}
    void setWaveformDisplayMode(int32_t mode) override { waveModes.push_back(mode); }
    void setOutputMenuValue(float) override {}

    //--- PluginToEditor
    void onMidiNote(int32_t, int32_t) override {}
    // Answers from the table last passed to setMidiAssignTable, which is all zeros before that.
    int32_t noteTableEntry(int32_t note) const override { return table[static_cast<size_t>(note)]; }
    void setPadValue(int32_t, float) override {}
    void setNoteLit(int32_t, bool) override {}
    void setMidiAssignTable(const NoteTable& received) override { table = received; }
    void refreshStripPage(const DisplayRecord& received) override {
        record = received;
        ++records;
    }
    SampleDisplayBlock& sampleDisplayBlock() override { return *block; }
    void redrawWaveformDisplay() override {}
    void updateLoopHandles() override {}
    void redrawStatusBar() override {}
    void setSampleInfo(const std::string&, const std::string&) override {}
    void addMasterScopeData(const int8_t*, int32_t) override {}
    void addStripScopeData(int32_t, const int8_t*, int32_t) override {}
    bool hasMasterMeters() const override { return false; }
    void showMasterMeterPeak(int32_t, float) override {}
    // 0.0 until a position is set, then the most recent one.
    double playHeadPosition() const override { return playHeads.empty() ? 0.0 : playHeads.back(); }
    void setPlayHeadPosition(double position) override { playHeads.push_back(position); }
    // Always reports 16 steps and no playing step (-1).
    int32_t sequencerStepCount(int32_t) const override { return 16; }
    int32_t sequencerPlayStep(int32_t) const override { return -1; }
    void setSequencerPlayStep(int32_t, int32_t) override {}
    void setSequencerSteps(const StepPattern&) override {}
    void setHostPlaying(bool) override {}
    void setCurrentPresetIndex(int32_t index) override { presetIndex = index; }
    // Copies the bytes, so the caller's buffer need not outlive the call.
    void setComponentStateCopy(const uint8_t* data, size_t size) override { componentState.assign(data, data + size); }
};

}  // namespace skinthunder::nkstest
