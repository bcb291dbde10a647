/*
 * Tests of how the engine takes notes: the default note table, bounds on notes and frame offsets,
 * the velocity curve, voice allocation up to the polyphony limit, MIDI learn gated by the
 * transport, the note-event ring, and saving the table when the engine is destroyed. Most tests
 * call noteOn and then check the result in one of two ways. The first is activeVoices, which shows
 * voice changes right after the call, with no render needed. The second is takeNoteEvents, which
 * drains the ring of reported events.
 */
#include <cmath>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "platform/os/RegistryStore.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <thread>

namespace skinthunder::test {
namespace {

using Notes = EngineFixture;

// Counts the active voices by checking every slot up to kVoiceCount, so a voice that is started or
// dropped shows up at once.
int activeVoices(const SkinthunderSynth& engine) {
    int count = 0;
    for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i)
        count += engine.voice(i).isActive() ? 1 : 0;
    return count;
}

TEST_F(Notes, DefaultTableMapsNotes36To51OntoTheStrips) {
    EXPECT_EQ(engine->noteTableEntry(36), 0);
    EXPECT_EQ(engine->noteTableEntry(51), 15);
    EXPECT_EQ(engine->noteTableEntry(35), -1);
    EXPECT_EQ(engine->noteTableEntry(52), -1);

    engine->noteOn(35, 100, 0, 0);
    engine->noteOn(52, 100, 0, 0);
    EXPECT_EQ(activeVoices(*engine), 0);
    engine->noteOn(36, 100, 0, 0);
    EXPECT_EQ(activeVoices(*engine), 1);
    NoteEvent events[64];
    // takeNoteEvents returns the three note-ons in call order, including the two unmapped ones:
    // events[0] is note 35 and events[2] is the mapped note 36.
    ASSERT_EQ(engine->takeNoteEvents(events), 3) << "unmapped notes are still reported";
    EXPECT_EQ(events[0].note, 35);
    EXPECT_EQ(events[2].kind, kNoteOnEvent);
}

TEST_F(Notes, OutOfRangeNotesAndOffsetsNeverIndex) {
    // Notes outside 0..127, down to nearly the lowest int, must leave no event: after this loop
    // the ring holds only the two later note-ons.
    for (int note : {-1, 128, 1000, -2147483647}) {
        engine->noteOn(note, 100, 0, 0);
        engine->noteOff(note, 100, 0, 0);
        engine->assignNote(note, 3);
    }
    // Offsets are clamped into the block prepared for 256 frames, so -50 becomes 0 and 1 << 30
    // becomes 255.
    engine->noteOn(36, 100, -50, 0);
    engine->noteOn(37, 100, 1 << 30, 0);
    NoteEvent events[64];
    const int count = engine->takeNoteEvents(events);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[0].offset, 0);
    EXPECT_EQ(events[1].offset, 255);
    render();
}

TEST_F(Notes, VelocityCurveFollowsVeloSens) {
    struct Case {
        double sensitivity;
        int velocity;
        uint8_t flags;
        int curved;
    };
    // At sensitivity 0 every velocity becomes 127. At sensitivity 1, velocity 64 curves to 35 and
    // velocity 1 to 6. With flags 1 the velocity is kept as it is, so 40 stays 40.
    const Case cases[] = {{0.0, 64, 0, 127}, {0.0, 1, 0, 127},   {1.0, 64, 0, 35},
                          {1.0, 1, 0, 6},    {1.0, 127, 0, 127}, {1.0, 40, 1, 40}};
    for (const Case& c : cases) {
        set(param::kVeloSens, c.sensitivity);
        // Each case posts one event and takes exactly one, so the ring is empty before the next
        // case.
        engine->noteOn(60, c.velocity, 0, c.flags);
        NoteEvent events[64];
        ASSERT_EQ(engine->takeNoteEvents(events), 1);
        EXPECT_EQ(events[0].velocity, c.curved) << c.sensitivity << " " << c.velocity;
    }
}

TEST_F(Notes, RepeatedNoteReleasesTheFirstVoiceAndStartsAnother) {
    engine->noteOn(38, 100, 0, 0);
    render();
    // A second hit of the same note starts a new voice and releases the first one. Within four
    // more blocks (1024 frames) the released voice has finished and only one voice remains.
    engine->noteOn(38, 100, 0, 0);
    EXPECT_EQ(activeVoices(*engine), 2);
    for (int b = 0; b < 4; ++b)
        render();
    EXPECT_EQ(activeVoices(*engine), 1) << "the first voice was released";
}

TEST_F(Notes, TwentyFifthNoteIsDroppedButReported) {
    // A 100000-frame sample keeps every voice sounding, so the 25th note-on finds all 24 voices
    // busy. It is still reported as an event.
    loadStrip(0, 100000, [](int) { return 0.1f; });
    for (int i = 0; i < 25; ++i)
        engine->noteOn(36, 100, 0, 1);  // pad triggers hold no note slot: nothing is released
    EXPECT_EQ(activeVoices(*engine), 24);
    NoteEvent events[64];
    EXPECT_EQ(engine->takeNoteEvents(events), 25);
}

