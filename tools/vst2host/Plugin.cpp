/*
 * Drives one plug-in record through its function pointers and dispatcher, and owns every buffer
 * handed to it. create calls the library entry while the Host is registered for the loading
 * thread, checks the magic, and attaches the record to that Host. prepare must then run before
 * sendEvents or process, since it sizes the channel buffers, pointer arrays and event list that
 * those calls only fill. close clears the record pointer before effClose, so every later call
 * through this object does nothing or returns 0. GuardedBuffer backs the text queries by checking
 * what the plug-in wrote.
 */
#include "tools/vst2host/Plugin.h"

#include <algorithm>
#include <cstring>

namespace skinthunder::vst2host {

//--- GuardedBuffer ------------------------------------------------------------------------

GuardedBuffer::GuardedBuffer(size_t capacity) : usable(capacity), bytes(capacity + kGuardSize, kFill) {
    // The whole vector starts as kFill; only the kGuardSize bytes after `usable` become canary.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(usable), bytes.end(), kCanary);
}

bool GuardedBuffer::intact() const {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(usable), bytes.end(),
                       [](uint8_t b) { return b == kCanary; });
}

bool GuardedBuffer::terminated() const {
    // Searches only the usable bytes, so a zero written into the guard does not count.
    return std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(usable), 0) !=
           bytes.begin() + static_cast<std::ptrdiff_t>(usable);
}

std::string GuardedBuffer::text() const {
    const auto end = std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(usable), 0);
    return std::string(bytes.begin(), end);
}

bool GuardedBuffer::untouched() const {
    return std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(usable),
                       [](uint8_t b) { return b == kFill; });
}

//--- Plugin -------------------------------------------------------------------------------

std::unique_ptr<Plugin> Plugin::create(const Module& module, Host& host, std::string& error) {
    // The entry may call the host before it returns a record, and those calls carry no record the
    // host can match, so the loading host takes them. It is cleared straight after, so later calls
    // are not routed to it.
    Host::setLoadingHost(&host);
    AEffect* effect = module.entry()(&Host::callback);
    Host::setLoadingHost(nullptr);
    if (!effect) {
        error = module.path() + ": the entry gave no plug-in";
        return nullptr;
    }
    if (effect->magic != kEffectMagic) {
        error = module.path() + ": the entry's record has no VST2 magic";
        return nullptr;
    }
    // Only a record with the magic is attached, so that later callbacks carrying it reach this
    // Host.
    host.attach(effect);
    return std::unique_ptr<Plugin>(new Plugin(host, effect));
}

Plugin::~Plugin() {
    close();
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return aeffect ? aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt) : 0;
}

void Plugin::open() {
    dispatch(effOpen);
}

void Plugin::prepare(double sampleRate, VstInt32 maxFrames, size_t maxEvents) {
    hostSide.sampleRate = sampleRate;
    hostSide.blockSize = maxFrames;
    hostSide.time.sampleRate = sampleRate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, maxFrames);

    // At least one frame. Negative channel counts count as none; with 2 outputs and maxFrames 512
    // there are two zeroed channels of 512 floats.
    capacity = std::max<VstInt32>(maxFrames, 1);
    const int outputCount = aeffect ? std::max(0, aeffect->numOutputs) : 0;
    const int inputCount = aeffect ? std::max(0, aeffect->numInputs) : 0;
    outputs.assign(static_cast<size_t>(outputCount), std::vector<float>(static_cast<size_t>(capacity), 0.0f));
    inputs.assign(static_cast<size_t>(inputCount), std::vector<float>(static_cast<size_t>(capacity), 0.0f));
    outputPointers.clear();
    for (auto& channel : outputs)
        outputPointers.push_back(channel.data());
    inputPointers.clear();
    for (auto& channel : inputs)
        inputPointers.push_back(channel.data());
    // Keep one pointer slot even without channels, so the arrays are never null.
    outputPointers.reserve(1);
    inputPointers.reserve(1);

    // Event storage is allocated here so that sendEvents only rewrites it: maxEvents MIDI records,
    // and a list header with room for that many pointers.
    midiStorage.assign(maxEvents, VstMidiEvent{});
    eventListStorage.assign(sizeof(VstEvents) + maxEvents * sizeof(VstEvent*), 0);
}

void Plugin::resume() {
    dispatch(effMainsChanged, 0, 1);
}

void Plugin::suspend() {
    dispatch(effMainsChanged, 0, 0);
}

