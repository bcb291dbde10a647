// The editor's commands to the processor through the host, and the replies that reach the
// controller before the asking send returns.

#include "plugin/vst3/Vellumkit3.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

// The display record of the last "updateDisplay".
DisplayRecord lastDisplay(const MessageSpy& spy) {
    // Starts zeroed so that a missing or wrongly sized reply gives all-zero fields, not leftover
    // bytes. The EXPECT below records the failure without ending the test.
    DisplayRecord record{};
    // Only the newest "updateDisplay" in the spy is read, so when several arrived, earlier ones
    // are ignored.
    const RecordedMessage* message = spy.last(command::kUpdateDisplay);
    EXPECT_NE(message, nullptr);
    // Copies only when the payload is exactly one record long. A shorter or longer payload leaves
    // the zeroed record, so the caller's field checks fail visibly.
    if (message && message->bytes.size() == sizeof record)
        std::memcpy(&record, message->bytes.data(), sizeof record);
    return record;
}

// The display record as the next tick reports it.
DisplayRecord displayAfterRefresh(PluginHost& host) {
    // The one-byte payload's value plays no part here; the helper relies only on the send being
    // answered kResultOk.
    const uint8_t any = 0;
    EXPECT_EQ(host.sendBinary(command::kNeedUpdateDisplay, &any, 1), kResultOk);
    // Cleared after the send and before the tick, so the record read below can only come from this
    // tick, not from an earlier update.
    host.spy.clear();
    host.tick();
    return lastDisplay(host.spy);
}

// Asks the processor for its note table and decodes the reply: one entry per MIDI note (0..127),
// each a strip index or -1 for none. Calling it also clears the processor's restored-table flag,
// as RestoredNoteTableIsReportedUntilTheEditorAsks checks.
std::vector<int32_t> noteTableOf(PluginHost& host) {
    // Cleared first so that last() can only find the reply to this request.
    host.spy.clear();
    // Answered kResultFalse, yet the reply is already in the spy when sendInt returns; no tick is
    // needed.
    EXPECT_EQ(host.sendInt(command::kGetMidiAssign, 1), kResultFalse);
    const RecordedMessage* reply = host.spy.last(command::kSetMidiAssign);
    // -99 is outside every value the table holds, so a missing or short reply yields a table that
    // fails comparisons instead of looking unassigned.
    std::vector<int32_t> table(128, -99);
    // 512 bytes are the 128 entries of 4 bytes each.
    if (reply && reply->bytes.size() == 512)
        std::memcpy(table.data(), reply->bytes.data(), 512);
    return table;
}

// Writes a mono 44.1 kHz WAV into the test's own settings folder and returns its path. The default
// of 4410 frames is 0.1 s, and samples 0.5·sin(0.05·i) peak at 0.5.
std::string sineFile(const test::ScopedDataHome& home, const std::string& name, int frames = 4410) {
    const std::string path = home.dataHome() + "/" + name;
    // EXPECT, not ASSERT: a failed write is reported, and the path is still returned, so later
    // imports of it fail too.
    EXPECT_TRUE(test::writeMonoWav(path, 44100, frames, [](int i) { return 0.5f * std::sin(0.05f * i); }));
    return path;
}

