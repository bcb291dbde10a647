#pragma once

// The messages between the processor, the controller and the editor.
//
// One VST3 message carries one command. The message id names the carrier, the attribute
// name is the command:
//   "BinaryMessage"  a binary attribute: a fixed-layout record, a list of records or a text;
//   "IntMessage"     a 64-bit integer attribute (strips and indexes in its low 32 bits);
//   "FloatMessage"   a 64-bit float attribute.
// Every payload is a self-contained little-endian byte layout (no pointers), so sizes and
// offsets below are part of the protocol. Messages are created, sent and handled on the
// host's main thread; a peer's notify runs synchronously, so a reply sent from inside a
// handler reaches the asker before the asker's own send returns. The native VST2 effect
// uses the same commands and payloads through direct calls (plugin/core/MessageChannel.h).
//
// This header knows no plug-in format; plugin/vst3/Vst3Messages.h carries the commands in VST3
// messages.
//
// Records defined by the engine and carried unchanged: `StepPattern` ("updatenotes",
// engine/PatternPlayer.h), `DisplayRecord`, `SampleDisplayBlock` and `SampleInfoRecord`
// (engine/DisplayRecords.h), `NoteEvent` ("MidiNote", engine/NoteEventRing.h), the note
// table (128 little-endian int32) and the engine state chunk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/DisplayRecords.h"
#include "engine/EngineLimits.h"
#include "engine/NoteEventRing.h"
#include "engine/ParameterIds.h"
#include "engine/PatternPlayer.h"
#include "engine/ScopeRing.h"

