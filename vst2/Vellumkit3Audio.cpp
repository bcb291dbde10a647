// The effect's audio: preparing the engine, the host's events and the blocks.

#include "vst2/Vellumkit3.h"

#include "platform/vst2/MidiEvents.h"
#include "vst2/HostTransport.h"

namespace skinthunder::nks {

void Vellumkit3::resume() {
    wantEvents(1);
    engine().prepare(getSampleRate(), getBlockSize());
    // No audio runs yet: what waited is taken here, and notes of an earlier run are gone.
    notes.clear();
    applyWaitingValues();
    engine().setProcessing(true);
}

void Vellumkit3::suspend() {
    engine().setProcessing(false);
    applyWaitingValues();
}

// Rate and size changes reach the engine at once while suspended, and with the next resume
// otherwise (the engine is never prepared while it renders).
void Vellumkit3::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    if (!isResumed() && rate != engine().sampleRate())
        engine().prepare(rate, engine().maxBlockSize());
}

void Vellumkit3::setBlockSize(VstInt32 size) {
    AudioEffectX::setBlockSize(size);
    if (!isResumed() && size != engine().maxBlockSize())
        engine().prepare(engine().sampleRate(), size);
}

VstInt32 Vellumkit3::processEvents(VstEvents* events) {
    vst2::forEachMidiMessage(events, [this](const vst2::MidiMessage& message) {
        const uint8_t kind = message.status & 0xF0;
        if (kind != 0x90 && kind != 0x80)
            return;  // pitch bend and the rest change nothing
        // A note-on with velocity 0 is a note-off.
        const bool on = kind == 0x90 && message.data2 > 0;
        notes.push({on, message.data1, message.data2, message.deltaFrames});
    });
    return 1;
}

void Vellumkit3::processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames) {
    // The host's transport belongs to the start of its block; later sub-blocks keep it.
    const bool blockStart = getSubBlockOffset() == 0;
    const VstTimeInfo* time = blockStart ? getTimeInfo(kTimeInfoRequest) : nullptr;
    if (time) {
        const TransportState host = transportFromTimeInfo(*time);
        core.beginBlock(&host, sampleFrames);
    } else {
        core.beginBlock(nullptr, sampleFrames);
    }
    applyWaitingValues();
    SkinthunderSynth& synth = engine();
    notes.takeSubBlock(getSubBlockOffset(), sampleFrames, getHostBlockFrames(),
                       [&synth](const PendingNote& note, int32_t offset) {
                           if (note.on)
                               synth.noteOn(note.note, note.velocity, offset, 0);
                           else
                               synth.noteOff(note.note, note.velocity, offset, 0);
                       });
    core.takePresses(sampleFrames);
    for (int32_t bus = 0; bus < kBusCount; ++bus)
        synth.renderBlock(outputs + 2 * bus, sampleFrames, bus);
    core.endBlock(sampleFrames);
}

}  // namespace skinthunder::nks
