#pragma once

// What an AAX host receives from this layer: the registered plug-in (IAaxPluginDefinition), one
// component per variant (IAaxComponentDefinition, reached by index with ACFRegisterComponent),
// and the effects a component's class factory makes (IAaxEffect). Records cross the interface
// by value in fixed layouts, texts cut to their fields and always zero-terminated.

#include "platform/aax/AcfUnknown.h"

#include <cstddef>

constexpr size_t kAaxNameSize = 64;
constexpr size_t kAaxEffectIdSize = 128;

struct AaxPluginInfo {
    char manufacturerName[kAaxNameSize];
    char productName[kAaxNameSize];
    char category[kAaxNameSize];
    acfUInt32 manufacturerId;
    acfUInt32 productId;
    acfSInt32 version;
    acfUInt32 componentCount;
    uint8_t vst3ClassId[16];
    acfSInt32 hasPageTable;
};
static_assert(sizeof(AaxPluginInfo) == 3 * 64 + 4 * 4 + 16 + 4, "AaxPluginInfo");

struct AaxComponentInfo {
    char effectId[kAaxEffectIdSize];
    char name[kAaxNameSize];
    acfCLSID classId;  // what ACFGetClassFactory takes for this component's effects
    acfUInt32 manufacturerId;
    acfUInt32 productId;
    acfUInt32 nativeId;
    acfUInt32 audioSuiteId;
    acfSInt32 inputChannels;
    acfSInt32 outputChannels;
    acfSInt32 sideChainInputChannels;
    acfSInt32 latency;
    acfUInt32 midiInputCount;
    acfUInt32 midiOutputCount;
    acfUInt32 auxOutputCount;
    acfUInt32 meterCount;
};
static_assert(sizeof(AaxComponentInfo) == 128 + 64 + 16 + 12 * 4, "AaxComponentInfo");
static_assert(offsetof(AaxComponentInfo, classId) == 192, "AaxComponentInfo::classId");

struct AaxMidiPortInfo {
    char name[kAaxNameSize];
    acfUInt32 channelMask;
};
static_assert(sizeof(AaxMidiPortInfo) == 68, "AaxMidiPortInfo");

struct AaxAuxOutputInfo {
    char name[kAaxNameSize];
    acfSInt32 channels;
};
static_assert(sizeof(AaxAuxOutputInfo) == 68, "AaxAuxOutputInfo");

// The host's transport at the first frame of the coming Render call. Positions count quarter
// notes (and samples) from the session's start; a field the host does not know is 0, and a
// tempo or time signature of 0 leaves it out.
struct AaxTransportInfo {
    double tempo;                  // quarter notes per minute
    double songPositionQuarters;   // the first frame's position
    double barStartQuarters;       // where the bar that holds it began
    acfSInt64 songPositionSamples;
    acfSInt32 timeSigNumerator;
    acfSInt32 timeSigDenominator;
    acfSInt32 playing;   // 1 while the transport plays
    acfSInt32 reserved;  // 0
};
static_assert(sizeof(AaxTransportInfo) == 48, "AaxTransportInfo");
static_assert(offsetof(AaxTransportInfo, songPositionSamples) == 24, "AaxTransportInfo::songPositionSamples");
static_assert(offsetof(AaxTransportInfo, playing) == 40, "AaxTransportInfo::playing");

class IAaxPluginDefinition : public IACFUnknown {
public:
    virtual ACFRESULT GetInfo(AaxPluginInfo* info) = 0;

protected:
    ~IAaxPluginDefinition() = default;
};

class IAaxComponentDefinition : public IACFUnknown {
public:
    virtual ACFRESULT GetInfo(AaxComponentInfo* info) = 0;
    // Ports and outputs by index; ACF_E_INVALIDARG past the end.
    virtual ACFRESULT GetMidiInput(acfUInt32 index, AaxMidiPortInfo* info) = 0;
    virtual ACFRESULT GetMidiOutput(acfUInt32 index, AaxMidiPortInfo* info) = 0;
    virtual ACFRESULT GetAuxOutput(acfUInt32 index, AaxAuxOutputInfo* info) = 0;

protected:
    ~IAaxComponentDefinition() = default;
};

// One effect of a component. Parameters go by id; audio is rendered into the component's
// outputs (the main output's channels, then each auxiliary output's), MIDI messages go in before
// the block they play in, the transport before the block it describes. Render, AddMidi and
// SetTransport come on the host's audio thread (they neither allocate nor lock); everything else
// comes on its main thread.
class IAaxEffect : public IACFUnknown {
public:
    virtual ACFRESULT GetParameterCount(acfUInt32* count) = 0;
    virtual ACFRESULT GetParameterId(acfUInt32 index, acfUInt32* id) = 0;
    // ACF_OK when the effect took the value, ACF_FALSE when it kept the one it had.
    virtual ACFRESULT SetParameterNormalized(acfUInt32 id, double value) = 0;
    virtual ACFRESULT GetParameterNormalized(acfUInt32 id, double* value) = 0;
    virtual ACFRESULT Prepare(double sampleRate, acfSInt32 maxFrames) = 0;
    virtual ACFRESULT AddMidi(acfSInt32 frame, uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // `channels` must be the component's output count; null channel pointers are skipped.
    virtual ACFRESULT Render(float* const* outputs, acfSInt32 channels, acfSInt32 frames) = 0;
    virtual ACFRESULT GetChunkSize(acfUInt32* size) = 0;
    // Writes at most `capacity` bytes; ACF_E_INVALIDARG when the chunk needs more.
    virtual ACFRESULT GetChunk(void* data, acfUInt32 capacity, acfUInt32* size) = 0;
    virtual ACFRESULT SetChunk(const void* data, acfUInt32 size) = 0;
    // The host's periodic main-thread call: timers and controller updates.
    virtual ACFRESULT Idle() = 0;
    // The transport of the next Render call, its positions at the call's first frame. A Render
    // without one before it is rendered without a transport: the effect goes on with the last
    // one it had (its step sequencers run only while a transport plays).
    virtual ACFRESULT SetTransport(const AaxTransportInfo* transport) = 0;

protected:
    ~IAaxEffect() = default;
};

constexpr acfIID IID_IAaxPluginDefinition = {0x536B4141, 0x5844, 0x6566, {'P', 'l', 'u', 'g', 'D', 'e', 'f', '1'}};
constexpr acfIID IID_IAaxComponentDefinition = {0x536B4141, 0x5844, 0x6566, {'C', 'o', 'm', 'p', 'D', 'e', 'f', '1'}};
constexpr acfIID IID_IAaxEffect = {0x536B4141, 0x5845, 0x6666, {'E', 'f', 'f', 'e', 'c', 't', '0', '1'}};