namespace skinthunder {

// ---- carriers ------------------------------------------------------------------------
namespace carrier {
inline constexpr char kBinary[] = "BinaryMessage";
inline constexpr char kInt[] = "IntMessage";
inline constexpr char kFloat[] = "FloatMessage";
}  // namespace carrier

// ---- commands ------------------------------------------------------------------------
namespace command {
// Editor and controls to the processor, binary.
inline constexpr char kNeedUpdateDisplay[] = "needUpdateDisplay";
inline constexpr char kImportCustomWav[] = "importcustomwav3";
inline constexpr char kSelectFolder[] = "selectfolder";
inline constexpr char kChangeStripName[] = "changestripname";
inline constexpr char kChangeStripColor[] = "changestripcolor";
inline constexpr char kChangeLeftColor[] = "changeleftcolor";
inline constexpr char kProcessPeak[] = "processpeak";
inline constexpr char kProcessPeak2[] = "processpeak2";
inline constexpr char kSetIsRandom[] = "setisrnd";
inline constexpr char kSamplePreview[] = "samplepreview";
inline constexpr char kLoadPreset[] = "LoadVST3Preset";
inline constexpr char kSetPresetNameFromPath[] = "setpresetnamefrompath";
inline constexpr char kChangePresetName[] = "changepresetname";
inline constexpr char kAssignNote[] = "assignatormidi";
inline constexpr char kUpdateNotes[] = "updatenotes";
// A value the editor set for a parameter hosts cannot automate, sent beside the host's edit:
// hosts may drop edits of parameters they do not list (`ParameterEditRecord`).
inline constexpr char kParameterEdit[] = "paramedit";

// Editor and controls to the processor, int.
inline constexpr char kPlaySound[] = "PlaySound";
inline constexpr char kStopSound[] = "StopSound";
// The editor pressed a parameter that acts on its press (value: the parameter id), sent
// before the host gets the edit (plugin/core/MomentaryPresses.h).
inline constexpr char kPressMomentary[] = "pressmomentary";
inline constexpr char kWaitForMidi[] = "wait4midi";
inline constexpr char kStopWaitForMidi[] = "stopwait4midi";
inline constexpr char kGetMidiAssign[] = "getmidiassign";
inline constexpr char kRemoveSample[] = "removesample";
inline constexpr char kRandomAll[] = "randomall";
inline constexpr char kRandomSample[] = "randomsample";
inline constexpr char kPreviousSample[] = "previoussample";
inline constexpr char kNextSample[] = "nextsample";
inline constexpr char kUndoRandom[] = "undorandom";
inline constexpr char kRedoRandom[] = "redorandom";
inline constexpr char kAutoNameStrip[] = "autonamestrip";
inline constexpr char kResetNameStrip[] = "resetnamestrip";
inline constexpr char kSaveCurrentPresetIndex[] = "savecurrentpresetindex";
inline constexpr char kGetCurrentPresetIndex[] = "getcurrentpresetindex";
inline constexpr char kGetChunk[] = "getchunk";
// Asks for the step patterns the strips' sequencers play ("setstepnotes" answers).
inline constexpr char kGetStepPatterns[] = "getstepnotes";

// The native VST2 effect's editor only: a preset file by path, read by the effect.
inline constexpr char kLoadPresetFile[] = "loadvst3preset";

// Processor to controller, binary.
inline constexpr char kMidiNote[] = "MidiNote";
inline constexpr char kAudioData[] = "AudioData";
inline constexpr char kScopeData[] = "ScopeData";
inline constexpr char kSetSampleData[] = "setsampledata";
inline constexpr char kUpdateSampleDisplay[] = "updateSampleDisplay";
inline constexpr char kSetSampleInfoData[] = "setsampleinfodata";
inline constexpr char kUpdateDisplay[] = "updateDisplay";
inline constexpr char kSyncParam[] = "syncparam";
inline constexpr char kMasterVuMeter[] = "processmastervumeter";
inline constexpr char kSetMidiAssign[] = "setmidiassign";
// The 16 strips' step patterns, strip 0 first: 16 `StepPattern` records.
inline constexpr char kSetStepPatterns[] = "setstepnotes";
inline constexpr char kCopyComponentChunk[] = "copycomponentchunk";

// Processor to controller, float.
inline constexpr char kStopSeqPlayBar[] = "stopseqplaybar";
inline constexpr char kUpdateSeqPlayBar[] = "updateseqplaybar";
inline constexpr char kPlayHead[] = "playhead";

// Processor to controller, int.
inline constexpr char kHostPlaying[] = "hostplaying";
inline constexpr char kSendCurrentPresetIndex[] = "sendcurrentpresetindex";
}  // namespace command

// ---- payload sizes -------------------------------------------------------------------
namespace payload {
inline constexpr size_t kParameterArraySize = param::kCount * sizeof(double);  // "syncparam"
inline constexpr size_t kNoteTableSize = kNoteCount * sizeof(int32_t);         // "setmidiassign"
inline constexpr size_t kSampleDisplayBlockSize = sizeof(SampleDisplayBlock);
inline constexpr size_t kDisplayRecordSize = sizeof(DisplayRecord);
inline constexpr size_t kNoteEventSize = sizeof(NoteEvent);
inline constexpr size_t kStepPatternSize = sizeof(StepPattern);
inline constexpr size_t kStepPatternsSize = kStripCount * kStepPatternSize;  // "setstepnotes"
inline constexpr size_t kPresetNameSize = 24;  // "changepresetname"
inline constexpr size_t kScopeSamples = static_cast<size_t>(ScopeRing::kSize);
// The most scope bytes one drain yields (the ring keeps one slot free).
inline constexpr size_t kMaxAudioData = kScopeSamples - 1;
}  // namespace payload

static_assert(payload::kParameterArraySize == 9472, "parameter array payload");
static_assert(payload::kNoteTableSize == 512, "note table payload");
static_assert(payload::kSampleDisplayBlockSize == 131136, "SampleDisplayBlock payload");
static_assert(payload::kDisplayRecordSize == 1128, "DisplayRecord payload");
static_assert(payload::kNoteEventSize == 16, "NoteEvent payload");
static_assert(payload::kStepPatternSize == 136, "StepPattern payload");

// ---- payload records -----------------------------------------------------------------

// "assignatormidi": note 0..127; strip 0..15 or -1 (the note plays no strip).
struct NoteAssignment {
    int32_t note;
    int32_t strip;
};
static_assert(sizeof(NoteAssignment) == 8, "NoteAssignment layout");

// "setisrnd": the strip and whether its RND toggle is on (1) or off (0).
struct RandomFlagRecord {
    int32_t strip;
    int32_t on;
};
static_assert(sizeof(RandomFlagRecord) == 8, "RandomFlagRecord layout");

// "paramedit": a parameter id that cannot be automated (0..1183) and its value (0..1).
struct ParameterEditRecord {
    int32_t id;
    int32_t reserved;  // 0
    double value;
};
static_assert(sizeof(ParameterEditRecord) == 16, "ParameterEditRecord layout");
static_assert(offsetof(ParameterEditRecord, value) == 8, "ParameterEditRecord layout");

// "ScopeData": one strip's scope samples since the last tick; bytes after the valid
// ones are zero.
struct ScopeDataRecord {
    int32_t strip;                           // 0..15
    int8_t samples[payload::kScopeSamples];  // value x 127, truncated
    int32_t count;                           // valid samples, 0..16383
};
static_assert(sizeof(ScopeDataRecord) == 16392, "ScopeDataRecord layout");
static_assert(offsetof(ScopeDataRecord, samples) == 4, "ScopeDataRecord layout");
static_assert(offsetof(ScopeDataRecord, count) == 16388, "ScopeDataRecord layout");

// "processmastervumeter": the master peak sums since the previous tick.
struct MasterMeterRecord {
    float left;
    float right;
};
static_assert(sizeof(MasterMeterRecord) == 8, "MasterMeterRecord layout");

// "importcustomwav3", "selectfolder", "changestripname", "changestripcolor",
// "changeleftcolor": int32 strip, int32 flag, the UTF-8 text, a zero byte.
struct StripTextRecord {
    static constexpr size_t kHeaderSize = 8;

