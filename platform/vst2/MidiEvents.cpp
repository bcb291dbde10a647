#include "platform/vst2/MidiEvents.h"

namespace vst2 {

bool readMidiMessage(const VstEvent* event, MidiMessage& message) {
    if (!event || event->type != kVstMidiType)
        return false;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    const auto status = static_cast<uint8_t>(midi->midiData[0]);
    const auto data1 = static_cast<uint8_t>(midi->midiData[1]);
    const auto data2 = static_cast<uint8_t>(midi->midiData[2]);
    // Channel messages only; system messages do not travel in VstMidiEvents.
    if (status < 0x80 || status >= 0xF0 || data1 > 127)
        return false;
    // Program change and channel pressure carry one data byte; the second is not theirs.
    const uint8_t kind = status & 0xF0;
    const bool oneDataByte = kind == 0xC0 || kind == 0xD0;
    if (!oneDataByte && data2 > 127)
        return false;
    message.deltaFrames = midi->deltaFrames;
    message.status = status;
    message.data1 = data1;
    message.data2 = oneDataByte ? 0 : data2;
    return true;
}

}  // namespace vst2