// The cases run in table order against one host, so they build on each other: "same name again"
// answers kResultFalse only because "rename strip 1" already set "Kick".
TEST(ProcessorMessagesTest, StripTextCommandsCheckTheirRecordsAndAct) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    const std::string wav = sineFile(host.dataHome, "tone.wav");

    struct Case {
        const char* name;
        const char* command;
        std::vector<uint8_t> payload;
        tresult answer;
    };
    // Record strip indexes are zero-based, while the case names count from one; record(2, …) is
    // strip 3.
    const auto record = [](int32_t strip, int32_t flag, const std::string& text) {
        return StripTextRecord{strip, flag, text}.encode();
    };
    // Encodes the record and then drops its last byte; the case expects the import to succeed
    // anyway.
    std::vector<uint8_t> unterminated = record(2, 0, wav);
    unterminated.pop_back();
    const Case cases[] = {
        {"import into strip 3", command::kImportCustomWav, record(2, 0, wav), kResultOk},
        {"import without terminator", command::kImportCustomWav, unterminated, kResultOk},
        {"import a missing file", command::kImportCustomWav, record(2, 0, wav + ".none"), kResultFalse},
        {"import into strip 17", command::kImportCustomWav, record(16, 0, wav), kResultFalse},
        {"import into strip -1", command::kImportCustomWav, record(-1, 0, wav), kResultFalse},
        {"import with a 7-byte record", command::kImportCustomWav, {2, 0, 0, 0, 0, 0, 0}, kResultFalse},
        {"rename strip 1", command::kChangeStripName, record(0, 0, "Kick"), kResultOk},
        {"same name again", command::kChangeStripName, record(0, 0, "Kick"), kResultFalse},
        {"rename strip 99", command::kChangeStripName, record(99, 0, "Kick"), kResultFalse},
        {"colour strip 2", command::kChangeStripColor, record(1, 0, "#ff8000ff"), kResultOk},
        {"colour strip 16", command::kChangeStripColor, record(15, 0, "#00ff00ff"), kResultOk},
        {"colour strip 17", command::kChangeStripColor, record(16, 0, "#00ff00ff"), kResultFalse},
        {"left colour", command::kChangeLeftColor, record(0, 0, "#102030ff"), kResultOk},
        {"left colour, strip ignored", command::kChangeLeftColor, record(77, 0, "#102030ff"), kResultOk},
        {"left colour, no record", command::kChangeLeftColor, {1, 2, 3}, kResultFalse},
        {"folder of strip 4", command::kSelectFolder, record(3, 1, host.dataHome.dataHome()), kResultOk},
        {"folder of strip 20", command::kSelectFolder, record(19, 1, host.dataHome.dataHome()), kResultFalse},
    };
    // SCOPED_TRACE tags each expectation with the case name, so a mismatch names the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host.sendBinary(c.command, c.payload.data(), c.payload.size()), c.answer);
    }

    // One refresh after all the cases shows their combined effect. The left colour comes from both
    // left-colour cases, which send the same value.
    const DisplayRecord display = displayAfterRefresh(host);
    EXPECT_EQ(std::string(display.stripName[0]), "Kick");
    // Colours are compared on their first 9 characters ("#rrggbbaa"), so the check does not depend
    // on what follows in the fixed field.
    EXPECT_EQ(std::string(display.stripColor[1], 9), "#ff8000ff");
    EXPECT_EQ(std::string(display.stripColor[15], 9), "#00ff00ff");
    EXPECT_EQ(std::string(display.leftColor, 9), "#102030ff");
    // The imported file plays on note 38.
    ASSERT_TRUE(host.prepare());
    host.instance->inputEvents().addNoteOn(0, 38, 1.0f);
    ASSERT_TRUE(host.process(256));
    EXPECT_GT(host.peakOfBus(0, 256), 0.0f);
}

TEST(ProcessorMessagesTest, PeakRequestsReplyOnlyToWellFormedRequests) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    // A single request object is reused: each later send inherits every field set before it, so
    // each check changes one field from a known-good state.
    auto request = std::make_unique<SampleDisplayBlock>();
    *request = SampleDisplayBlock{};
    request->strip = 0;
    request->columns = 200;

    host.spy.clear();
    EXPECT_EQ(host.sendRecord(command::kProcessPeak, *request), kResultOk);
    // Counted right after the send with no tick in between, which is what shows the reply arrives
    // synchronously.
    ASSERT_EQ(host.spy.count(command::kSetSampleData), 1u) << "the reply came before the send returned";
    const RecordedMessage& reply = *host.spy.last(command::kSetSampleData);
    ASSERT_EQ(reply.bytes.size(), 131136u);
    SampleDisplayBlock answer;
    std::memcpy(&answer, reply.bytes.data(), sizeof answer);
    EXPECT_EQ(answer.columns, 200);
    // Sums two columns so that signal in either passes.
    EXPECT_GT(answer.maxima[0] + answer.maxima[10], 0.0f);

    // One byte short: no reply, no action, and the later names are tested (none here).
    host.spy.clear();
    // The sizes must match exactly: one byte short here, one byte long on kProcessPeak2 below.
    // Neither gets a reply.
    EXPECT_EQ(host.sendBinary(command::kProcessPeak, request.get(), sizeof *request - 1), kResultFalse);
    std::vector<uint8_t> longer(sizeof *request + 1, 0);
    std::memcpy(longer.data(), request.get(), sizeof *request);
    EXPECT_EQ(host.sendBinary(command::kProcessPeak2, longer.data(), longer.size()), kResultFalse);
    // Fields out of range.
    for (int32_t columns : {0, -4, 16385}) {
        request->columns = columns;
        EXPECT_EQ(host.sendRecord(command::kProcessPeak, *request), kResultFalse) << columns;
    }
    // Columns are reset to a valid 100 first, so only strip 16 (one past the last) can cause the
    // refusal.
    request->columns = 100;
    request->strip = 16;
    EXPECT_EQ(host.sendRecord(command::kProcessPeak, *request), kResultFalse);
    request->strip = 0;
    request->step = std::nan("");
    EXPECT_EQ(host.sendRecord(command::kProcessPeak2, *request), kResultFalse);
    request->step = 2.0;
    request->firstFrame = -1;
    EXPECT_EQ(host.sendRecord(command::kProcessPeak2, *request), kResultFalse);
    // None of the refused requests since the clear produced a reply.
    EXPECT_EQ(host.spy.count(command::kSetSampleData), 0u);

    // All fields are now valid (strip 0, columns 100, step 2.0, firstFrame 10), so kProcessPeak2
    // replies once.
    request->firstFrame = 10;
    EXPECT_EQ(host.sendRecord(command::kProcessPeak2, *request), kResultOk);
    EXPECT_EQ(host.spy.count(command::kSetSampleData), 1u);
}

