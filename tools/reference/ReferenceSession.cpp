/*
 * Drives one plug-in instance through the headless host. open switches XDG_DATA_HOME to a scratch
 * folder, loads the bundle, creates its audio-effect class and prepares it at kSampleRate with
 * kBlockFrames blocks. Parameter and note calls queue changes that the next process call applies.
 * The editor commands pack little-endian byte payloads and deliver them at once to the component's
 * connection point. processBlock runs one block, appends every output channel to the caller's
 * buffers and then pumps host timers. open must succeed first, because every other call
 * dereferences instance.
 */
#include "tools/reference/ReferenceSession.h"

#include <cstring>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace skinthunder::reference {

using namespace Steinberg;

namespace {

// Stores value least significant byte first, whatever the machine's byte order: 258 gives 02 01 00
// 00. The cast to uint32_t keeps the shifts defined for negatives, so -1 gives FF FF FF FF. The
// caller must size bytes to hold at + 4.
void putInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<uint8_t>(bits >> (8 * b));
}

}  // namespace

bool Session::open(const std::string& bundle, std::string& error) {
    // Created before the module loads, so the plug-in's start-up already sees the empty folder.
    // Because dataHome is declared first, it is destroyed last, after the instance and the module.
    dataHome = std::make_unique<tools::ScratchDataHome>();
    module = vst3host::Module::load(bundle, error, context.unknown());
    if (!module)
        return false;
    const vst3host::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
    if (!audio) {
        error = "no audio module in " + bundle;
        return false;
    }
    // The class id comes from the audio-effect class found above.
    instance = vst3host::PluginInstance::create(*module, context, audio->cid.data(), error);
    if (!instance)
        return false;
    vst3host::ProcessConfig config;
    config.sampleRate = kSampleRate;
    config.maxBlockSize = kBlockFrames;
    // Later blocks rely on this maximum, because processBlock always asks for exactly
    // kBlockFrames.
    return instance->prepare(config, error);
}

void Session::parameter(int id, double value, int offset) {
    // Queued on the instance and applied by the next process call at frame `offset`; the id is
    // passed through unchanged.
    instance->inputParameterChanges().addChange(static_cast<Vst::ParamID>(id), offset, value);
}

void Session::noteOn(int note, float velocity, int offset) {
    instance->inputEvents().addNoteOn(offset, static_cast<int16>(note), velocity);
}

void Session::noteOff(int note, int offset) {
    // A note-off always carries velocity 0.
    instance->inputEvents().addNoteOff(offset, static_cast<int16>(note), 0.0f);
}

bool Session::sendBinary(const char* command, const void* bytes, uint32_t size) {
    // The payload goes under an attribute named by `command`. False when the message, the
    // component's connection point or the attributes are missing, when setBinary fails, or when
    // notify does not answer kResultOk.
    IPtr<Vst::IMessage> message = context.createMessage("BinaryMessage");
    FUnknownPtr<Vst::IConnectionPoint> processor(instance->component());
    if (!message || !processor || !message->getAttributes())
        return false;
    if (message->getAttributes()->setBinary(command, bytes, size) != kResultOk)
        return false;
    return processor->notify(message) == kResultOk;
}

// "importcustomwav3": int32 strip, int32 flag (0: the strip's folder stays), the path and
// a zero byte.
bool Session::loadSample(int strip, const std::string& path) {
    // Zero-filled, so the path's terminating byte is already in place: "a.wav" gives 8 + 5 + 1 =
    // 14 bytes.
    std::vector<uint8_t> bytes(8 + path.size() + 1, 0);
    putInt32(bytes, 0, strip);
    putInt32(bytes, 4, 0);
    std::memcpy(bytes.data() + 8, path.data(), path.size());
    return sendBinary("importcustomwav3", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// "assignatormidi": int32 note, int32 strip. The processor answers kResultFalse although it
// acts, so only the delivery is checked.
bool Session::assignNote(int note, int strip) {
    std::vector<uint8_t> bytes(8, 0);
    putInt32(bytes, 0, note);
    putInt32(bytes, 4, strip);
    // The notify result is dropped, so this returns true in every case.
    sendBinary("assignatormidi", bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

// "updatenotes": int32 strip, int32 step count, 128 step flags.
bool Session::stepPattern(int strip, int stepCount, std::initializer_list<int> stepsOn) {
    // 136 bytes are 8 for the two header ints plus 128 step flags. Steps outside 0..127 are
    // skipped, and a repeated step sets the same flag again; stepCount is not checked against the
    // flags.
    std::vector<uint8_t> bytes(136, 0);
    putInt32(bytes, 0, strip);
    putInt32(bytes, 4, stepCount);
    for (int step : stepsOn)
        if (step >= 0 && step < 128)
            bytes[8 + static_cast<size_t>(step)] = 1;
    return sendBinary("updatenotes", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool Session::playPad(int strip) {
    IPtr<Vst::IMessage> message = context.createMessage("IntMessage");
    FUnknownPtr<Vst::IConnectionPoint> processor(instance->component());
    if (!message || !processor || !message->getAttributes())
        return false;
    // Returns false only when the message, the connection point or the attributes are missing.
    message->getAttributes()->setInt("PlaySound", strip);
    processor->notify(message);  // answered kResultFalse although it acts
    return true;
}

// "samplepreview": the path and a zero byte.
bool Session::previewFile(const std::string& path) {
    // The size includes the terminator that c_str provides.
    return sendBinary("samplepreview", path.c_str(), static_cast<uint32_t>(path.size() + 1));
}

bool Session::processBlock(RenderedBuses& out) {
    // On failure, out is left as it was.
    if (instance->process(kBlockFrames) != kResultOk)
        return false;
    const int32 buses = instance->outputBusCount();
    // The resizes keep existing contents, so the buffers grow across calls: after 10 blocks each
    // channel holds 2560 frames.
    out.resize(static_cast<size_t>(buses));
    for (int32 bus = 0; bus < buses; ++bus) {
        const int32 channels = instance->outputBus(bus).numChannels;
        out[static_cast<size_t>(bus)].resize(static_cast<size_t>(channels));
        for (int32 c = 0; c < channels; ++c) {
            const float* samples = instance->outputChannel(bus, c);
            std::vector<float>& channel = out[static_cast<size_t>(bus)][static_cast<size_t>(c)];
            // Exactly kBlockFrames frames are read from the channel's output pointer.
            channel.insert(channel.end(), samples, samples + kBlockFrames);
        }
    }
    // 1000 × 256 / 44100 ≈ 5.8 ms of timers per block. This runs only after a successful process
    // call.
    context.runLoop().pumpTimers(1000.0 * kBlockFrames / kSampleRate);
    return true;
}

}  // namespace skinthunder::reference
