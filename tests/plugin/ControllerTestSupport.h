/*
 * Helpers for the controller tests. ControllerHost builds a SkinthunderController, starts the
 * update handler and initialises the controller on a HostContext. Its destructor terminates and
 * releases the controller. It also builds binary, integer and float messages and delivers them
 * through notify. RecordingEditor and RecordingTarget implement the editor-side interfaces: each
 * call stores its arguments in public fields and appends one line of text to calls, so a test can
 * compare the order and content of what the controller sent.
 */
#pragma once

// Shared pieces of the controller tests: an initialised controller on the headless host's
// context, messages built the way the processor builds them, and a recording editor.

#include "controls/MeterBallistics.h"
#include "plugin/core/ParameterTarget.h"
#include "plugin/core/PluginToEditor.h"
#include "plugin/vst3/SkinthunderController.h"
#include "tools/vst3host/HostContext.h"

#include "base/source/updatehandler.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::test {

// Parameter dependents are notified through the module's update handler, which the module
// entry starts in a real bundle; a test program starts it itself.
inline void ensureUpdateHandler() {
    // Installs the handler only if none is set, so repeated calls across tests keep the same one.
    if (!Steinberg::FObject::getUpdateHandler())
        Steinberg::FObject::setUpdateHandler(Steinberg::UpdateHandler::instance());
}

