// The effect's identity, parameters, program, pins, capabilities and the editor side.

#include "vst2/Vellumkit3.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/EngineLimits.h"
#include "platform/vst2/HostText.h"
#include "vst2/EffectEditorLink.h"
#include "vst2/NksEditorView.h"
#include "vst2/NksVendorCalls.h"

namespace skinthunder::nks {

namespace {

// What hosts show for every parameter of this deliverable.
struct ParamDescriptor {
    const char* name;
    const char* label;
    bool automatable;
};
constexpr ParamDescriptor kParamDescriptor{"Default", "", true};
constexpr const char* kOutOfRangeName = "Err out of range";

constexpr const char* kEffectName = "Tallowgong";
constexpr const char* kVendorName = "Marrowfeld";
constexpr const char* kProductName = "Tallowgong VST";

// The texts canDo answers 1 for; every other text answers -1.
constexpr const char* kCapabilities[] = {"NKSCallbacks", "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                                         "sendVstMidiEvent"};

bool isParameter(VstInt32 index) {
    return param::isValid(index);
}

}  // namespace

Vellumkit3::Vellumkit3(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kProgramCount, kParameterCount) {
    setUniqueID(kUniqueId);
    setVersion(1);
    setNumInputs(0);
    setNumOutputs(kOutputCount);
    canProcessReplacing();
    // The engine renders blocks up to its own largest; a host's larger blocks come in pieces.
    setLargestBlock(skinthunder::kMaxBlockSize);
    programsAreChunks();
    isSynth();
    engine().setOutputChannels(2);
    core.commands().setPresetFileReader([this](const std::string& path) { return readPresetFile(path); });
    // The editor announces itself to the host (effFlagsHasEditor); the effect owns it.
    setEditor(new NksEditorView(this, std::make_unique<EffectEditorLink>(this)));
}

Vellumkit3::~Vellumkit3() {
    // The editor works on the engine: it goes first.
    destroyEditor();
}

//--- parameters -------------------------------------------------------------------------

void Vellumkit3::applyHostValue(VstInt32 index, float value) {
    if (engine().applyParameter(index, value))
        changedForEditor.mark(index);
}

void Vellumkit3::applyWaitingValues() {
    waiting.take([this](int32_t id) {
        const float value = waitingValues[static_cast<size_t>(id)].load(std::memory_order_acquire);
        // A press was latched when it arrived (`setParameter`); the value waiting now may
        // already be its release.
        if (MomentaryPresses::isMomentaryParameter(id))
            core.applyHostValue(id, value, false);
        else
            applyHostValue(id, value);
    });
}

void Vellumkit3::setParameter(VstInt32 index, float value) {
    if (!isParameter(index) || !(value >= 0.0f && value <= 1.0f))
        return;
    if (!isResumed()) {
        applyHostValue(index, value);
        return;
    }
    if (MomentaryPresses::isMomentaryParameter(index) && MomentaryPresses::isPress(value))
        core.presses().latchParameterPress(index);
    waitingValues[static_cast<size_t>(index)].store(value, std::memory_order_release);
    waiting.mark(index);
}

float Vellumkit3::getParameter(VstInt32 index) {
    if (!isParameter(index))
        return 0.0f;
    if (waiting.isMarked(index))
        return waitingValues[static_cast<size_t>(index)].load(std::memory_order_acquire);
    return static_cast<float>(engine().parameter(index));
}

bool Vellumkit3::canParameterBeAutomated(VstInt32 index) {
    return isParameter(index) && kParamDescriptor.automatable;
}

void Vellumkit3::getParameterLabel(VstInt32 index, char* label) {
    if (label && isParameter(index))
        vst2::copyText(label, kParamDescriptor.label, kStagingTextSize);
}

void Vellumkit3::getParameterDisplay(VstInt32 index, char* text) {
    if (!text || !isParameter(index))
        return;
    // "%.3f" in every locale: the host's decimal comma must not change the text.
    char digits[32];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits - 1, getParameter(index), std::chars_format::fixed, 3);
    *(error == std::errc() ? end : digits) = '\0';
    vst2::copyText(text, digits, kStagingTextSize);
}

void Vellumkit3::getParameterName(VstInt32 index, char* text) {
    if (text)
        vst2::copyText(text, isParameter(index) ? kParamDescriptor.name : kOutOfRangeName, kStagingTextSize);
}

//--- the program --------------------------------------------------------------------------

void Vellumkit3::setProgramName(char* name) {
    if (name && getProgram() == 0)
        engine().setPresetName(name);
}

void Vellumkit3::getProgramName(char* name) {
    if (name && getProgram() == 0)
        vst2::copyText(name, engine().presetName().c_str(), kVstMaxProgNameLen + 1);
}

bool Vellumkit3::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!text || index != 0)
        return false;
    vst2::copyText(text, engine().presetName().c_str(), kVstMaxProgNameLen + 1);
    return true;
}

//--- identity -----------------------------------------------------------------------------

bool Vellumkit3::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    if (!properties || index < 0 || index >= kOutputCount)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "sknt out %1d", static_cast<int>(index + 1));
    // The first pair is the main stereo output; the others are single pins.
    properties->flags = index < 2 ? kVstPinIsActive | kVstPinIsStereo : kVstPinIsActive;
    return true;
}

bool Vellumkit3::getEffectName(char* name) {
    vst2::copyText(name, kEffectName, kVstMaxEffectNameLen);
    return name != nullptr;
}

bool Vellumkit3::getVendorString(char* text) {
    vst2::copyText(text, kVendorName, kVstMaxVendorStrLen);
    return text != nullptr;
}

bool Vellumkit3::getProductString(char* text) {
    vst2::copyText(text, kProductName, kVstMaxProductStrLen);
    return text != nullptr;
}

VstIntPtr Vellumkit3::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float /*opt*/) {
    return answerNksCall(index, value, ptr, stdout);
}

VstInt32 Vellumkit3::canDo(char* text) {
    if (!text)
        return -1;
    for (const char* capability : kCapabilities)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return -1;
}

void Vellumkit3::hostIdle() {
    engine().runMainThreadTasks();
}

//--- the editor side ----------------------------------------------------------------------

void Vellumkit3::attachEditor(PluginToEditor* editor, ParameterTarget* parameters) {
    reports.setEditor(editor);
    editorParameters = parameters;
}

void Vellumkit3::deliverToEditor() {
    core.reports().tick();
    // A value still waiting for the audio thread is newer than the engine's.
    changedForEditor.take([this](int32_t id) {
        if (editorParameters)
            deliverParameterChange(*editorParameters, id, getParameter(id));
    });
}

void Vellumkit3::syncParameters(const double* values) {
    if (!editorParameters)
        return;
    for (int32_t id = 0; id < param::kCount; ++id)
        deliverParameterChange(*editorParameters, id, values[id]);
}

}  // namespace skinthunder::nks
