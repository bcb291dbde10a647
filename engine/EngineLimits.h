#pragma once

// The fixed sizes of the instrument, named once for the engine, the plug-in and the editor.
namespace skinthunder {

constexpr int kStripCount = 16;      // sample strips, shown to the user as 1..16
constexpr int kVoiceCount = 24;      // voices sounding at once
constexpr int kSlotCount = 3;        // effect slots per strip
constexpr int kBusCount = 16;        // stereo output buses
constexpr int kNoteCount = 128;      // MIDI notes, entries of the note table
constexpr int kParameterIdCount = 1184;  // parameter ids 0..1183 (some ids have no parameter)

}  // namespace skinthunder
