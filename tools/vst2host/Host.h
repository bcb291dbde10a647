#pragma once

// The host side of one loaded VST2 plug-in: what the host callback answers, and a record of
// every call the plug-in made of its host.
//
// Answered: audioMasterVersion (`version`), audioMasterGetTime (`time` when `giveTimeInfo`),
// audioMasterWantMidi, audioMasterSizeWindow (accepted when `acceptSizeWindow`), the vendor and
// product texts and version, audioMasterCanDo (`canDo` list), sample rate, block size and the
// process level; audioMasterProcessEvents keeps the plug-in's MIDI events; audioMasterAutomate,
// audioMasterBeginEdit and audioMasterEndEdit are kept as edits. Everything else answers 0.
// Every call is recorded, on any thread, without allocating (a fixed ring of the latest calls
// and a counter per opcode), so the audio thread can call the host freely.

#include "platform/vst2/AEffect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::vst2host {

struct HostCall {
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool withPointer = false;
    bool onAudioThread = false;
};

// A parameter edit the plug-in reported: begin (kind 1), automate (kind 2), end (kind 3).
struct HostEdit {
    int kind = 0;
    VstInt32 index = 0;
    float value = 0.0f;
};

// A MIDI message the plug-in sent to the host.
struct SentMidi {
    VstInt32 deltaFrames = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

class Host {
public:
    static constexpr size_t kCallCapacity = 4096;
    static constexpr size_t kSentMidiCapacity = 1024;
    static constexpr size_t kEditCapacity = 4096;

    //--- what the host answers (set before loading; `time` between blocks)
    VstInt32 version = kVstVersion;
    std::string vendor = "Skinthunder";
    std::string product = "vst2host";
    VstInt32 vendorVersion = 1;
    bool acceptSizeWindow = true;
    bool giveTimeInfo = true;
    VstTimeInfo time{};
    std::vector<std::string> canDo{"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                   "receiveVstEvents", "receiveVstMidiEvent", "sizeWindow"};
    double sampleRate = 44100.0;
    VstInt32 blockSize = 512;
    // The thread that runs processReplacing (recorded calls on it are marked).
    std::thread::id audioThread;

    Host();

    // The callback to give a plug-in's entry.
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    // While a plug-in's entry runs on this thread, its calls (which come with a record the host
    // does not know yet) reach `host`.
    static void setLoadingHost(Host* host);
    // Ties a record to this host once the entry returned it.
    void attach(AEffect* effect);

    //--- the record
    // How often the plug-in called `opcode` so far.
    uint64_t count(VstInt32 opcode) const;
    // The latest calls, oldest first (at most kCallCapacity).
    std::vector<HostCall> calls() const;
    // The first kEditCapacity edits.
    std::vector<HostEdit> edits() const;
    // The first kSentMidiCapacity messages.
    std::vector<SentMidi> sentMidi() const;
    // The last size the plug-in asked for, {0, 0} before any.
    std::pair<VstInt32, VstInt32> lastWindowSize() const;
    // Forgets the record (not the settings).
    void clearRecord();

private:
    static constexpr VstInt32 kCountedOpcodes = 64;

    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void record(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void keepSentEvents(const VstEvents* events);

    std::array<std::atomic<uint64_t>, kCountedOpcodes> counts{};
    std::array<HostCall, kCallCapacity> callRing{};
    std::atomic<uint64_t> callsRecorded{0};
    std::array<SentMidi, kSentMidiCapacity> sent{};
    std::atomic<size_t> sentCount{0};
    std::atomic<VstInt32> windowWidth{0};
    std::atomic<VstInt32> windowHeight{0};
    std::array<HostEdit, kEditCapacity> editRing{};
    std::atomic<size_t> editCount{0};
};

}  // namespace skinthunder::vst2host