TEST(ProcessorMessagesTest, NoteAssignmentsAndTheNoteTable) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    std::vector<int32_t> table = noteTableOf(host);
    // Default table: note 36 → strip 0 through note 51 → strip 15; other notes, such as 60, are
    // -1.
    ASSERT_EQ(table[36], 0);
    ASSERT_EQ(table[51], 15);
    ASSERT_EQ(table[60], -1);

    // Answered kResultFalse even when the assignment was made.
    EXPECT_EQ(host.sendRecord(command::kAssignNote, NoteAssignment{60, 3}), kResultFalse);
    // Strip -1 removes the note's assignment, so note 36 ends up -1 in the expected table.
    EXPECT_EQ(host.sendRecord(command::kAssignNote, NoteAssignment{36, -1}), kResultFalse);
    // Each record has one bad field: note 128 or -1, or strip 16 or -2. The expected table shows
    // that none of them took effect.
    for (NoteAssignment bad :
         {NoteAssignment{128, 3}, NoteAssignment{-1, 3}, NoteAssignment{61, 16}, NoteAssignment{62, -2}})
        EXPECT_EQ(host.sendRecord(command::kAssignNote, bad), kResultFalse);
    const uint8_t shortRecord[7] = {63, 0, 0, 0, 3, 0, 0};
    // A 7-byte record is refused by size; note 63 stays -1 in the expected table.
    EXPECT_EQ(host.sendBinary(command::kAssignNote, shortRecord, 7), kResultFalse);

    table = noteTableOf(host);
    // Expected: 37..51 keep their defaults, 36 was cleared, and 60 now plays strip 3.
    std::vector<int32_t> expected(128, -1);
    for (int32_t note = 37; note <= 51; ++note)
        expected[note] = note - 36;
    expected[60] = 3;
    EXPECT_EQ(table, expected);

    // MIDI learn: the next host note plays strip 3 from now on; "stopwait4midi" ends it.
    ASSERT_TRUE(host.prepare());
    // Arming learn for strip index 99 does nothing, so the next note (70) stays unmapped.
    EXPECT_EQ(host.sendInt(command::kWaitForMidi, 99), kResultFalse);
    host.instance->inputEvents().addNoteOn(0, 70, 1.0f);
    ASSERT_TRUE(host.process(64));
    EXPECT_EQ(noteTableOf(host)[70], -1) << "no learn for strip 100";
    // Armed for strip index 2, the next host note (71) is mapped to it once the block is
    // processed.
    EXPECT_EQ(host.sendInt(command::kWaitForMidi, 2), kResultFalse);
    host.instance->inputEvents().addNoteOn(0, 71, 1.0f);
    ASSERT_TRUE(host.process(64));
    EXPECT_EQ(noteTableOf(host)[71], 2);
    EXPECT_EQ(host.sendInt(command::kWaitForMidi, 5), kResultFalse);
    // Stopping after arming for strip 5 cancels the learn, so note 72 stays unmapped.
    EXPECT_EQ(host.sendInt(command::kStopWaitForMidi, 1), kResultFalse);
    host.instance->inputEvents().addNoteOn(0, 72, 1.0f);
    ASSERT_TRUE(host.process(64));
    EXPECT_EQ(noteTableOf(host)[72], -1);
}

