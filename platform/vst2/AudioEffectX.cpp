/*
 * Extends the base dispatcher with the VST2 2.x opcodes and wraps the host calls a 2.x plug-in
 * makes. dispatcher handles its own opcodes and passes every other one to AudioEffect::dispatcher,
 * so the base checks still apply there. Texts pass through a zeroed staging buffer, pin properties
 * through a zeroed local struct, and host results wider than 32 bits become 0 through toInt32.
 */
#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/HostText.h"

#include <cstring>
#include <limits>

namespace {

bool fitsInt32(VstIntPtr value) {
    return value >= std::numeric_limits<VstInt32>::min() && value <= std::numeric_limits<VstInt32>::max();
}

// Out-of-range host values become 0, the same answer as a host that does not respond.
VstInt32 toInt32(VstIntPtr value) {
    return fitsInt32(value) ? static_cast<VstInt32>(value) : 0;
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

VstPlugCategory AudioEffectX::getPlugCategory() {
    // Only the synth flag is consulted; without it the category is unknown unless a derived class
    // overrides this.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Shared by the text opcodes below; zeroed so an operation that returns true without writing
    // yields an empty text.
    char staging[kStagingTextSize] = {};
    // Identity texts: the operation fills the staging buffer, the host gets at most `limit`.
    const auto identityText = [&](bool (AudioEffectX::*get)(char*), VstInt32 limit) -> VstIntPtr {
        // A getter that returns false leaves the host buffer untouched and the opcode answers 0.
        if (!ptr || !(this->*get)(staging))
            return 0;
        vst2::copyText(static_cast<char*>(ptr), staging, static_cast<size_t>(limit));
        return 1;
    };
    const auto pinProperties = [&](bool (AudioEffectX::*get)(VstInt32, VstPinProperties*)) -> VstIntPtr {
        if (!ptr || index < 0)
            return 0;
        // Zero-initialised so fields the getter does not set reach the host as 0.
        VstPinProperties properties{};
        if (!(this->*get)(index, &properties))
            return 0;
        // Both labels are terminated whatever the getter wrote, before the whole struct is copied
        // into the host's buffer.
        properties.label[sizeof properties.label - 1] = '\0';
        properties.shortLabel[sizeof properties.shortLabel - 1] = '\0';
        std::memcpy(ptr, &properties, sizeof properties);
        return 1;
    };

    switch (opcode) {
        case effProcessEvents:
            return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            if (!ptr)
                return 0;
            // The host's text is bounded to kStagingTextSize in staging, so string2parameter gets
            // a terminated, writable string.
            vst2::copyText(staging, static_cast<const char*>(ptr), sizeof staging);
            return string2parameter(index, staging) ? 1 : 0;
        case effGetProgramNameIndexed:
            // value carries the category and index the program; a category beyond 32 bits becomes
            // 0.
            if (!ptr || !getProgramNameIndexed(toInt32(value), index, staging))
                return 0;
            vst2::copyText(static_cast<char*>(ptr), staging, kVstMaxProgNameLen + 1);
            return 1;
        case effGetInputProperties:
            return pinProperties(&AudioEffectX::getInputProperties);
        case effGetOutputProperties:
            return pinProperties(&AudioEffectX::getOutputProperties);
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName:
            return identityText(&AudioEffectX::getEffectName, kVstMaxEffectNameLen);
        case effGetVendorString:
            return identityText(&AudioEffectX::getVendorString, kVstMaxVendorStrLen);
        case effGetProductString:
            return identityText(&AudioEffectX::getProductString, kVstMaxProductStrLen);
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        case effCanDo:
            if (!ptr)
                return 0;
            vst2::copyText(staging, static_cast<const char*>(ptr), sizeof staging);
            // The host's query is bounded the same way, and canDo's answer goes back unchanged.
            return canDo(staging);
        case effGetTailSize:
            return getGetTailSize();
        case effIdle:
            hostIdle();
            // hostIdle's result is not consulted; the opcode always answers 1.
            return 1;
        case effGetVstVersion:
            return getVstVersion();
        case effEditKeyDown:
        case effEditKeyUp: {
            if (!editor)
                return 0;
            // index, value and opt become the key code's three fields in that order, the last two
            // narrowed to unsigned char.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
        }
        case effSetEditKnobMode:
            return editor && editor->setKnobMode(toInt32(value)) ? 1 : 0;
        case effStartProcess:
            return startProcess();
        case effStopProcess:
            return stopProcess();
        case effSetProcessPrecision:
            return setProcessPrecision(toInt32(value)) ? 1 : 0;
        case effGetNumMidiInputChannels:
            return getNumMidiInputChannels();
        case effGetNumMidiOutputChannels:
            return getNumMidiOutputChannels();
        default:
            // Every opcode not listed above falls through to the base, including effClose, which
            // deletes this object.
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

//--- calls of the host --------------------------------------------------------------------

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
    // The host's answer is taken as a pointer; without a host it is null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::wantEvents(VstInt32 filter) {
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    // Success requires the host to answer exactly 1, and a null list is never sent.
    return events && callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::getHostVendorString(char* text) {
    // The host writes into a buffer larger than it was promised; the caller gets the promise.
    char staging[kStagingTextSize] = {};
    const bool given = callHost(audioMasterGetVendorString, 0, 0, staging) != 0;
    // If the host declines, text still receives an empty, terminated string.
    vst2::copyText(text, given ? staging : "", kVstMaxVendorStrLen);
    return given;
}

bool AudioEffectX::getHostProductString(char* text) {
    char staging[kStagingTextSize] = {};
    const bool given = callHost(audioMasterGetProductString, 0, 0, staging) != 0;
    vst2::copyText(text, given ? staging : "", kVstMaxProductStrLen);
    return given;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
    return toInt32(callHost(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::canHostDo(const char* text) {
    // A null query is not sent to the host and answers 0.
    return text ? toInt32(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text))) : 0;
}

bool AudioEffectX::ioChanged() {
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index) {
    return callHost(audioMasterEndEdit, index) != 0;
}

VstInt32 AudioEffectX::getCurrentProcessLevel() {
    return toInt32(callHost(audioMasterGetCurrentProcessLevel));
}
