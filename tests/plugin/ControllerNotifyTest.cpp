// What the controller does with the processor's reports: size checks, what reaches an
// attached editor (and only while it is open where that matters), the parameter sync and
// the AAX deliverable's value cache.

#include "plugin/vst3/Vst3Messages.h"
#include "plugin/vst3/SkinthunderController.h"
#include "tests/plugin/ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using skinthunder::DisplayRecord;
using skinthunder::MeterState;
using skinthunder::NoteEvent;
using skinthunder::SampleDisplayBlock;
using skinthunder::ScopeDataRecord;
using skinthunder::SkinthunderController;
using skinthunder::test::ControllerHost;
using skinthunder::test::RecordingEditor;

using Calls = std::vector<std::string>;

// A payload of `size` bytes, each set to `fill`, for cases where only the length matters.
std::vector<uint8_t> bytesOf(size_t size, uint8_t fill = 0) {
    return std::vector<uint8_t>(size, fill);
}

// Copies the record's bytes one for one, the form in which the controller receives fixed-size
// records.
template <class T>
std::vector<uint8_t> recordBytes(const T& record) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// Events are laid end to end with no count or header, so a payload of n events is n ×
// sizeof(NoteEvent) bytes.
std::vector<uint8_t> noteEvents(std::initializer_list<NoteEvent> events) {
    std::vector<uint8_t> bytes;
    for (const NoteEvent& e : events) {
        const auto* p = reinterpret_cast<const uint8_t*>(&e);
        bytes.insert(bytes.end(), p, p + sizeof(e));
    }
    return bytes;
}

// A zeroed record with only strip, count and the 16384 sample bytes set; a value of -7 is stored
// as its byte and reads back as -7 through int8_t.
std::vector<uint8_t> scopeRecord(int32_t strip, int32_t count, int8_t value = 5) {
    std::vector<uint8_t> bytes(sizeof(ScopeDataRecord), 0);
    std::memcpy(bytes.data() + offsetof(ScopeDataRecord, strip), &strip, 4);
    std::memset(bytes.data() + offsetof(ScopeDataRecord, samples), static_cast<uint8_t>(value), 16384);
    std::memcpy(bytes.data() + offsetof(ScopeDataRecord, count), &count, 4);
    return bytes;
}

// Eight bytes, the left level then the right, both as 32-bit floats: the exact size that
// "processmastervumeter" takes.
std::vector<uint8_t> meterRecord(float left, float right) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &left, 4);
    std::memcpy(bytes.data() + 4, &right, 4);
    return bytes;
}

// The parameter array "syncparam" carries: the controller's current values.
std::vector<double> currentValues(SkinthunderController& controller) {
    // Ids 0 to 1183 give 1184 doubles, 9472 bytes: the "syncparam" size checked in the size test.
    std::vector<double> values(1184);
    for (Vst::ParamID id = 0; id < 1184; ++id)
        values[id] = controller.getParamNormalized(id);
    return values;
}

// A controller with an attached (open) recording editor.
class ControllerNotifyTest : public ::testing::Test {
protected:
    // A failed initialization ends the test here; every test starts with the editor attached and
    // open, and each test detaches or closes it itself.
    void SetUp() override {
        ASSERT_EQ(host.initResult, kResultOk);
        host.controller->setEditor(&editor);
    }

    // Sends `bytes` as the binary attribute named `command`, as the processor's reports arrive.
    tresult send(const char* command, const std::vector<uint8_t>& bytes) { return host.sendBinary(command, bytes); }

    ControllerHost host;
    RecordingEditor editor;
};

//--- Sizes ---------------------------------------------------------------------------------

TEST_F(ControllerNotifyTest, FixedSizePayloadsOfAnotherSizeAreRefusedAndReachNothing) {
    struct Case {
        const char* command;
        size_t size;
    };
    // "syncparam" comes last, so the check on parameter 0 runs before any exact-size array has
    // been taken.
    const Case cases[] = {
        {"setsampledata", 131136}, {"updateSampleDisplay", 131136}, {"updateDisplay", 1128},
        {"ScopeData", 16392},      {"processmastervumeter", 8},     {"syncparam", 9472},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Three wrong sizes per command: empty, one byte short and one byte long, e.g. 0, 7 and 9
        // for the 8-byte meter record.
        for (size_t size : {size_t{0}, c.size - 1, c.size + 1}) {
            editor.calls.clear();
            std::vector<uint8_t> payload = bytesOf(size, 0x11);
            EXPECT_EQ(send(c.command, payload), kResultFalse) << size;
            EXPECT_EQ(editor.calls, Calls{}) << size;
        }
        EXPECT_EQ(editor.block->strip, 0) << "the waveform block is untouched";
        EXPECT_EQ(host.controller->getParamNormalized(0), 1.0) << "no parameter is touched";

        editor.calls.clear();
        // The exact size is sent with zeros after the checks, so its effects never reach this
        // command's own assertions.
        EXPECT_EQ(send(c.command, bytesOf(c.size)), kResultOk) << "the exact size is taken";
    }
}

