#pragma once

// One VST2 plug-in instance driven the way a host drives it: the entry called with the host's
// callback, the record's identity, dispatcher calls, MIDI events and processReplacing into
// buffers the host owns, chunks, parameters, and texts read through canary-guarded buffers.
// The instance is closed (effClose) when the object goes.
//
// Processing never allocates: the event list and the output channels are made by
// `prepare`; `process` only fills them.

#include "tools/vst2host/Host.h"
#include "tools/vst2host/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::vst2host {

// A MIDI channel message at a frame of the coming block.
struct HostMidiEvent {
    VstInt32 deltaFrames = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// A host buffer of `capacity` bytes followed by a canary: what a plug-in may write, and a guard
// that shows whether it wrote past it. The usable bytes start out as 0xCC, so a text without
// its terminating zero shows too.
class GuardedBuffer {
public:
    static constexpr size_t kGuardSize = 64;
    static constexpr uint8_t kFill = 0xCC;
    static constexpr uint8_t kCanary = 0xA5;

    explicit GuardedBuffer(size_t capacity);

    void* data() { return bytes.data(); }
    size_t capacity() const { return usable; }
    // The guard after the usable bytes is untouched.
    bool intact() const;
    // The usable bytes hold a zero.
    bool terminated() const;
    // The text up to the first zero (or all usable bytes when there is none).
    std::string text() const;
    // The usable bytes were not written at all.
    bool untouched() const;

private:
    size_t usable;
    std::vector<uint8_t> bytes;
};

// A text opcode's answer as read through a GuardedBuffer.
struct GuardedText {
    VstIntPtr result = 0;
    std::string text;
    bool intact = false;      // nothing written past the capacity
    bool terminated = false;  // a zero inside the capacity
    bool untouched = false;   // nothing written at all
};

class Plugin {
public:
    // Calls the module's entry with the host's callback. Null, with a reason in `error`, when
    // the entry gives no record or a record without the VST2 magic.
    static std::unique_ptr<Plugin> create(const Module& module, Host& host, std::string& error);
    ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect* effect() const { return aeffect; }
    Host& host() const { return hostSide; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    //--- set-up (main thread)
    void open();
    // effSetSampleRate and effSetBlockSize, then room for blocks of `maxFrames` and
    // `maxEvents` events; the host's rate and block size follow.
    void prepare(double sampleRate, VstInt32 maxFrames, size_t maxEvents = 512);
    void resume();
    void suspend();
    // effClose; the record is gone afterwards. Called by the destructor when not yet done.
    void close();
    bool isClosed() const { return aeffect == nullptr; }

    //--- audio (audio thread)
    // effProcessEvents with the given messages (at most the prepared count).
    VstIntPtr sendEvents(const std::vector<HostMidiEvent>& events);
    VstIntPtr sendEvents(const HostMidiEvent* events, size_t count);
    // processReplacing into the host's channels; channels listed in `nullChannels` are handed
    // over as null pointers. `frames` at most the prepared size.
    void process(VstInt32 frames);
    void processWithNullChannels(VstInt32 frames, const std::vector<int>& nullChannels);
    // Output channel `channel` of the last block.
    const float* output(int channel) const;
    float* outputForWriting(int channel);
    int outputCount() const { return static_cast<int>(outputs.size()); }
    VstInt32 preparedFrames() const { return capacity; }

    //--- parameters and state
    float getParameter(VstInt32 index) const;
    void setParameter(VstInt32 index, float value);
    // effGetChunk: a copy of the block the plug-in hands out (empty when it gives none).
    std::vector<uint8_t> getChunk(bool preset = false);
    VstIntPtr setChunk(const std::vector<uint8_t>& bytes, bool preset = false);

    //--- texts
    GuardedText text(VstInt32 opcode, VstInt32 index, size_t capacity, VstIntPtr value = 0);
    // A plain text query with a generous buffer.
    std::string textOf(VstInt32 opcode, VstInt32 index = 0);
    VstIntPtr canDo(const std::string& what);

    //--- editor and idle
    VstIntPtr idle();
    VstIntPtr editIdle();

private:
    Plugin(Host& host, AEffect* effect) : hostSide(host), aeffect(effect) {}

    Host& hostSide;
    AEffect* aeffect;
    VstInt32 capacity = 0;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> outputPointers;
    std::vector<std::vector<float>> inputs;
    std::vector<float*> inputPointers;
    std::vector<VstMidiEvent> midiStorage;
    std::vector<uint8_t> eventListStorage;  // a VstEvents record with room for every pointer
};

}  // namespace skinthunder::vst2host
