#pragma once

// The binary interface between a VST 2.4 host and a plug-in, as both sides see it in memory.
//
// A host loads the plug-in's shared library, calls its entry `VSTPluginMain (callback)` with a
// host callback and gets back an `AEffect` record. From then on the host talks to the plug-in
// through the record's function pointers (above all `dispatcher`, which carries every opcode
// below), and the plug-in talks to the host through the callback with the `audioMaster` opcodes.
// Every record here is shared memory between two separately built programs: its size and the
// offset of every field are fixed for x86-64 and pinned by the static_asserts at the end.

#include <cstddef>
#include <cstdint>

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstInt64 = int64_t;
using VstIntPtr = intptr_t;

struct AEffect;

// The host callback and the plug-in's entry points of the record. All take the record first.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// A four-character code as one 32-bit number, the first character in the most significant byte.
constexpr VstInt32 vstFourCharCode(char a, char b, char c, char d) {
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = vstFourCharCode('V', 's', 't', 'P');
// The interface version a 2.4 plug-in and host report (audioMasterVersion, effGetVstVersion).
constexpr VstInt32 kVstVersion = 2400;

// The plug-in record. The plug-in owns it; the host reads it and calls through it.
struct AEffect {
    VstInt32 magic;                        // kEffectMagic
    AEffectDispatcherProc dispatcher;      // every effect opcode
    AEffectProcessProc process;            // accumulating process, superseded by processReplacing
    AEffectSetParameterProc setParameter;  // any thread
    AEffectGetParameterProc getParameter;  // any thread
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                   // VstAEffectFlags
    VstIntPtr resvd1;                                 // reserved for the host, 0
    VstIntPtr resvd2;                                 // reserved for the host, 0
    VstInt32 initialDelay;                            // latency in samples
    VstInt32 realQualities;                           // unused, 0
    VstInt32 offQualities;                            // unused, 0
    float ioRatio;                                    // output frames per input frame, 1
    void* object;                                     // the plug-in's own object
    void* user;                                       // free for the host's use
    VstInt32 uniqueID;                                // four-character identity
    VstInt32 version;                                 // the plug-in's version number
    AEffectProcessProc processReplacing;              // 32-bit audio, outputs overwritten
    AEffectProcessDoubleProc processDoubleReplacing;  // 64-bit audio, only with effFlagsCanDoubleReplacing
    char future[56];                                  // reserved, zero
};

// AEffect::flags.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The host's calls of the plug-in: AEffect::dispatcher (opcode, index, value, ptr, opt).
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose = 1,            // the plug-in deletes itself; the record is gone afterwards
    effSetProgram = 2,       // value: program
    effGetProgram = 3,       // returns the program
    effSetProgramName = 4,   // ptr: text, at most kVstMaxProgNameLen characters are read
    effGetProgramName = 5,   // ptr: buffer of kVstMaxProgNameLen + 1 bytes
    effGetParamLabel = 6,    // index, ptr: buffer of kVstExtMaxParamStrLen bytes
    effGetParamDisplay = 7,  // index, ptr: buffer of kVstExtMaxParamStrLen bytes
    effGetParamName = 8,     // index, ptr: buffer of kVstExtMaxParamStrLen bytes
    effSetSampleRate = 10,   // opt: rate in Hz
    effSetBlockSize = 11,    // value: largest block in frames
    effMainsChanged = 12,    // value: 1 resume, 0 suspend
    effEditGetRect = 13,     // ptr: ERect** that receives the editor's rectangle
    effEditOpen = 14,        // ptr: the parent window (an X11 window id on Linux)
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,               // ptr: void** that receives the block, index: 1 = program only; returns the size
    effSetChunk = 24,               // ptr: the block, value: its size, index: 1 = program only
    effProcessEvents = 25,          // ptr: VstEvents*
    effCanBeAutomated = 26,         // index
    effString2Parameter = 27,       // index, ptr: text
    effGetProgramNameIndexed = 29,  // index: program, value: category, ptr: buffer of kVstMaxProgNameLen + 1
    effGetInputProperties = 33,     // index: pin, ptr: VstPinProperties*
    effGetOutputProperties = 34,    // index: pin, ptr: VstPinProperties*
    effGetPlugCategory = 35,        // returns a VstPlugCategory
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,         // value: 1 bypass
    effGetEffectName = 45,     // ptr: buffer of kVstMaxEffectNameLen bytes
    effGetVendorString = 47,   // ptr: buffer of kVstMaxVendorStrLen bytes
    effGetProductString = 48,  // ptr: buffer of kVstMaxProductStrLen bytes
    effGetVendorVersion = 49,
    effVendorSpecific = 50,  // index, value, ptr, opt: by agreement
    effCanDo = 51,           // ptr: text; returns 1 yes, -1 no, 0 don't know
    effGetTailSize = 52,     // 0 = unknown, 1 = no tail, otherwise the tail in frames
    effIdle = 53,            // periodic main-thread call of hosts that offer it
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,  // index: character, value: virtual key, opt: modifiers
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,  // value: knob mode
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,  // value: VstProcessPrecision
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// The highest opcode of the 2.4 interface.
constexpr VstInt32 kVstLastEffectOpcode = effGetNumMidiOutputChannels;

// The plug-in's calls of the host: the host callback (effect, opcode, index, value, ptr, opt).
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,  // index: parameter, opt: value
    audioMasterVersion = 1,   // returns the host's interface version (2400); 0 = no plug-in wanted
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,       // value: 1
    audioMasterGetTime = 7,        // value: VstTimeInfoFlags the plug-in needs; returns a VstTimeInfo* or 0
    audioMasterProcessEvents = 8,  // ptr: VstEvents* the plug-in sends
    audioMasterIOChanged = 13,     // inputs, outputs or latency changed
    audioMasterSizeWindow = 15,    // index: width, value: height; returns 1 when done
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,   // ptr: buffer of kVstMaxVendorStrLen bytes
    audioMasterGetProductString = 33,  // ptr: buffer of kVstMaxProductStrLen bytes
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,  // ptr: text
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,  // index: parameter
    audioMasterEndEdit = 44,    // index: parameter
};