TEST(ProcessorMessagesTest, RestoredNoteTableIsReportedUntilTheEditorAsks) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    EXPECT_EQ(displayAfterRefresh(host).noteTableRestored, 0);
    std::vector<char> state;
    // Reading the state and writing it back unchanged through the host still counts as a restore
    // and sets the flag.
    ASSERT_TRUE(host.instance->getComponentState(state));
    ASSERT_TRUE(host.instance->setComponentState(state));
    EXPECT_EQ(displayAfterRefresh(host).noteTableRestored, 1);
    // The table is discarded; the call is made for its side effect of clearing the flag.
    noteTableOf(host);
    EXPECT_EQ(displayAfterRefresh(host).noteTableRestored, 0) << "getmidiassign cleared the flag";
}

TEST(ProcessorMessagesTest, RepliesArriveBeforeTheSendReturns) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;

    host.spy.clear();
    EXPECT_EQ(host.sendInt(command::kGetChunk, 1), kResultFalse);
    ASSERT_EQ(host.spy.count(command::kCopyComponentChunk), 1u);
    const std::vector<char> state = host.state();
    // The chunk reply carries the same bytes that the host's own state read returns.
    EXPECT_EQ(host.spy.last(command::kCopyComponentChunk)->bytes, std::vector<uint8_t>(state.begin(), state.end()));

    EXPECT_EQ(host.sendInt(command::kSaveCurrentPresetIndex, 7), kResultFalse);
    EXPECT_EQ(host.sendInt(command::kGetCurrentPresetIndex, 1), kResultFalse);
    ASSERT_NE(host.spy.last(command::kSendCurrentPresetIndex), nullptr);
    EXPECT_EQ(host.spy.last(command::kSendCurrentPresetIndex)->intValue, 7);
    // (5 << 32) | 12 puts 5 in the high 32 bits and 12 in the low 32 bits; only 12 is kept.
    EXPECT_EQ(host.sendInt(command::kSaveCurrentPresetIndex, (int64_t(5) << 32) | 12), kResultFalse);
    EXPECT_EQ(host.sendInt(command::kGetCurrentPresetIndex, 1), kResultFalse);
    EXPECT_EQ(host.spy.last(command::kSendCurrentPresetIndex)->intValue, 12) << "the low 32 bits";

    // The preset name: kResultFalse, and the display record follows at once.
    const auto name = encodePresetName("Night Shift");
    host.spy.clear();
    EXPECT_EQ(host.sendBinary(command::kChangePresetName, name.data(), name.size()), kResultFalse);
    // Exactly one display update since the clear, and it is already present when the send returns.
    ASSERT_EQ(host.spy.count(command::kUpdateDisplay), 1u);
    EXPECT_EQ(std::string(lastDisplay(host.spy).presetName), "Night Shift");
    // A 24-character name comes back whole in the display record.
    const auto longName = encodePresetName("ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(host.sendBinary(command::kChangePresetName, longName.data(), longName.size()), kResultFalse);
    EXPECT_EQ(std::string(lastDisplay(host.spy).presetName), "ABCDEFGHIJKLMNOPQRSTUVWX");

    // The name is the file name without its folder and extension: "/presets/Deep Room.vstpreset"
    // becomes "Deep Room".
    const std::vector<uint8_t> path = encodeTerminatedText("/presets/Deep Room.vstpreset");
    EXPECT_EQ(host.sendBinary(command::kSetPresetNameFromPath, path.data(), path.size()), kResultOk);
    EXPECT_EQ(std::string(displayAfterRefresh(host).presetName), "Deep Room");
    const std::vector<uint8_t> noDot = encodeTerminatedText("/presets/Plain");
    // A file name without a dot is refused.
    EXPECT_EQ(host.sendBinary(command::kSetPresetNameFromPath, noDot.data(), noDot.size()), kResultFalse);

    // Resets every strip name to its one-based number, "1" through "16".
    EXPECT_EQ(host.sendInt(command::kResetNameStrip, 1), kResultFalse);
    const DisplayRecord display = displayAfterRefresh(host);
    for (int32_t strip = 0; strip < 16; ++strip)
        EXPECT_EQ(std::string(display.stripName[strip]), std::to_string(strip + 1));
}