TEST_F(ControllerNotifyTest, EveryReportIsTakenAndDroppedWithoutAnEditor) {
    // With no editor, every report below still gets its usual answer; only what it would reach is
    // dropped.
    host.controller->setEditor(nullptr);
    struct Case {
        const char* command;
        std::vector<uint8_t> payload;
        tresult answer;
    };
    // "setmidiassign" answers kResultFalse even though it is taken, as the note table test shows
    // with an editor attached.
    const Case cases[] = {
        {"MidiNote", noteEvents({{1, 36, 0, 100}, {2, 36, 0, 0}}), kResultOk},
        {"setmidiassign", bytesOf(512), kResultFalse},
        {"setsampledata", bytesOf(131136), kResultOk},
        {"setsampleinfodata", {'a', 0, 'b', 0}, kResultOk},
        {"updateDisplay", bytesOf(1128), kResultOk},
        {"updateSampleDisplay", bytesOf(131136), kResultOk},
        {"AudioData", bytesOf(100), kResultOk},
        {"ScopeData", scopeRecord(3, 10), kResultOk},
        {"processmastervumeter", meterRecord(1, 1), kResultOk},
        {"copycomponentchunk", bytesOf(40), kResultOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(c.command, c.payload), c.answer) << c.command;
    // These integer and float messages answer kResultFalse whether or not an editor is attached.
    EXPECT_EQ(host.sendInt("hostplaying", 1), kResultFalse);
    EXPECT_EQ(host.sendFloat("playhead", 0.5), kResultFalse);
    EXPECT_EQ(host.sendFloat("updateseqplaybar", 2.0), kResultFalse);
    EXPECT_EQ(host.sendFloat("stopseqplaybar", 0.0), kResultFalse);
    EXPECT_EQ(editor.calls, Calls{});
}

TEST_F(ControllerNotifyTest, UnknownAndMissingMessagesGoToTheBaseHandler) {
    EXPECT_EQ(host.controller->notify(nullptr), kInvalidArgument);
    EXPECT_EQ(send("nosuchcommand", bytesOf(4)), kResultFalse);
    EXPECT_EQ(host.sendInt("nosuchcommand", 1), kResultFalse);
    // The attribute name matches a known report, but the message's own id does not, so it is
    // refused.
    auto other = host.context.createMessage("SomethingElse");
    other->getAttributes()->setBinary("AudioData", "abc", 3);
    EXPECT_EQ(host.controller->notify(other), kResultFalse) << "the carrier id decides";
    EXPECT_EQ(editor.calls, Calls{});
}

//--- Notes ---------------------------------------------------------------------------------

TEST_F(ControllerNotifyTest, NoteOnsFlashAndLightNoteOffsReleaseTheMappedStripsPads) {
    // Note 36 maps to strip 0 and note 40 to strip 4; other notes map to no strip.
    editor.noteTable[36] = 0;
    editor.noteTable[40] = 4;
    // Traced: the kind-1 note gives "onMidiNote 144 36" and lights note 36; each kind-2 note with
    // a strip zeroes that strip's pad and then unlights its note; note 41 only unlights.
    std::vector<uint8_t> payload = noteEvents({
        {1, 36, 0, 100},
        {2, 36, 12, 0},
        {2, 41, 0, 0},    // maps to no strip: no pads, the cell is still cleared
        {1, 200, 0, 90},  // not a MIDI note: skipped
        {7, 40, 0, 90},   // not a kind: skipped
        {2, 40, 3, 0},
    });
    // Five bytes are fewer than one NoteEvent, since 15 bytes hold no whole event below, so this
    // tail is dropped.
    payload.insert(payload.end(), 5, 0xFF);  // a torn trailing record is ignored
    EXPECT_EQ(send("MidiNote", payload), kResultOk);
    EXPECT_EQ(editor.calls, (Calls{
                                "onMidiNote 144 36",
                                "setNoteLit 36 on",
                                "setPadValue 0 0.000000",
                                "setNoteLit 36 off",
                                "setNoteLit 41 off",
                                "setPadValue 4 0.000000",
                                "setNoteLit 40 off",
                            }));
}

TEST_F(ControllerNotifyTest, NotesReachOnlyAnOpenEditor) {
    // The message is answered kResultOk but not passed on while the editor is closed.
    editor.open = false;
    EXPECT_EQ(send("MidiNote", noteEvents({{1, 36, 0, 100}})), kResultOk);
    EXPECT_EQ(editor.calls, Calls{});
    editor.open = true;
    EXPECT_EQ(send("MidiNote", bytesOf(15)), kResultOk) << "no whole event: nothing to do";
    EXPECT_EQ(editor.calls, Calls{});
}

TEST_F(ControllerNotifyTest, NoteTableIsZeroPaddedOrCutTo512BytesAndAnswersFalse) {
    // The table reaches an editor that is attached but closed.
    editor.open = false;  // attached is enough
    // Eight bytes hold two int32 entries; the 128-entry (512-byte) table is filled with zeros
    // after them.
    std::vector<uint8_t> shortTable(8);
    const int32_t firstTwo[2] = {7, -1};
    std::memcpy(shortTable.data(), firstTwo, 8);
    EXPECT_EQ(send("setmidiassign", shortTable), kResultFalse);
    ASSERT_EQ(editor.calls, Calls{"setMidiAssignTable"});
    EXPECT_EQ(editor.receivedTable[0], 7);
    EXPECT_EQ(editor.receivedTable[1], -1);
    for (size_t i = 2; i < 128; ++i)
        EXPECT_EQ(editor.receivedTable[i], 0) << i;

    // 600 bytes hold 150 entries; only the first 128 are kept, so the last one kept holds 127.
    std::vector<uint8_t> longTable(600, 0);
    for (int32_t i = 0; i < 150; ++i)
        std::memcpy(longTable.data() + 4 * i, &i, 4);
    EXPECT_EQ(send("setmidiassign", longTable), kResultFalse);
    EXPECT_EQ(editor.receivedTable[0], 0);
    EXPECT_EQ(editor.receivedTable[127], 127);
}

//--- Waveform, strip page, sample info ---------------------------------------------------------

TEST_F(ControllerNotifyTest, SampleDataFillsTheEditorsBlockWhileAttachedEvenWhenClosed) {
    // A closed editor still gets the block copied, with no redraw call.
    editor.open = false;
    auto block = std::make_unique<SampleDisplayBlock>();
    // Zeroing the whole block, padding included, makes the sent bytes fixed and leaves every unset
    // field at 0.
    std::memset(block.get(), 0, sizeof(SampleDisplayBlock));
    block->strip = 9;
    block->columns = 640;
    block->maxima[100] = 0.5f;
    block->end = 4321;
    EXPECT_EQ(send("setsampledata", recordBytes(*block)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{}) << "no redraw for a peak reply";
    EXPECT_EQ(editor.block->strip, 9);
    EXPECT_EQ(editor.block->columns, 640);
    EXPECT_EQ(editor.block->maxima[100], 0.5f);
    EXPECT_EQ(editor.block->end, 4321);
}

TEST_F(ControllerNotifyTest, SampleDisplayUpdateCopiesAndRedrawsOnlyAnOpenEditor) {
    auto block = std::make_unique<SampleDisplayBlock>();
    std::memset(block.get(), 0, sizeof(SampleDisplayBlock));
    block->strip = 4;
    block->loopStart = 77;

    // Unlike "setsampledata", a closed editor does not even get the block copied: strip stays 0.
    editor.open = false;
    EXPECT_EQ(send("updateSampleDisplay", recordBytes(*block)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{});
    EXPECT_EQ(editor.block->strip, 0);

    editor.open = true;
    EXPECT_EQ(send("updateSampleDisplay", recordBytes(*block)), kResultOk);
    EXPECT_EQ(editor.calls, (Calls{"redrawWaveformDisplay", "updateLoopHandles", "redrawStatusBar"}));
    EXPECT_EQ(editor.block->strip, 4);
    EXPECT_EQ(editor.block->loopStart, 77);
}

TEST_F(ControllerNotifyTest, DisplayRecordRefreshesTheStripPageOfAnOpenEditor) {
    DisplayRecord record{};
    // No terminator is written; the record was zeroed by its initializer.
    std::memcpy(record.stripName[3], "KICK", 4);
    record.fileMissing[15] = 1;

    editor.open = false;
    EXPECT_EQ(send("updateDisplay", recordBytes(record)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{});

    editor.open = true;
    EXPECT_EQ(send("updateDisplay", recordBytes(record)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{"refreshStripPage"});
    // The whole record is compared byte for byte, not only the two fields that were set.
    EXPECT_EQ(std::memcmp(&editor.lastRecord, &record, sizeof(record)), 0);
}

TEST_F(ControllerNotifyTest, SampleInfoTextsEndAtTheirZeroByteOrThePayload) {
    struct Case {
        std::string payload;
        const char* path;
        const char* folder;
    };
    // Traced: the path runs to the first zero byte and the folder to the next zero byte or the
    // end; with no zero byte the folder is empty, and bytes after the second zero are ignored.
    const Case cases[] = {
        {std::string("/s/kick.wav\0/s\0", 15), "/s/kick.wav", "/s"},
        {std::string("/s/kick.wav\0/s", 14), "/s/kick.wav", "/s"},
        {std::string("/s/kick.wav", 11), "/s/kick.wav", ""},
        {std::string("\0\0", 2), "", ""},
        {std::string("a\0b\0junk", 8), "a", "b"},
    };
    editor.open = false;
    for (const Case& c : cases) {
        std::vector<uint8_t> payload(c.payload.begin(), c.payload.end());
        EXPECT_EQ(send("setsampleinfodata", payload), kResultOk);
        EXPECT_EQ(editor.samplePath, c.path);
        EXPECT_EQ(editor.sampleFolder, c.folder);
    }
    editor.calls.clear();
    // An empty payload is refused, and the editor is not called.
    EXPECT_EQ(send("setsampleinfodata", {}), kResultFalse);
    EXPECT_EQ(editor.calls, Calls{});
}

//--- Scopes and meters ---------------------------------------------------------------------

TEST_F(ControllerNotifyTest, MasterScopeTakesAtMost16384Bytes) {
    // The byte pattern i × 3 wraps modulo 256, so any shifted or truncated copy fails the memcmp.
    std::vector<uint8_t> payload(100);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 3);
    EXPECT_EQ(send("AudioData", payload), kResultOk);
    ASSERT_EQ(editor.calls, Calls{"addMasterScopeData 100"});
    EXPECT_EQ(std::memcmp(editor.masterScope.data(), payload.data(), 100), 0);

    editor.calls.clear();
    // 20000 bytes are cut to the first 16384.
    EXPECT_EQ(send("AudioData", bytesOf(20000, 1)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{"addMasterScopeData 16384"});

    editor.calls.clear();
    // An empty payload is still passed on, as a call with 0 bytes.
    EXPECT_EQ(send("AudioData", {}), kResultOk);
    EXPECT_EQ(editor.calls, Calls{"addMasterScopeData 0"});

    editor.calls.clear();
    editor.open = false;
    EXPECT_EQ(send("AudioData", payload), kResultOk);
    EXPECT_EQ(editor.calls, Calls{});
}

TEST_F(ControllerNotifyTest, StripScopeRecordsReachTheirStripWithinBounds) {
    struct Case {
        int32_t strip;
        int32_t count;
        const char* call;  // null: dropped
    };
    // Strips 0 to 15 are taken, a count above 16384 is cut to 16384, and a strip out of range or a
    // negative count drops the record.
    const Case cases[] = {
        {3, 10, "addStripScopeData 3 10"},
        {0, 0, "addStripScopeData 0 0"},
        {15, 16384, "addStripScopeData 15 16384"},
        {15, 20000, "addStripScopeData 15 16384"},
        {16, 10, nullptr},
        {-1, 10, nullptr},
        {2, -5, nullptr},
    };
    for (const Case& c : cases) {
        editor.calls.clear();
        EXPECT_EQ(send("ScopeData", scopeRecord(c.strip, c.count, -7)), kResultOk);
        EXPECT_EQ(editor.calls, c.call ? Calls{c.call} : Calls{}) << c.strip << " " << c.count;
    }
    // Only `count` samples are passed on: 4 bytes, each -7.
    send("ScopeData", scopeRecord(3, 4, -7));
    EXPECT_EQ(editor.stripScope, (std::vector<int8_t>{-7, -7, -7, -7}));

    // Closed editor: accepted and dropped.
    editor.open = false;
    editor.calls.clear();
    EXPECT_EQ(send("ScopeData", scopeRecord(3, 10)), kResultOk);
    EXPECT_EQ(editor.calls, Calls{});
}

TEST_F(ControllerNotifyTest, MasterMetersHoldPeaksAndDecayBetweenReports) {
    EXPECT_EQ(send("processmastervumeter", meterRecord(1.0f, 0.5f)), kResultOk);
    // Both channels are shown, left (0) then right (1).
    EXPECT_EQ(editor.calls, (Calls{"showMasterMeterPeak 0", "showMasterMeterPeak 1"}));
    // A new peak is shown times 0.707: 1.0 gives 0.707 and 0.5 gives 0.3535.
    EXPECT_FLOAT_EQ(editor.meterStates[0].value, 0.707f);
    EXPECT_FLOAT_EQ(editor.meterStates[1].value, 0.5f * 0.707f);

    // A lower peak lets the held one decay by the meter's factor.
    send("processmastervumeter", meterRecord(0.1f, 0.9f));
    // Left: the new 0.1 × 0.707 = 0.0707 is below the held 0.707 × 0.85 ≈ 0.601, so the decayed
    // value stays; right: 0.9 × 0.707 ≈ 0.636 beats the held 0.3535 and replaces it.
    EXPECT_FLOAT_EQ(editor.meterStates[0].value, 0.707f * 0.85f);
    EXPECT_FLOAT_EQ(editor.meterStates[0].peakState, 0.707f * 0.85f);
    EXPECT_FLOAT_EQ(editor.meterStates[1].value, 0.9f * 0.707f);

    // A held peak that decays below 1e-30 falls to 0.
    editor.meterStates[0] = MeterState{1e-30f, 1e-30f, 0.85f};
    send("processmastervumeter", meterRecord(0.0f, 0.0f));
    EXPECT_EQ(editor.meterStates[0].value, 0.0f);
    EXPECT_EQ(editor.meterStates[0].peakState, 0.0f);

    // Without both meters, or while closed, nothing changes.
    editor.calls.clear();
    // With the editor reporting no meters, the report is ignored; the same holds for the closed
    // editor after it.
    editor.meters = false;
    send("processmastervumeter", meterRecord(1.0f, 1.0f));
    editor.meters = true;
    editor.open = false;
    send("processmastervumeter", meterRecord(1.0f, 1.0f));
    EXPECT_EQ(editor.calls, Calls{});
}

//--- Presets ------------------------------------------------------------------------------

TEST_F(ControllerNotifyTest, ComponentChunkAndPresetIndexReachAnAttachedEditor) {
    editor.open = false;
    // 3000 bytes of i modulo 256, so a short or shifted copy cannot compare equal.
    std::vector<uint8_t> chunk(3000);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(send("copycomponentchunk", chunk), kResultOk);
    EXPECT_EQ(editor.componentState, chunk);
    EXPECT_EQ(send("copycomponentchunk", {9, 9}), kResultOk);
    EXPECT_EQ(editor.componentState, (std::vector<uint8_t>{9, 9})) << "each chunk replaces the last";

    // 2^32 + 7: only the low 32 bits count, giving 7, and the message answers kResultFalse.
    EXPECT_EQ(host.sendInt("sendcurrentpresetindex", (int64_t{1} << 32) | 7), kResultFalse);
    EXPECT_EQ(editor.presetIndex, 7) << "the index travels in the low 32 bits";
}

//--- Transport ------------------------------------------------------------------------------

TEST_F(ControllerNotifyTest, HostPlayingFlagFollowsTheValue) {
    editor.open = false;
    host.sendInt("hostplaying", 1);
    EXPECT_TRUE(editor.hostPlaying);
    host.sendInt("hostplaying", 0);
    EXPECT_FALSE(editor.hostPlaying);
    // 2^40 has zero low 32 bits yet still counts as playing, so this flag does not take only the
    // low bits the way the preset index does.
    host.sendInt("hostplaying", int64_t{1} << 40);
    EXPECT_TRUE(editor.hostPlaying);
}

TEST_F(ControllerNotifyTest, PlayHeadMovesOnlyWhenThePositionChanges) {
    editor.open = false;  // attached is enough
    host.sendFloat("playhead", 0.25);
    // Repeating 0.25 makes no call, so two calls come from three messages.
    host.sendFloat("playhead", 0.25);
    host.sendFloat("playhead", 0.5);
    EXPECT_EQ(editor.calls, (Calls{"setPlayHeadPosition", "setPlayHeadPosition"}));
    EXPECT_EQ(editor.playHead, 0.5);
}

TEST_F(ControllerNotifyTest, SequencerPlayBarMarksTheStepOfTheSongPosition) {
    // The expected steps fit floor(position × steps ÷ 4) wrapped into the strip's steps: 2.5 gives
    // 10 for the strips expected at 10, and 2.5 × 32 ÷ 4 = 20 for strip 5.
    editor.stepCounts[5] = 32;
    // A strip with no steps keeps -1, its unmarked value.
    editor.stepCounts[6] = 0;  // a strip without steps is left alone
    host.sendFloat("updateseqplaybar", 2.5);
    for (int s = 0; s < 16; ++s) {
        const int expected = s == 5 ? 20 : s == 6 ? -1 : 10;
        EXPECT_EQ(editor.playSteps[s], expected) << s;
    }

    editor.calls.clear();
    // At 2.55 the steps round down to the same 10 and 20, so no call is made.
    host.sendFloat("updateseqplaybar", 2.55);  // still step 10 (and 20): nothing redraws
    EXPECT_EQ(editor.calls, Calls{});

    // At 4.0, step 16 of 16 wraps to 0; at 7.9, 31.6 gives 31, which wraps to 15; at -0.25, -1
    // wraps back to 15.
    host.sendFloat("updateseqplaybar", 4.0);  // the next bar wraps to step 0
    EXPECT_EQ(editor.playSteps[0], 0);
    host.sendFloat("updateseqplaybar", 7.9);
    EXPECT_EQ(editor.playSteps[0], 15);
    host.sendFloat("updateseqplaybar", -0.25);  // pre-roll wraps backwards
    EXPECT_EQ(editor.playSteps[0], 15);

    editor.calls.clear();
    // A NaN position, or one far too large for a step index, marks no step and makes no call.
    host.sendFloat("updateseqplaybar", std::numeric_limits<double>::quiet_NaN());
    host.sendFloat("updateseqplaybar", 1e300);
    EXPECT_EQ(editor.calls, Calls{}) << "no position, no step";

    editor.open = false;
    host.sendFloat("updateseqplaybar", 1.0);
    EXPECT_EQ(editor.calls, Calls{}) << "only an open editor follows the play bar";
}

TEST_F(ControllerNotifyTest, StoppingTheSequencerClearsEveryStripsMark) {
    editor.open = false;  // attached is enough
    editor.playSteps[2] = 7;
    host.sendFloat("stopseqplaybar", 0.0);
    // There is one call per strip, 16 in all, whatever each strip's previous mark was.
    EXPECT_EQ(editor.calls.size(), 16u);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(editor.playSteps[s], -1) << s;
}

TEST_F(ControllerNotifyTest, DetachedEditorHearsNothingMore) {
    // The editor object still exists after detaching, but no report reaches it.
    host.controller->setEditor(nullptr);
    send("AudioData", bytesOf(10));
    host.sendFloat("stopseqplaybar", 0.0);
    host.sendInt("hostplaying", 1);
    EXPECT_EQ(editor.calls, Calls{});
    EXPECT_FALSE(editor.hostPlaying);
}

//--- Parameter sync ---------------------------------------------------------------------------

// Records the ids that the controller sets.
class RecordingController : public SkinthunderController {
public:
    using SkinthunderController::SkinthunderController;

    // Records every id that is set, including sets the base class refuses.
    tresult PLUGIN_API setParamNormalized(Vst::ParamID tag, Vst::ParamValue value) override {
        setIds.push_back(tag);
        return SkinthunderController::setParamNormalized(tag, value);
    }

    std::vector<Vst::ParamID> setIds;
};

std::vector<uint8_t> parameterArray(const std::vector<double>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(ControllerSyncTest, OnlyChangedValuesAreSetAndRandomKitNever) {
    auto* recording = new RecordingController();
    ControllerHost host(recording);
    std::vector<double> values = currentValues(*host.controller);

    EXPECT_EQ(host.sendBinary("syncparam", parameterArray(values)), kResultOk);
    EXPECT_EQ(recording->setIds, std::vector<Vst::ParamID>{}) << "nothing differs";

    // Expected: 5 and 1183 are set; 191 differs but is never set; 183 is attempted and refused.
    // The ids come in ascending array order.
    values[5] = 0.25;
    values[1183] = 0.0;
    values[191] = 1.0;  // "RANDOM!" would start a random kit
    values[183] = 0.5;  // a hole: the set is attempted and refused
    EXPECT_EQ(host.sendBinary("syncparam", parameterArray(values)), kResultOk);
    EXPECT_EQ(recording->setIds, (std::vector<Vst::ParamID>{5, 183, 1183}));
    EXPECT_EQ(host.controller->getParamNormalized(5), 0.25);
    EXPECT_EQ(host.controller->getParamNormalized(1183), 0.0);
    // 191 keeps its value, so the random-kit trigger never fires.
    EXPECT_EQ(host.controller->getParamNormalized(191), 0.0);
}

TEST(ControllerSyncTest, NaNAlwaysCountsAsDifferent) {
    auto* recording = new RecordingController();
    ControllerHost host(recording);
    std::vector<double> values = currentValues(*host.controller);
    // NaN compares unequal to every value, itself included, so id 181 counts as changed on every
    // sync.
    values[181] = std::numeric_limits<double>::quiet_NaN();
    host.sendBinary("syncparam", parameterArray(values));
    EXPECT_EQ(recording->setIds, std::vector<Vst::ParamID>{181});

    // The parameter now holds NaN; the same array sets it again, and only it.
    recording->setIds.clear();
    host.sendBinary("syncparam", parameterArray(values));
    EXPECT_EQ(recording->setIds, std::vector<Vst::ParamID>{181});
}

//--- AAX value cache --------------------------------------------------------------------------

TEST(ControllerAaxTest, ValuesWithinAMillionthOfTheLastSetOneAreIgnored) {
    // The AAX variant carries a value cache; the VST3 variant that the bundle builds has none.
    ControllerHost host(new SkinthunderController(SkinthunderController::Variant::Aax));
    SkinthunderController& controller = *host.controller;
    ASSERT_NE(controller.valueCache(), nullptr);

    // The cache starts at 0.0, so the first attempt to set 0.0 is refused.
    EXPECT_EQ(controller.setParamNormalized(0, 0.0), kResultFalse);
    EXPECT_EQ(controller.getParamNormalized(0), 1.0);

    EXPECT_EQ(controller.setParamNormalized(0, 0.5), kResultOk);
    // 0.5000001 is 1e-7 from the last value, under a millionth, so it is refused; 0.500002 is 2e-6
    // away, so it is taken.
    EXPECT_EQ(controller.setParamNormalized(0, 0.5000001), kResultFalse);
    EXPECT_EQ(controller.getParamNormalized(0), 0.5);
    EXPECT_EQ(controller.setParamNormalized(0, 0.500002), kResultOk);
    EXPECT_EQ(controller.getParamNormalized(0), 0.500002);

    // Each id has its own last value.
    EXPECT_EQ(controller.setParamNormalized(1, 0.5), kResultOk);
    EXPECT_EQ(controller.valueCache()->lastValue(1), 0.5);

    // An id without parameter is remembered all the same, then refused for having none.
    EXPECT_EQ(controller.setParamNormalized(183, 0.3), kResultFalse);
    EXPECT_EQ(controller.valueCache()->lastValue(183), 0.3);
    EXPECT_EQ(controller.setParamNormalized(5000, 0.3), kResultFalse);
}

TEST(ControllerAaxTest, ParameterSyncGoesThroughTheCache) {
    auto* recording = new RecordingController(SkinthunderController::Variant::Aax);
    ControllerHost host(recording);
    std::vector<double> values = currentValues(*host.controller);
    // Id 16 moves from 0.5 to 0.0, so sync tries to set it, but its cache entry is still the
    // initial 0.0 and the set is refused; id 17 passes.
    values[16] = 0.0;  // Pitch 1 from 0.5 to 0.0: differs, but the cache still holds 0.0
    values[17] = 0.75;
    EXPECT_EQ(host.sendBinary("syncparam", parameterArray(values)), kResultOk);
    EXPECT_EQ(host.controller->getParamNormalized(16), 0.5);
    EXPECT_EQ(host.controller->getParamNormalized(17), 0.75);
}

}  // namespace
