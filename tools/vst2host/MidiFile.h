#pragma once

// Standard MIDI files (formats 0 and 1) as the host renders them: the channel messages of all
// tracks merged in time order, with each message's time in seconds through the file's tempo
// map (120 BPM until the first tempo event). System-exclusive data and meta events other than
// tempo are skipped. Every length and offset is checked against the file.

#include <cstdint>
#include <string>
#include <vector>

namespace skinthunder::vst2host {

struct MidiFileEvent {
    double seconds = 0.0;
    uint8_t bytes[3] = {0, 0, 0};
};

// Parses a file's bytes. False, with a reason in `error`, on anything malformed.
bool parseMidiFile(const std::vector<uint8_t>& bytes, std::vector<MidiFileEvent>& events, std::string& error);
bool readMidiFile(const std::string& path, std::vector<MidiFileEvent>& events, std::string& error);

// Writes the events (at most three bytes each, in time order) as a format-0 file at 120 BPM
// with 960 ticks per quarter note; times are rounded to the nearest tick.
std::vector<uint8_t> makeMidiFile(const std::vector<MidiFileEvent>& events);

}  // namespace skinthunder::vst2host