// Narrows each TChar to a char, which is exact only for ASCII. A null pointer gives an empty
// string, and the loop stops at the first zero.
inline std::string toUtf8(const Steinberg::Vst::TChar* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// A controller initialised with the host's context, terminated and released at the end.
class ControllerHost {
public:
    // owned() adopts the created object's single reference, so callers pass a fresh object and
    // never release it. initialize's answer is stored in initResult rather than asserted, so each
    // test decides how to check it.
    explicit ControllerHost(SkinthunderController* created = new SkinthunderController())
        : controller(Steinberg::owned(created)) {
        ensureUpdateHandler();
        initResult = controller->initialize(context.unknown());
    }

    // The controller is terminated while its reference is still held, then released here.
    ~ControllerHost() {
        controller->terminate();
        controller = nullptr;
    }

    // Builds a "BinaryMessage" keyed by command, with size narrowed to uint32.
    Steinberg::IPtr<Steinberg::Vst::IMessage> binary(const char* command, const void* data, size_t size) {
        auto message = context.createMessage("BinaryMessage");
        message->getAttributes()->setBinary(command, data, static_cast<Steinberg::uint32>(size));
        return message;
    }

    Steinberg::tresult sendBinary(const char* command, const void* data, size_t size) {
        return controller->notify(binary(command, data, size));
    }

    Steinberg::tresult sendBinary(const char* command, const std::vector<uint8_t>& bytes) {
        return sendBinary(command, bytes.data(), bytes.size());
    }

    // Delivers one integer under the command key, the same way sendFloat delivers a double.
    Steinberg::tresult sendInt(const char* command, int64_t value) {
        auto message = context.createMessage("IntMessage");
        message->getAttributes()->setInt(command, value);
        return controller->notify(message);
    }

    Steinberg::tresult sendFloat(const char* command, double value) {
        auto message = context.createMessage("FloatMessage");
        message->getAttributes()->setFloat(command, value);
        return controller->notify(message);
    }

    // Declared before controller, so it is constructed first and destroyed last; the controller is
    // initialised with this context's unknown.
    skinthunder::vst3host::HostContext context;
    Steinberg::IPtr<SkinthunderController> controller;
    // Stays kResultFalse until the constructor stores initialize's answer.
    Steinberg::tresult initResult = Steinberg::kResultFalse;
};

// An editor that records what the controller hands it.
class RecordingEditor : public PluginToEditor {
public:
    // Zeroes the display block, fills the note table with -1, and gives each strip 16 steps and no
    // play step (-1).
    RecordingEditor() : block(std::make_unique<SampleDisplayBlock>()) {
        std::memset(block.get(), 0, sizeof(SampleDisplayBlock));
        noteTable.fill(-1);
        for (int s = 0; s < kStripCount; ++s) {
            stepCounts[s] = 16;
            playSteps[s] = -1;
        }
    }

    // Names of the calls in order, with their main argument ("onMidiNote 144 36").
    std::vector<std::string> calls;

    // isOpen and hasMasterMeters answer from these flags, so a test can turn the editor's answers
    // false.
    bool open = true;
    bool meters = true;
    NoteTable noteTable;
    NoteTable receivedTable{};
    std::unique_ptr<SampleDisplayBlock> block;
    std::string samplePath, sampleFolder;
    DisplayRecord lastRecord{};
    std::vector<int8_t> masterScope;
    int32_t scopeStrip = -1;
    std::vector<int8_t> stripScope;
    MeterState meterStates[2];
    double playHead = 0.0;
    int32_t stepCounts[kStripCount];
    int32_t playSteps[kStripCount];
    bool hostPlaying = false;
    int32_t presetIndex = -1;
    std::vector<uint8_t> componentState;

    bool isOpen() const override { return open; }

    void onMidiNote(int32_t status, int32_t note) override {
        record("onMidiNote " + std::to_string(status) + " " + std::to_string(note));
    }
    // Answers from the table the test sets for that note.
    int32_t noteTableEntry(int32_t note) const override { return noteTable[static_cast<size_t>(note)]; }
    void setPadValue(int32_t strip, float value) override {
        record("setPadValue " + std::to_string(strip) + " " + std::to_string(value));
    }
    void setNoteLit(int32_t note, bool lit) override {
        record("setNoteLit " + std::to_string(note) + (lit ? " on" : " off"));
    }
    void setMidiAssignTable(const NoteTable& table) override {
        receivedTable = table;
        record("setMidiAssignTable");
    }

    void refreshStripPage(const DisplayRecord& record_) override {
        lastRecord = record_;
        record("refreshStripPage");
    }
    SampleDisplayBlock& sampleDisplayBlock() override { return *block; }
    void redrawWaveformDisplay() override { record("redrawWaveformDisplay"); }
    void updateLoopHandles() override { record("updateLoopHandles"); }
    void redrawStatusBar() override { record("redrawStatusBar"); }
    void setSampleInfo(const std::string& path, const std::string& folder) override {
        samplePath = path;
        sampleFolder = folder;
        record("setSampleInfo");
    }

    void addMasterScopeData(const int8_t* samples, int32_t count) override {
        masterScope.assign(samples, samples + count);
        record("addMasterScopeData " + std::to_string(count));
    }
    void addStripScopeData(int32_t strip, const int8_t* samples, int32_t count) override {
        scopeStrip = strip;
        stripScope.assign(samples, samples + count);
        record("addStripScopeData " + std::to_string(strip) + " " + std::to_string(count));
    }
    bool hasMasterMeters() const override { return meters; }
    // As the editor's level meters do: each report moves the meter by its ballistics.
    void showMasterMeterPeak(int32_t channel, float peak) override {
        // channel indexes the two meter states, so it must be 0 or 1.
        applyMeterPeak(meterStates[channel], peak);
        record("showMasterMeterPeak " + std::to_string(channel));
    }

    double playHeadPosition() const override { return playHead; }
    void setPlayHeadPosition(double position) override {
        playHead = position;
        record("setPlayHeadPosition");
    }
    int32_t sequencerStepCount(int32_t strip) const override { return stepCounts[strip]; }
    int32_t sequencerPlayStep(int32_t strip) const override { return playSteps[strip]; }
    // Records the steps as '1' and '0' characters. For example, strip 2 with steps on, off, on
    // records "setSequencerSteps 2 101".
    void setSequencerSteps(const StepPattern& pattern) override {
        std::string steps;
        for (int32_t i = 0; i < pattern.stepCount; ++i)
            steps += pattern.steps[i] ? '1' : '0';
        record("setSequencerSteps " + std::to_string(pattern.strip) + " " + steps);
    }
    void setSequencerPlayStep(int32_t strip, int32_t step) override {
        playSteps[strip] = step;
        record("setSequencerPlayStep " + std::to_string(strip) + " " + std::to_string(step));
    }
    void setHostPlaying(bool playing) override {
        hostPlaying = playing;
        record("setHostPlaying");
    }

    void setCurrentPresetIndex(int32_t index) override {
        presetIndex = index;
        record("setCurrentPresetIndex");
    }
    void setComponentStateCopy(const uint8_t* data, size_t size) override {
        componentState.assign(data, data + size);
        record("setComponentStateCopy " + std::to_string(size));
    }

private:
    // Every override logs through here, so calls keeps the exact order of the controller's calls.
    void record(std::string call) { calls.push_back(std::move(call)); }
};

// An editor's parameter side that records what reaches it: "control <id> <value>",
// "knobs <value>", "wave mode <mode>", "out menu <value>", and every control value as it
// arrived.
class RecordingTarget : public ParameterTarget {
public:
    bool open = true;
    std::vector<std::string> calls;
    // Keeps each id and float as received, since the text in calls rounds values to to_string's
    // six decimals.
    std::vector<std::pair<int32_t, float>> controlValues;

    bool isOpen() const override { return open; }
    // Each control value is kept twice: raw in controlValues and as text in calls.
    void parameterChanged(int32_t id, float value) override {
        controlValues.emplace_back(id, value);
        calls.push_back("control " + std::to_string(id) + " " + std::to_string(value));
    }
    void setKnobDragRange(double value) override { calls.push_back("knobs " + std::to_string(value)); }
    void setWaveformDisplayMode(int32_t mode) override { calls.push_back("wave mode " + std::to_string(mode)); }
    void setOutputMenuValue(float value) override { calls.push_back("out menu " + std::to_string(value)); }
};

}  // namespace skinthunder::test