void Plugin::close() {
    if (!aeffect)
        return;
    AEffect* closing = aeffect;
    // Cleared before effClose, so any dispatch during or after it returns 0 without reaching the
    // plug-in, and a second close or the destructor does nothing.
    aeffect = nullptr;
    closing->dispatcher(closing, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Plugin::sendEvents(const std::vector<HostMidiEvent>& events) {
    return sendEvents(events.data(), events.size());
}

VstIntPtr Plugin::sendEvents(const HostMidiEvent* events, size_t count) {
    // Messages beyond the prepared count are dropped: 600 messages with 512 prepared sends only
    // the first 512.
    count = std::min(count, midiStorage.size());
    auto* list = reinterpret_cast<VstEvents*>(eventListStorage.data());
    // With nothing prepared, the list storage may have no memory, and then no call is made.
    if (!list)
        return 0;
    list->numEvents = static_cast<VstInt32>(count);
    list->reserved = 0;
    for (size_t i = 0; i < count; ++i) {
        VstMidiEvent& midi = midiStorage[i];
        // Each record is reset and then filled, and the list points into midiStorage, which does
        // not move until the next prepare.
        midi = VstMidiEvent{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = events[i].deltaFrames;
        midi.flags = kVstMidiEventIsRealtime;
        for (int b = 0; b < 3; ++b)
            midi.midiData[b] = static_cast<char>(events[i].bytes[b]);
        list->events[i] = reinterpret_cast<VstEvent*>(&midi);
    }
    return dispatch(effProcessEvents, 0, 0, list);
}

void Plugin::process(VstInt32 frames) {
    if (!aeffect || !aeffect->processReplacing)
        return;
    // Clamped to the prepared size: 1000 frames with 512 prepared processes 512.
    frames = std::min(frames, capacity);
    aeffect->processReplacing(aeffect, inputPointers.data(), outputPointers.data(), frames);
}

void Plugin::processWithNullChannels(VstInt32 frames, const std::vector<int>& nullChannels) {
    // Channel numbers outside the output range are ignored.
    for (int channel : nullChannels)
        if (channel >= 0 && channel < static_cast<int>(outputPointers.size()))
            outputPointers[static_cast<size_t>(channel)] = nullptr;
    process(frames);
    // The real buffers are restored after the block, so the next process sees every channel.
    for (size_t c = 0; c < outputs.size(); ++c)
        outputPointers[c] = outputs[c].data();
}

const float* Plugin::output(int channel) const {
    // at() throws std::out_of_range for a channel that does not exist.
    return outputs.at(static_cast<size_t>(channel)).data();
}

float* Plugin::outputForWriting(int channel) {
    return outputs.at(static_cast<size_t>(channel)).data();
}

float Plugin::getParameter(VstInt32 index) const {
    return aeffect && aeffect->getParameter ? aeffect->getParameter(aeffect, index) : 0.0f;
}

void Plugin::setParameter(VstInt32 index, float value) {
    if (aeffect && aeffect->setParameter)
        aeffect->setParameter(aeffect, index, value);
}

std::vector<uint8_t> Plugin::getChunk(bool preset) {
    void* data = nullptr;
    // Index 1 asks for a preset chunk and 0 otherwise; the plug-in hands back a pointer to memory
    // it owns, and those bytes are copied.
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr Plugin::setChunk(const std::vector<uint8_t>& bytes, bool preset) {
    // The dispatcher takes a non-const pointer, hence the cast; the byte count goes in `value`.
    return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                    const_cast<uint8_t*>(bytes.data()));
}

GuardedText Plugin::text(VstInt32 opcode, VstInt32 index, size_t bufferCapacity, VstIntPtr value) {
    GuardedBuffer buffer(bufferCapacity);
    GuardedText answer;
    // The buffer lives for this call only, and every check reads it after the dispatcher has
    // returned.
    answer.result = dispatch(opcode, index, value, buffer.data());
    answer.text = buffer.text();
    answer.intact = buffer.intact();
    answer.terminated = buffer.terminated();
    answer.untouched = buffer.untouched();
    return answer;
}

std::string Plugin::textOf(VstInt32 opcode, VstInt32 index) {
    // 256 usable bytes; only the text is kept.
    return text(opcode, index, 256).text;
}

VstIntPtr Plugin::canDo(const std::string& what) {
    return dispatch(effCanDo, 0, 0, const_cast<char*>(what.c_str()));
}

VstIntPtr Plugin::idle() {
    return dispatch(effIdle);
}

VstIntPtr Plugin::editIdle() {
    return dispatch(effEditIdle);
}

}  // namespace skinthunder::vst2host
