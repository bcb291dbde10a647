#pragma once

// What the tests know about the VST2 test effect: a native plug-in on the layer's bases whose
// every answer is chosen to show what the layer does with it.

#include "platform/vst2/AEffect.h"

#include <cstdint>

namespace skinthunder::testeffect {

constexpr VstInt32 kUniqueId = vstFourCharCode('S', 'k', 'T', 'e');
constexpr VstInt32 kVersion = 7;
constexpr VstInt32 kParameterCount = 3;
constexpr VstInt32 kProgramCount = 2;
constexpr VstInt32 kInputCount = 1;
constexpr VstInt32 kOutputCount = 4;

// Texts longer than the interface lets through, to show where they are cut.
constexpr const char* kEffectName = "Skinthunder Test Effect With A Long Name";  // 40 characters
constexpr const char* kVendor = "Skinthunder Tests, a vendor whose name runs far past sixty-four characters";  // 74
constexpr const char* kProduct = "Test Effect";
constexpr VstInt32 kVendorVersion = 4321;
// Parameter 0's name; 1 and 2 are "Short" and "Dc".
constexpr const char* kLongParameterName = "A parameter name longer than thirty-two bytes";
constexpr const char* kParameterLabel = "dB";
constexpr const char* kDefaultProgramName = "A program name longer than twenty-four";  // 38

// Output pins: "Test out 1" .. "Test out 4"; pins 0 and 2 start a stereo pair.
// Audio:
//   outputs 0 and 1: from each note-on's frame on, the note's velocity / 127 times
//                    parameter 2 ("Dc", default 1); a note-off (or note-on with velocity 0) of the
//                    sounding note returns them to 0 from its frame on;
//   output 2:        every frame holds its own index inside the host's block (sub-block offset +
//                    frame), so a host sees which frames were written and in which order;
//   output 3:        input 0, copied.
// The host's tempo is read once per host block (sub-block offset 0).

// vendorSpecific (index kStatsIndex, ptr to a Stats record): the effect's counters.
constexpr VstInt32 kStatsIndex = vstFourCharCode('s', 't', 'a', 't');
struct Stats {
    int64_t resumes;
    int64_t suspends;
    int64_t processCalls;
    int64_t largestCall;   // frames of the largest processReplacing call
    int64_t midiMessages;  // usable messages seen by processEvents
    int64_t hostIdles;     // effIdle
    int64_t editorIdles;   // effEditIdle
    int64_t editorOpens;
    double lastTempo;               // from the host's time info, 0 when it gave none
    int64_t lastProgramNameLength;  // characters setProgramName received
};

// The editor's rectangle.
constexpr VstInt16 kEditorWidth = 200;
constexpr VstInt16 kEditorHeight = 100;

// The chunk: a "SkTe" tag, then the three parameter values as floats (16 bytes); setChunk takes
// exactly such a block.
constexpr VstInt32 kChunkSize = 16;

}  // namespace skinthunder::testeffect