    int32_t strip = 0;
    int32_t flag = 0;
    std::string text;

    std::vector<uint8_t> encode() const;
    // False (out untouched) for a payload shorter than the two fields. The text ends at
    // its zero byte or at the end of the payload, whichever comes first.
    static bool decode(const void* bytes, size_t size, StripTextRecord& out);
};

// Texts of text payloads ("samplepreview", "setpresetnamefrompath", "changepresetname"):
// the bytes up to the first zero byte or the end of the payload.
std::string decodeText(const void* bytes, size_t size);
// "setpresetnamefrompath": the text and one zero byte.
std::vector<uint8_t> encodeTerminatedText(const std::string& text);
// "changepresetname": exactly 24 bytes, the name cut to 24 bytes and padded with zeros
// (no terminator when the name fills all 24).
std::array<uint8_t, payload::kPresetNameSize> encodePresetName(const std::string& name);

// A binary attribute as a message holds it; valid while the message lives unchanged.
struct BinaryPayload {
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    // Copies a record of exactly sizeof(T) bytes; false (out untouched) for any other size.
    template <class T>
    bool readExact(T& out) const;
};

// The low 32 bits of an "IntMessage" value as int32 (strips and indexes).
inline int32_t lowInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}

// Range checks of record fields.
inline bool isStrip(int32_t strip) {
    return strip >= 0 && strip < kStripCount;
}
inline bool isNote(int32_t note) {
    return note >= 0 && note < kNoteCount;
}

template <class T>
bool BinaryPayload::readExact(T& out) const {
    static_assert(std::is_trivially_copyable<T>::value, "records are plain bytes");
    if (!data || size != sizeof(T))
        return false;
    std::memcpy(&out, data, sizeof(T));
    return true;
}

}  // namespace skinthunder