TEST(ProcessorMessagesTest, RandomFlagsStepPatternsAndUnknownMessages) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    EXPECT_EQ(host.sendRecord(command::kSetIsRandom, RandomFlagRecord{5, 1}), kResultOk);
    EXPECT_EQ(host.sendRecord(command::kSetIsRandom, RandomFlagRecord{6, 0}), kResultOk);
    // A strip index past the last is answered kResultOk but changes nothing.
    EXPECT_EQ(host.sendRecord(command::kSetIsRandom, RandomFlagRecord{16, 1}), kResultOk) << "acted on nothing";
    const uint8_t seven[7] = {7, 0, 0, 0, 0, 0, 0};  // would switch strip 8 off
    // Refused by size alone; strip 8 keeps its default, checked below.
    EXPECT_EQ(host.sendBinary(command::kSetIsRandom, seven, 7), kResultFalse);
    const DisplayRecord display = displayAfterRefresh(host);
    EXPECT_EQ(display.stripRandom[5], 1);
    EXPECT_EQ(display.stripRandom[6], 0);
    EXPECT_EQ(display.stripRandom[7], 1) << "strips start with RND on; the short record did nothing";

    StepPattern pattern{};
    pattern.strip = 3;
    pattern.stepCount = 16;
    EXPECT_EQ(host.sendRecord(command::kUpdateNotes, pattern), kResultOk);
    // Each pair has one bad field: strip 16 or -1, or step count 0 or 129. The 16 steps above were
    // accepted.
    for (auto [strip, steps] : {std::pair{16, 16}, std::pair{-1, 16}, std::pair{3, 0}, std::pair{3, 129}}) {
        pattern.strip = strip;
        pattern.stepCount = steps;
        EXPECT_EQ(host.sendRecord(command::kUpdateNotes, pattern), kResultFalse) << strip << " " << steps;
    }
    EXPECT_EQ(host.sendBinary(command::kUpdateNotes, &pattern, sizeof pattern - 1), kResultFalse);

    EXPECT_EQ(host.sendBinary("nosuchcommand", seven, 7), kResultFalse);
    EXPECT_EQ(host.sendFloat(command::kPlayHead, 0.5), kResultFalse);
    EXPECT_EQ(host.sendInt(command::kStopSound, -1), kResultFalse);
    EXPECT_EQ(host.send(host.newMessage("SomethingElse")), kResultFalse);
    // A null message is answered kInvalidArgument, unlike the kResultFalse of unknown content.
    EXPECT_EQ(host.processorConnection()->notify(nullptr), kInvalidArgument);
}

// Pads: a strip mapped to a note plays a voice in the next block; one that no note plays
// previews its file from the main thread; a release only reports a note-off.
TEST(ProcessorMessagesTest, PadCommandsPlayInTheNextBlockAndPreviewsWaitForTheTimer) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    const std::string wav = sineFile(host.dataHome, "pad.wav", 44100);
    // Imports into strip index 4, which the default table plays on note 40; its pad is used again
    // below.
    ASSERT_EQ(host.sendText(command::kImportCustomWav, {4, 0, wav}), kResultOk);
    // 0.5 appears as velocity 63 below, matching 0.5·127 = 63.5 with the fraction dropped.
    host.instance->inputParameterChanges().addChange(185, 0, 0.5);  // pad velocity
    ASSERT_TRUE(host.process(256));
    // Processes the parameter change and drains the messages it caused before the spy is cleared.
    host.tick();

    // Strip 1 plays note 36, strip 8 note 43: two pads pressed before one block both play.
    host.spy.clear();
    // Strip 7 is pressed before strip 0, yet the report lists note 36 before note 43.
    EXPECT_EQ(host.sendInt(command::kPlaySound, 7), kResultFalse);
    EXPECT_EQ(host.sendInt(command::kPlaySound, 0), kResultFalse);
    ASSERT_TRUE(host.process(256));
    EXPECT_GT(host.peakOfBus(0, 256), 0.0f);
    // Releasing strip 0 gives the kind-2 event below, carrying the same pad velocity.
    EXPECT_EQ(host.sendInt(command::kStopSound, 0), kResultFalse);
    ASSERT_TRUE(host.process(256));
    // Strips outside 0..15 are dropped.
    EXPECT_EQ(host.sendInt(command::kPlaySound, 16), kResultFalse);
    EXPECT_EQ(host.sendInt(command::kStopSound, -3), kResultFalse);
    ASSERT_TRUE(host.process(256));
    host.tick();
    const std::vector<NoteEvent> events = noteEventsOf(host.spy);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, 1);
    EXPECT_EQ(events[0].note, 36);
    EXPECT_EQ(events[0].velocity, 63) << "pad velocity, no velocity curve";
    EXPECT_EQ(events[1].kind, 1);
    EXPECT_EQ(events[1].note, 43);
    EXPECT_EQ(events[2].kind, 2);
    EXPECT_EQ(events[2].note, 36);
    EXPECT_EQ(events[2].velocity, 63);

    // Strip 5 loses its note: its pad previews the file, on the timer's thread.
    for (int32_t k = 0; k < 200; ++k)
        host.process(256);  // let the kick end
    // Removing note 40 leaves strip 4 without a note, so its pad takes the preview path.
    EXPECT_EQ(host.sendRecord(command::kAssignNote, NoteAssignment{40, -1}), kResultFalse);
    host.spy.clear();
    EXPECT_EQ(host.sendInt(command::kPlaySound, 4), kResultFalse);
    ASSERT_TRUE(host.process(256));
    EXPECT_EQ(host.peakOfBus(0, 256), 0.0f) << "no voice, and no file read in the block";
    // The tick loads the preview on the main thread; only the block after it plays.
    host.tick();
    ASSERT_TRUE(host.process(256));
    EXPECT_GT(host.peakOfBus(0, 256), 0.0f) << "the preview plays after the tick";
    host.tick();
    // The preview sends no MidiNote messages.
    EXPECT_TRUE(noteEventsOf(host.spy).empty());

    // "samplepreview" reads the file right away.
    const std::string other = sineFile(host.dataHome, "other.wav");
    // The path is sent as raw characters with no terminator.
    const std::vector<uint8_t> text(other.begin(), other.end());
    EXPECT_EQ(host.sendBinary(command::kSamplePreview, text.data(), text.size()), kResultOk);
    const std::string missing = other + "x";
    EXPECT_EQ(host.sendBinary(command::kSamplePreview, missing.data(), missing.size()), kResultFalse);
}

