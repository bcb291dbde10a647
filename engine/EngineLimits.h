#pragma once

// The fixed sizes of the instrument, named once for the engine, the plug-in and the editor.
namespace skinthunder {

constexpr int kStripCount = 16;          // sample strips, shown to the user as 1..16
constexpr int kVoiceCount = 24;          // voices sounding at once
constexpr int kSlotCount = 3;            // effect slots per strip
constexpr int kBusCount = 16;            // stereo output buses
constexpr int kNoteCount = 128;          // MIDI notes, entries of the note table
constexpr int kParameterIdCount = 1184;  // parameter ids 0..1183 (some ids have no parameter)

// The sample rates the engine runs at, and the largest block a host may announce. A rate
// outside the range or a larger block is refused by the plug-in's setup.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;
constexpr int kMaxBlockSize = 65536;

// The tempos the engine follows, in beats per minute. Any other tempo counts as no tempo
// (120), except exactly 0, which keeps the sequencers' last tempo.
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 1000.0;

// The most audio one strip's sample holds: 2^24 sample values (frames x channels), 64 MiB
// of floats; 6 min 20 s of mono or 3 min 10 s of stereo at 44.1 kHz. Every PCM or ADPCM
// file of up to 8 MB fits. Larger sounds are refused when loaded and when a state brings
// them, so every state the engine holds can be saved and restored (the 16 strips' audio
// stays below 1.1 GB, well inside a chunk's int32 size).
constexpr long long kMaxSampleValues = 1LL << 24;
// The largest sound file read at all: that many values as 64-bit floats, the widest sample
// format, and room for headers and metadata. Any larger file holds more than a strip may.
constexpr long long kMaxSampleFileBytes = 8 * kMaxSampleValues + (16LL << 20);

// A strip folder's listing (choosing a folder, loading or stepping to a file with its
// folder, a random pick, a state or the settings naming a folder) reads at most this many
// of the folder's entries, whatever their names, so however large the folder is it costs
// the calling thread milliseconds (4 ms on the development machine, 30 ms when every entry
// is a link whose target must be looked up), also the main thread making an instance whose
// settings name folders for all 16 strips. A larger folder gives the sound files among the
// entries read. The paths kept take at most kMaxStripFileListBytes (16,384 paths of 256
// bytes); a folder of longer paths gives fewer.
constexpr int kMaxStripFolderEntries = 16384;
constexpr long long kMaxStripFileListBytes = 4LL << 20;

// The longest text a state may carry (a name, path, folder or colour): the longest path
// any system writes in UTF-8, with room to spare. A longer text makes a chunk invalid.
constexpr int kMaxStateTextBytes = 1 << 17;

// The largest valid state chunk: header, parameters, 16 strips of the most audio a
// sample holds, 66 texts of the longest length, random flags, note table and the step
// patterns (a step count and 128 steps per strip). Nothing larger is read as a state (huge
// files are skipped before they are read).
constexpr long long kMaxStateChunkSize = 16 + 8LL * kParameterIdCount + kStripCount * (12 + 4 * kMaxSampleValues) +
                                         (2 + 4LL * kStripCount) * (4 + kMaxStateTextBytes) + 4LL * kStripCount +
                                         4LL * kNoteCount + kStripCount * (4 + 128);
static_assert(kMaxStateChunkSize < 2147483647, "every valid chunk fits the int32 sizes of the state calls");

}  // namespace skinthunder
