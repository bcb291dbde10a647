// The native effect's building blocks on their own: the host's time info as the engine's transport,
// notes waiting for the piece of a long host block that holds their frame, and the parameter
// marks that threads set and one thread takes.

#include "vst2/HostTransport.h"
#include "vst2/ParameterMarks.h"
#include "vst2/PendingNotes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using namespace skinthunder::nks;

// Every field differs from its default, so a test can tell a value taken from the host from a
// fallback; the flags decide which fields the host vouches for.
VstTimeInfo timeInfo(VstInt32 flags) {
    VstTimeInfo t{};
    // The fraction shows the position cut to 88200.
    t.samplePos = 88200.7;
    t.sampleRate = 48000.0;
    t.ppqPos = 9.5;
    t.tempo = 96.0;
    t.barStartPos = 8.0;
    t.cycleStartPos = 4.0;
    t.cycleEndPos = 12.0;
    t.timeSigNumerator = 7;
    t.timeSigDenominator = 8;
    t.flags = flags;
    return t;
}

TEST(HostTransportTest, EveryFieldComesFromTheTimeInfoWhenTheHostVouchesForIt) {
    const VstInt32 all = kVstTransportPlaying | kVstTransportCycleActive | kVstPpqPosValid | kVstTempoValid |
                         kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
    const TransportState s = transportFromTimeInfo(timeInfo(all));
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.cycleActive);
    EXPECT_TRUE(s.projectTimeMusicValid);
    EXPECT_TRUE(s.barPositionValid);
    EXPECT_TRUE(s.tempoValid);
    EXPECT_EQ(s.tempo, 96.0);
    // A 7/8 signature cannot pass by matching a 4/4 default.
    EXPECT_EQ(s.timeSigNumerator, 7.0);
    EXPECT_EQ(s.timeSigDenominator, 8.0);
    EXPECT_EQ(s.projectTimeSamples, 88200) << "cut to an integer";
    EXPECT_EQ(s.barPositionMusic, 8.0);
    EXPECT_EQ(s.projectTimeMusic, 9.5);
    EXPECT_EQ(s.hostSampleRate, 48000.0);
    EXPECT_EQ(s.cycleStartMusic, 4.0);
    EXPECT_EQ(s.cycleEndMusic, 12.0);
    EXPECT_EQ(s.samplesPerBeat, 30000.0) << "48000 x 60 / 96";
}

TEST(HostTransportTest, WhatTheHostDoesNotVouchForHasItsDefault) {
    // With no flags the tempo falls back to 120 although the info holds 96, but the rate of 48000
    // is still used, giving 48000 x 60 / 120 = 24000.
    const TransportState none = transportFromTimeInfo(timeInfo(0));
    EXPECT_FALSE(none.playing);
    EXPECT_FALSE(none.cycleActive);
    EXPECT_FALSE(none.tempoValid);
    EXPECT_EQ(none.tempo, 120.0);
    EXPECT_EQ(none.projectTimeMusic, 0.0);
    EXPECT_EQ(none.barPositionMusic, 0.0);
    EXPECT_EQ(none.samplesPerBeat, 24000.0) << "48000 x 60 / 120";

    const struct {
        const char* what;
        double tempo;
        double rate;
        double position;
        double expectedTempo;
        double expectedRate;
        int64_t expectedPosition;
    } cases[] = {
        {"tempo 0", 0.0, 44100.0, 10.0, 120.0, 44100.0, 10},
        {"negative tempo", -90.0, 44100.0, 10.0, 120.0, 44100.0, 10},
        {"tempo no number", std::nan(""), 44100.0, 10.0, 120.0, 44100.0, 10},
        {"rate 0", 140.0, 0.0, 10.0, 140.0, 44100.0, 10},
        {"negative rate", 140.0, -48000.0, 10.0, 140.0, 44100.0, 10},
        {"infinite rate", 140.0, std::numeric_limits<double>::infinity(), 10.0, 140.0, 44100.0, 10},
        {"position no number", 140.0, 44100.0, std::nan(""), 140.0, 44100.0, 0},
        {"position beyond 64 bits", 140.0, 44100.0, 1e30, 140.0, 44100.0, 0},
        {"negative position", 140.0, 44100.0, -100.5, 140.0, 44100.0, -100},
    };
    for (const auto& c : cases) {
        // kVstTempoValid is set so that only an unusable value, and not a missing flag, brings the
        // tempo's default.
        VstTimeInfo t = timeInfo(kVstTempoValid);
        t.tempo = c.tempo;
        t.sampleRate = c.rate;
        t.samplePos = c.position;
        const TransportState s = transportFromTimeInfo(t);
        EXPECT_EQ(s.tempo, c.expectedTempo) << c.what;
        EXPECT_EQ(s.hostSampleRate, c.expectedRate) << c.what;
        EXPECT_EQ(s.projectTimeSamples, c.expectedPosition) << c.what;
        // The beat length is built from the fallback values, e.g. rate 0 gives 44100 x 60 / 140 =
        // 18900.
        EXPECT_EQ(s.samplesPerBeat, c.expectedRate * 60.0 / c.expectedTempo) << c.what;
    }
}

