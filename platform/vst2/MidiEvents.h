#pragma once

// Reading the MIDI events of a host's VstEvents list without trusting it: a null list, a
// negative count, null entries, events of other types or too short to be MIDI events, and
// messages whose data bytes are not 0..127 are all skipped.

#include "platform/vst2/AEffect.h"

#include <cstdint>

namespace vst2 {

// One channel message of a VstMidiEvent.
struct MidiMessage {
    VstInt32 deltaFrames;
    uint8_t status;  // 0x80..0xFF
    uint8_t data1;   // 0..127
    uint8_t data2;   // 0..127
};

// Reads one event; false when it is not a usable MIDI channel message.
bool readMidiMessage(const VstEvent* event, MidiMessage& message);

// Calls `f (const MidiMessage&)` for every usable MIDI message of the list, in list order.
template <typename F>
void forEachMidiMessage(const VstEvents* events, F&& f) {
    if (!events || events->numEvents <= 0)
        return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        MidiMessage message{};
        if (readMidiMessage(events->events[i], message))
            f(static_cast<const MidiMessage&>(message));
    }
}

}  // namespace vst2
