#pragma once

// The native VST2 effect of the SkinthunderNKS deliverable: the plug-in core
// (plugin/core/PluginCore.h) behind our VST2 bases, in place of the VST3 processor and controller.
// It declares the instrument to the host (unique id "Vlk2", 1184 parameters all titled
// "Default", one program, 32 outputs, MIDI in), renders the 16 stereo buses into outputs 2k
// and 2k+1, keeps the engine's state as the VST2 chunk, answers the NKS hosts' vendor calls,
// and serves its editor directly: commands are direct calls of `handleMessage`, presets are
// read from their files here, and the editor's idle call delivers the core's reports.
//
// The class shares its name with the VST3 processor; it lives in its own namespace and only
// the SkinthunderNKS binary and its tests build it.
//
// Threads (the engine's contract is engine/SkinthunderSynth.h):
//  * audio thread: `processEvents`, `processReplacing`. They allocate nothing, lock nothing.
//    Notes wait in a fixed list for the sub-block that holds their frame; each block starts
//    with the host's transport, then the host's parameter values that arrived meanwhile.
//  * any host thread: `setParameter`, `getParameter`. While the effect is resumed a value
//    waits for the next block (the audio thread applies it, as the engine requires); while
//    suspended it is applied at once. `getParameter` answers a waiting value.
//  * main thread: everything else, the dispatcher and the editor's calls. A parameter change
//    the engine took marks its id; the editor shows the marked values at its next idle call.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SkinthunderSynth.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/core/EditorReports.h"
#include "plugin/core/ParameterTarget.h"
#include "plugin/core/PluginCore.h"
#include "vst2/ParameterMarks.h"
#include "vst2/PendingNotes.h"

namespace skinthunder::nks {

class Vellumkit3 final : public AudioEffectX, private ParameterSync {
public:
    static constexpr VstInt32 kUniqueId = vstFourCharCode('V', 'l', 'k', '2');
    static constexpr VstInt32 kProgramCount = 1;
    static constexpr VstInt32 kParameterCount = param::kCount;
    static constexpr VstInt32 kOutputCount = 2 * kBusCount;
    static constexpr VstInt32 kVendorVersion = 1101;

    // `handleMessage` kinds: an integer command ("IntMessage" elsewhere) and a data command
    // ("BinaryMessage").
    static constexpr int32_t kIntCommand = 1;
    static constexpr int32_t kDataCommand = 2;

    explicit Vellumkit3(audioMasterCallback audioMaster);
    ~Vellumkit3() override;

    //--- AudioEffect
    void resume() override;
    void suspend() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    //--- AudioEffectX
    VstInt32 processEvents(VstEvents* events) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 canDo(char* text) override;
    // Work the audio thread asked for (a random kit, a pad's preview), also while no editor
    // window is open.
    void hostIdle() override;

    //--- The editor's commands (main thread)
    // kDataCommand: `number` is the payload's size in bytes; kIntCommand: `number` is the value
    // and `bytes` is not read. True exactly when the command's handler answers success.
    bool handleMessage(int32_t kind, const char* command, int64_t number, const void* bytes);
    // Loads a VST3 preset file into the engine, tracing what it reads on standard output
    // (vst2/PresetFileImport.h). When a state was taken, every parameter but the RANDOM KIT
    // button (191) is marked for the editor.
    bool readPresetFile(const std::string& path);

    //--- The editor side (main thread)
    // The editor's reports and parameter changes go to `editor` and `parameters` from now on;
    // null for both detaches them.
    void attachEditor(PluginToEditor* editor, ParameterTarget* parameters);
    // One idle call of the open editor: the core's reports, then the marked parameter values.
    void deliverToEditor();
    SkinthunderSynth& engine() { return core.engine(); }

private:
    void syncParameters(const double* values) override;
    // Applies a host value to the engine and marks it for the editor when it changed.
    void applyHostValue(VstInt32 index, float value);
    void applyWaitingValues();

    EditorReports reports{*this};
    DirectReportSink sink{reports};
    PluginCore core{sink, CommandHandler::Dialect::DirectCalls, TimerReports::Options{false}};
    ParameterTarget* editorParameters = nullptr;

    // Host values waiting for the next block, and the ids whose new value the editor shows.
    ParameterMarks waiting;
    std::array<std::atomic<float>, param::kCount> waitingValues{};
    ParameterMarks changedForEditor;

    PendingNotes notes;
    // The block handed out by the last getChunk, kept until the next get or set.
    std::vector<uint8_t> chunk;
};

}  // namespace skinthunder::nks