// "removesample" answers for itself: "randomall" in the same message never runs.
TEST(ProcessorMessagesTest, RemoveSampleEndsTheIntCommandsOfItsMessage) {
    // Builds the processor directly rather than through PluginHost, so the test can reach the
    // engine and send messages carrying several int attributes.
    test::ScopedDataHome home;
    vst3host::HostContext context;
    MessageSpy spy;
    // owned() takes over the new object's first reference, so the IPtr releases it when the test
    // ends.
    IPtr<Vellumkit3> processor = owned(new Vellumkit3);
    ASSERT_EQ(processor->initialize(context.unknown()), kResultOk);
    // The spy is the only peer; its forward is null, so replies stop there.
    processor->connect(&spy);
    SkinthunderSynth& engine = processor->engine();
    const int32_t history = engine.historySize();

    // One int-carrier message holding both commands as attributes.
    auto both = context.createMessage(carrier::kInt);
    both->getAttributes()->setInt(command::kRemoveSample, 2);
    both->getAttributes()->setInt(command::kRandomAll, 1);
    EXPECT_EQ(processor->notify(both), kResultOk);
    // Waits for any background task, so a random kit that did start would already have added to
    // the history.
    engine.waitForTask();
    EXPECT_EQ(engine.historySize(), history) << "no random kit ran";
    StateView state;
    ASSERT_TRUE(parseState(engine.getStateChunk(), state));
    EXPECT_EQ(state.audio[2].frames, 0) << "strip 3's sound is gone";
    // Strip 3 is already empty, so the same message now answers kResultFalse.
    EXPECT_EQ(processor->notify(both), kResultFalse) << "nothing left to remove";

    // Alone, "randomall" does start a random kit (which records its history).
    auto alone = context.createMessage(carrier::kInt);
    alone->getAttributes()->setInt(command::kRandomAll, 1);
    // Answered kResultFalse even though the kit starts, as the history count shows.
    EXPECT_EQ(processor->notify(alone), kResultFalse);
    engine.waitForTask();
    EXPECT_EQ(engine.historySize(), history + 1);

    // Every other command of a message acts, in the handler's order, not the sender's.
    auto many = context.createMessage(carrier::kInt);
    many->getAttributes()->setInt(command::kGetChunk, 1);
    many->getAttributes()->setInt(command::kGetCurrentPresetIndex, 1);
    spy.clear();
    EXPECT_EQ(processor->notify(many), kResultFalse);
    // Sent as chunk then preset index, but the replies come back as preset index then chunk.
    EXPECT_EQ(spy.commands(),
              (std::vector<std::string>{command::kSendCurrentPresetIndex, command::kCopyComponentChunk}));

    // Ends the processor's initialize() before the IPtr releases it.
    processor->terminate();
}

}  // namespace
}  // namespace skinthunder::plugintest