// A host block of 1000 frames rendered in pieces of 256: each note is handed to the piece
// that holds its frame, with its offset inside the piece; frames outside the block go to its
// first or last piece; arrival order is kept.
TEST(PendingNotesTest, EachNoteGoesToThePieceThatHoldsItsFrame) {
    PendingNotes notes;
    // The frames sit inside pieces, on both sides of the 256 boundary, before the block (-3), past
    // its end (1500) and out of arrival order (512 pushed last).
    const int32_t frames[] = {700, 5, 255, 256, -3, 999, 1500, 512};
    for (int32_t frame : frames)
        ASSERT_TRUE(notes.push({true, static_cast<uint8_t>(36 + (frame & 7)), 100, frame}));
    std::vector<std::vector<std::pair<int32_t, int32_t>>> pieces;  // (frame given, offset)
    // The pieces start at 0, 256, 512 and 768; the last is 1000 - 768 = 232 frames long.
    for (int32_t first = 0; first < 1000; first += 256) {
        pieces.emplace_back();
        notes.takeSubBlock(first, std::min(256, 1000 - first), 1000, [&](const PendingNote& note, int32_t offset) {
            pieces.back().emplace_back(note.frame, offset);
        });
    }
    using Piece = std::vector<std::pair<int32_t, int32_t>>;
    // -3 goes to offset 0 of the first piece and stays after 255 because it arrived later.
    EXPECT_EQ(pieces[0], (Piece{{5, 5}, {255, 255}, {-3, 0}}));
    EXPECT_EQ(pieces[1], (Piece{{256, 0}}));
    // 700 - 512 = 188; 512 comes after 700 in arrival order even though its frame is earlier.
    EXPECT_EQ(pieces[2], (Piece{{700, 188}, {512, 0}}));
    // 1500 is moved to the block's last frame, 999, giving offset 231.
    EXPECT_EQ(pieces[3], (Piece{{999, 999 - 768}, {1500, 1000 - 1 - 768}}));
    EXPECT_EQ(notes.pending(), 0u);
}

TEST(PendingNotesTest, AFullListKeepsWhatItHasAndRefusesMore) {
    PendingNotes notes;
    // Frames stay in 0..63, so one 64-frame piece takes every note.
    for (size_t i = 0; i < PendingNotes::kCapacity; ++i)
        ASSERT_TRUE(notes.push({true, 60, 100, static_cast<int32_t>(i % 64)}));
    EXPECT_FALSE(notes.push({true, 61, 100, 0}));
    size_t taken = 0;
    // Counting only note 60 shows that the refused note 61 never got in.
    notes.takeSubBlock(0, 64, 64, [&](const PendingNote& note, int32_t) { taken += note.note == 60 ? 1 : 0; });
    EXPECT_EQ(taken, PendingNotes::kCapacity);
    // Taking empties the list, so there is room again.
    EXPECT_TRUE(notes.push({true, 61, 100, 0}));
}

TEST(ParameterMarksTest, MarksFromManyThreadsAreTakenOnceInRisingOrder) {
    ParameterMarks marks;
    marks.mark(-1);
    marks.mark(1184);
    std::vector<int32_t> taken;
    marks.take([&](int32_t id) { taken.push_back(id); });
    EXPECT_TRUE(taken.empty()) << "ids outside 0..1183 are no marks";

    // Four threads mark every id of their residue class, twice; the main thread takes meanwhile.
    std::vector<int32_t> seen(1184, 0);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    // The four residue classes of id mod 4 cover all 1184 ids, 296 per thread, each marked in two
    // rounds.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round)
                for (int32_t id = t; id < 1184; id += 4)
                    marks.mark(id);
            ++done;
        });
    // Takes run while the threads are still marking, and `seen` gathers each id taken.
    while (done.load() < 4)
        marks.take([&](int32_t id) { seen[static_cast<size_t>(id)] = 1; });
    for (auto& thread : threads)
        thread.join();
    taken.clear();
    // Whatever was marked after the last concurrent take is collected here.
    marks.take([&](int32_t id) {
        taken.push_back(id);
        seen[static_cast<size_t>(id)] = 1;
    });
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1184) << "no mark is lost";
    // After the final take nothing is left to take.
    marks.take([&](int32_t id) { ADD_FAILURE() << "taken twice: " << id; });

    // 0 and 1183 are the ends of the range; 63 and 64 lie either side of a multiple of 64.
    marks.mark(0);
    marks.mark(63);
    marks.mark(64);
    marks.mark(1183);
    // isMarked only reads the mark; the take below still returns 64.
    EXPECT_TRUE(marks.isMarked(64));
    EXPECT_FALSE(marks.isMarked(65));
    taken.clear();
    marks.take([&](int32_t id) { taken.push_back(id); });
    EXPECT_EQ(taken, (std::vector<int32_t>{0, 63, 64, 1183}));
}

}  // namespace
}  // namespace skinthunder::nkstest