// Each note-on that finds no free voice is reported as "POLYPHONY EXCEEDED!" on the
// debugger channel (standard error here), from the main thread's next tasks, not from
// the audio thread.
TEST_F(Notes, EveryDroppedNoteIsReportedOnTheMainThread) {
    loadStrip(0, 100000, [](int) { return 0.1f; });
    struct Step {
        int notes;
        const char* reported;
    };
    const Step steps[] = {
        {24, ""}, {1, "POLYPHONY EXCEEDED!\n"}, {3, "POLYPHONY EXCEEDED!\nPOLYPHONY EXCEEDED!\nPOLYPHONY EXCEEDED!\n"}};
    for (const Step& step : steps) {
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < step.notes; ++i)
            engine->noteOn(36, 100, 0, 1);
        const std::string duringNotes = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(duringNotes, "") << "the audio thread writes nothing";
        ::testing::internal::CaptureStderr();
        engine->runMainThreadTasks();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), step.reported) << step.notes << " more notes";
    }
    EXPECT_EQ(activeVoices(*engine), 24);
}

TEST_F(Notes, MidiLearnAssignsTheNextNoteOnlyWhileStopped) {
    // Learning is armed for strip 4. Before each note, setTransport is followed by
    // followTransport. While the transport is playing, the note neither assigns nor ends the
    // learning.
    engine->startMidiLearn(4);
    TransportState host;
    host.playing = true;
    host.projectTimeMusicValid = true;
    engine->setTransport(host);
    engine->followTransport(256);
    engine->noteOn(60, 100, 0, 0);
    EXPECT_EQ(engine->noteTableEntry(60), -1);
    EXPECT_TRUE(engine->midiLearnActive());

    host.playing = false;
    engine->setTransport(host);
    engine->followTransport(256);
    engine->noteOn(60, 100, 0, 0);
    EXPECT_EQ(engine->noteTableEntry(60), 4);
    EXPECT_FALSE(engine->midiLearnActive());
    EXPECT_EQ(activeVoices(*engine), 1) << "the learned note plays at once";
}

TEST_F(Notes, EventRingKeepsTheWrappedListsResultOnOverflow) {
    // Seventy posts go into a ring that returns at most 64 events. After the overflow only the
    // last six (notes 64..69) are taken, and the ring is then empty. Exactly 64 posts all come
    // back.
    for (int i = 0; i < 70; ++i)
        engine->postNoteEvent(kNoteOnEvent, i, 0, 100);
    NoteEvent events[64];
    const int count = engine->takeNoteEvents(events);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(events[i].note, 64 + i);
    EXPECT_EQ(engine->takeNoteEvents(events), 0);
    for (int i = 0; i < 64; ++i)
        engine->postNoteEvent(kNoteOffEvent, i, 0, 0);
    EXPECT_EQ(engine->takeNoteEvents(events), 64) << "a full ring is not an overflow";
}

TEST(NoteEventRingThreads, ConsumerNeverSeesTornOrReorderedEvents) {
    NoteEventRing ring;
    std::atomic<bool> done{false};
    // Each event has offset and velocity equal to i and note i & 127, so a torn read shows up as
    // fields that disagree. Strictly rising offsets show the events stayed in order. The loop ends
    // only when the producer is done and nothing is pending.
    std::thread producer([&] {
        for (int i = 0; i < 200000; ++i)
            ring.append({kNoteOnEvent, i & 127, i, i});
        done = true;
    });
    NoteEvent events[64];
    int last = -1;
    while (!done.load() || ring.hasPending()) {
        const int count = ring.take(events);
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(events[k].offset, events[k].velocity) << "torn event";
            EXPECT_EQ(events[k].note, events[k].offset & 127);
            EXPECT_GT(events[k].offset, last) << "events out of order";
            last = events[k].offset;
        }
    }
    producer.join();
    // A final take drains what is left after join. A fresh append must then come back on its own.
    ring.take(events);
    ring.append({kNoteOffEvent, 5, 200000, 200000});
    ASSERT_EQ(ring.take(events), 1);
    EXPECT_EQ(events[0].offset, 200000);
}

TEST(NoteTableRegistry, DestructionWritesTheTableToTheRegistryStore) {
    ScopedDataHome home;
    {
        // When the engine is destroyed it writes its note table: 128 four-byte entries, 512 bytes
        // in all. The test expects entry 60 to hold the assigned 7, entry 36 the default strip 0,
        // and unmapped entry 0 to hold -1.
        SkinthunderSynth engine;
        engine.assignNote(60, 7);
    }
    os::RegistryStore registry(home.settingsFolder() + "/Registry");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(registry.getBinaryValue("SOFTWARE\\Marrowfeld\\Tallowgong\\midiassign", "notetab", bytes));
    ASSERT_EQ(bytes.size(), 512u);
    int32_t entry60 = 0, entry36 = 0, entry0 = 0;
    std::memcpy(&entry60, bytes.data() + 60 * 4, 4);
    std::memcpy(&entry36, bytes.data() + 36 * 4, 4);
    std::memcpy(&entry0, bytes.data(), 4);
    EXPECT_EQ(entry60, 7);
    EXPECT_EQ(entry36, 0);
    EXPECT_EQ(entry0, -1);
}

}  // namespace
}  // namespace skinthunder::test