// Text sizes in bytes, terminating zero included, unless a comment says otherwise.
enum VstStringConstants : VstInt32 {
    kVstMaxProgNameLen = 24,  // characters; buffers hold one more byte for the zero
    kVstMaxParamStrLen = 8,   // the interface's original limit, too short for real names
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
};
// Parameter names, labels and displays: hosts reserve at least this much, and plug-ins rely on
// it for names longer than kVstMaxParamStrLen. Texts are cut to this size, zero included.
constexpr VstInt32 kVstExtMaxParamStrLen = 32;

// effGetPlugCategory.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// effSetProcessPrecision.
enum VstProcessPrecision : VstInt32 {
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// A rectangle in pixels (the editor's size).
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// One event of a VstEvents list; `type` tells its real layout.
enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;     // of the whole event record minus the first two fields
    VstInt32 deltaFrames;  // frame offset in the coming block
    VstInt32 flags;
    char data[16];
};

enum VstMidiEventFlags : VstInt32 {
    kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiEvent {
    VstInt32 type;  // kVstMidiType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;  // VstMidiEventFlags
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];  // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A list of event pointers. The record is declared with room for two; senders allocate room
// for `numEvents`.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

// The host's transport as the plug-in asks for it with audioMasterGetTime.
struct VstTimeInfo {
    double samplePos;  // project position in samples
    double sampleRate;
    double nanoSeconds;    // system time
    double ppqPos;         // project position in quarter notes
    double tempo;          // beats per minute
    double barStartPos;    // last bar start in quarter notes
    double cycleStartPos;  // in quarter notes
    double cycleEndPos;    // in quarter notes
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;  // VstTimeInfoFlags
};

enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// One input or output pin as the host lists it.
struct VstPinProperties {
    char label[kVstMaxLabelLen];
    VstInt32 flags;  // VstPinPropertiesFlags
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,  // the pin is the first of a stereo pair
    kVstPinUseSpeaker = 1 << 2,
};

// VstPinProperties::arrangementType.
enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

// A key of effEditKeyDown / effEditKeyUp.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// ---- the layout both sides rely on (x86-64) ---------------------------------------------
static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(sizeof(AEffect) == 192, "AEffect");
static_assert(offsetof(AEffect, magic) == 0, "AEffect::magic");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect::dispatcher");
static_assert(offsetof(AEffect, process) == 16, "AEffect::process");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect::setParameter");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect::getParameter");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect::numPrograms");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect::numParams");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect::numInputs");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect::numOutputs");
static_assert(offsetof(AEffect, flags) == 56, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect::resvd1");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect::resvd2");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect::initialDelay");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect::realQualities");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect::offQualities");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 96, "AEffect::object");
static_assert(offsetof(AEffect, user) == 104, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 116, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "AEffect::future");

static_assert(sizeof(ERect) == 8, "ERect");
static_assert(offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6, "ERect");

static_assert(sizeof(VstEvent) == 32, "VstEvent");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8, "VstMidiEvent::deltaFrames");
static_assert(offsetof(VstMidiEvent, flags) == 12, "VstMidiEvent::flags");
static_assert(offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent::noteLength");
static_assert(offsetof(VstMidiEvent, noteOffset) == 20, "VstMidiEvent::noteOffset");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent::midiData");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent::detune");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent::noteOffVelocity");

static_assert(sizeof(VstEvents) == 32, "VstEvents");
static_assert(offsetof(VstEvents, reserved) == 8, "VstEvents::reserved");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents::events");

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo::ppqPos");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo::tempo");
static_assert(offsetof(VstTimeInfo, barStartPos) == 40, "VstTimeInfo::barStartPos");
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48, "VstTimeInfo::cycleStartPos");
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56, "VstTimeInfo::cycleEndPos");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo::timeSigNumerator");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68, "VstTimeInfo::timeSigDenominator");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo::smpteOffset");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo::smpteFrameRate");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo::samplesToNextClock");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo::flags");

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties::flags");
static_assert(offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties::arrangementType");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties::shortLabel");

static_assert(sizeof(VstKeyCode) == 8, "VstKeyCode");
