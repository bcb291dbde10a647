/*
 * Answers a VST2 plug-in's host callbacks and records them. callback finds its Host through
 * effect->user, set by attach, or through the thread-local loadingHost while user is still unset.
 * record counts each opcode and writes the call into a wrapping ring. answer replies from the
 * host's fields and keeps edit gestures and sent MIDI in fixed arrays that stop filling when full.
 * The getters copy these records out, and clearRecord resets the counters.
 */
#include "tools/vst2host/Host.h"

#include "platform/vst2/HostText.h"

#include <algorithm>
#include <cstring>

namespace skinthunder::vst2host {
namespace {

// thread_local, so a load on one thread does not route callbacks from another thread's plug-in to
// this host.
thread_local Host* loadingHost = nullptr;

}  // namespace

Host::Host() {
    time.sampleRate = sampleRate;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    // Only ppq position, tempo, bars and time signature are flagged valid; the position fields
    // keep their default values.
    time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
}

void Host::setLoadingHost(Host* host) {
    loadingHost = host;
}

void Host::attach(AEffect* effect) {
    if (effect)
        effect->user = this;
}

VstIntPtr Host::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    Host* host = effect && effect->user ? static_cast<Host*>(effect->user) : loadingHost;
    if (!host)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    host->record(opcode, index, value, ptr, opt);
    return host->answer(opcode, index, value, ptr, opt);
}

void Host::record(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Out-of-range opcodes are not counted but still enter the ring.
    if (opcode >= 0 && opcode < kCountedOpcodes)
        counts[static_cast<size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);
    // The atomic counter hands each call its own slot; slot % kCallCapacity overwrites the oldest
    // entry once the ring is full.
    const uint64_t slot = callsRecorded.fetch_add(1, std::memory_order_acq_rel);
    HostCall& call = callRing[slot % kCallCapacity];
    call.opcode = opcode;
    call.index = index;
    call.value = value;
    call.opt = opt;
    call.withPointer = ptr != nullptr;
    call.onAudioThread = std::this_thread::get_id() == audioThread;
}

VstIntPtr Host::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return version;
        case audioMasterGetTime:
            // The plug-in receives a pointer to this host's own time struct, or 0 when
            // giveTimeInfo is off.
            return giveTimeInfo ? reinterpret_cast<VstIntPtr>(&time) : 0;
        case audioMasterWantMidi:
            return 1;
        case audioMasterProcessEvents:
            keepSentEvents(static_cast<const VstEvents*>(ptr));
            return 1;
        case audioMasterSizeWindow:
            // The requested size is stored even when acceptSizeWindow refuses it.
            windowWidth.store(index);
            windowHeight.store(static_cast<VstInt32>(value));
            return acceptSizeWindow ? 1 : 0;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(sampleRate);
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetCurrentProcessLevel:
            return std::this_thread::get_id() == audioThread ? 2 : 1;  // realtime or user thread
        case audioMasterGetVendorString:
            vst2::copyText(static_cast<char*>(ptr), vendor.c_str(), kVstMaxVendorStrLen);
            // copyText is bounded by the VST limit; success is reported only when a buffer was
            // given.
            return ptr ? 1 : 0;
        case audioMasterGetProductString:
            vst2::copyText(static_cast<char*>(ptr), product.c_str(), kVstMaxProductStrLen);
            return ptr ? 1 : 0;
        case audioMasterGetVendorVersion:
            return vendorVersion;
        case audioMasterCanDo: {
            if (!ptr)
                return 0;
            // Reads at most 256 chars. The answer is 1 for a listed capability, -1 for an unlisted
            // one and 0 for a null pointer.
            const std::string asked(static_cast<const char*>(ptr),
                                    vst2::boundedLength(static_cast<const char*>(ptr), 256));
            return std::find(canDo.begin(), canDo.end(), asked) != canDo.end() ? 1 : -1;
        }
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit: {
            // editCount keeps rising past kEditCapacity while extra edits are dropped. The kinds
            // are 1 for begin, 2 for automate and 3 for end.
            const size_t slot = editCount.fetch_add(1, std::memory_order_acq_rel);
            if (slot < kEditCapacity) {
                const int kind = opcode == audioMasterBeginEdit ? 1 : opcode == audioMasterAutomate ? 2 : 3;
                editRing[slot] = HostEdit{kind, index, opt};
            }
            return 1;
        }
        default:
            return 0;
    }
}

void Host::keepSentEvents(const VstEvents* events) {
    if (!events || events->numEvents <= 0)
        return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        // Null or non-MIDI events are skipped without taking a slot.
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const size_t slot = sentCount.fetch_add(1, std::memory_order_acq_rel);
        // Once the array is full, the rest of this batch is dropped.
        if (slot >= kSentMidiCapacity)
            return;
        SentMidi& kept = sent[slot];
        kept.deltaFrames = midi->deltaFrames;
        for (int b = 0; b < 3; ++b)
            kept.bytes[b] = static_cast<uint8_t>(midi->midiData[b]);
    }
}

uint64_t Host::count(VstInt32 opcode) const {
    if (opcode < 0 || opcode >= kCountedOpcodes)
        return 0;
    return counts[static_cast<size_t>(opcode)].load(std::memory_order_relaxed);
}

std::vector<HostCall> Host::calls() const {
    const uint64_t total = callsRecorded.load(std::memory_order_acquire);
    // Only the newest kCallCapacity calls are returned, oldest first: with capacity 4 and total 6,
    // i runs 2..5, which reads ring slots 2, 3, 0, 1.
    const uint64_t first = total > kCallCapacity ? total - kCallCapacity : 0;
    std::vector<HostCall> result;
    result.reserve(static_cast<size_t>(total - first));
    for (uint64_t i = first; i < total; ++i)
        result.push_back(callRing[i % kCallCapacity]);
    return result;
}

std::vector<HostEdit> Host::edits() const {
    // The counter may exceed the capacity, so it is clamped to the stored entries.
    const size_t total = std::min(editCount.load(std::memory_order_acquire), kEditCapacity);
    return std::vector<HostEdit>(editRing.begin(), editRing.begin() + static_cast<std::ptrdiff_t>(total));
}

std::vector<SentMidi> Host::sentMidi() const {
    const size_t total = std::min(sentCount.load(std::memory_order_acquire), kSentMidiCapacity);
    return std::vector<SentMidi>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(total));
}

std::pair<VstInt32, VstInt32> Host::lastWindowSize() const {
    return {windowWidth.load(), windowHeight.load()};
}

// The stored entries are not erased; zeroing the counters makes the getters return nothing.
void Host::clearRecord() {
    for (auto& counter : counts)
        counter.store(0);
    callsRecorded.store(0);
    sentCount.store(0);
    editCount.store(0);
    windowWidth.store(0);
    windowHeight.store(0);
}

}  // namespace skinthunder::vst2host
