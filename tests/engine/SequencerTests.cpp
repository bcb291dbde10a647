// The step sequencer: patterns become timed note-ons and note-offs that follow the
// host transport, land on their exact frames, and stop cleanly.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/StepPatternChunks.h"

namespace skinthunder::test {
namespace {

struct Heard {
    int kind;
    int note;
    int64_t frame;  // absolute frame from the first rendered block
    int velocity;
};

StepPattern pattern(int strip, int steps, std::initializer_list<int> on) {
    return stepPatternOf(strip, steps, on);
}

StepPattern allOn(int strip, int steps) {
    StepPattern p{};
    p.strip = strip;
    p.stepCount = steps;
    std::memset(p.steps, 1, sizeof p.steps);
    return p;
}

class Sequencer : public EngineFixture {
protected:
    // Plays blocks as the processor does: transport, sequencers, render, scopes. Every
    // note event is collected with its absolute frame; the left output is kept.
    void play(int blocks, int count = 256) {
        for (int b = 0; b < blocks; ++b) {
            engine->setTransport(host);
            engine->followTransport(count);
            Block block = render(count);
            output.insert(output.end(), block.left.begin(), block.left.end());
            NoteEvent events[64];
            const int n = engine->takeNoteEvents(events);
            for (int k = 0; k < n; ++k)
                heard.push_back({events[k].kind, events[k].note, frame + events[k].offset, events[k].velocity});
            frame += count;
        }
    }

    void startHost(double beats, double tempo = 120.0) {
        host.playing = true;
        host.tempoValid = true;
        host.tempo = tempo;
        host.projectTimeMusicValid = true;
        host.projectTimeMusic = beats;
    }

    std::vector<int64_t> framesOf(int kind, int note = -1) const {
        std::vector<int64_t> frames;
        for (const Heard& h : heard)
            if (h.kind == kind && (note < 0 || h.note == note))
                frames.push_back(h.frame);
        return frames;
    }

    TransportState host;
    std::vector<Heard> heard;
    std::vector<float> output;
    int64_t frame = 0;
};

// The frame at which a beat falls, counted from the bar's first frame.
int64_t frameOfBeat(double beat, double samplesPerBeat = 22050.0) {
    return std::llround(beat * samplesPerBeat);
}

TEST_F(Sequencer, QuarterNotesAt120BpmLandOnTheirFrames) {
    loadStrip(0, 30000, [](int) { return 1.0f; });
    engine->setStepPattern(pattern(0, 16, {0, 4, 8, 12}));
    startHost(0.0);
    play(689);  // two bars of 88200 frames, up to the block of the third bar's first note

    std::vector<int64_t> ons, offs;
    for (int bar = 0; bar < 2; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            ons.push_back(bar * 88200 + beat * 22050);
            // One step less one frame after the note-on.
            offs.push_back(bar * 88200 + frameOfBeat(beat + 0.25 - 1.0 / 22050));
        }
    EXPECT_EQ(framesOf(kNoteOnEvent, 36), ons);
    EXPECT_EQ(framesOf(kNoteOffEvent, 36), offs);
    for (size_t k = 0; k < offs.size(); ++k) {
        EXPECT_GE(offs[k] - ons[k], 5511) << k;
        EXPECT_LE(offs[k] - ons[k], 5512) << k;
    }
    for (const Heard& h : heard) {
        EXPECT_EQ(h.note, 36);
        EXPECT_EQ(h.velocity, h.kind == kNoteOnEvent ? 127 : 0);
    }
    // The audio follows: silence before each note-on (the previous note has faded), sound
    // from its very frame.
    for (int64_t on : ons) {
        if (on > 0) {
            EXPECT_EQ(output[on - 1], 0.0f) << on;
        }
        EXPECT_NE(output[on], 0.0f) << on;
    }
}

TEST_F(Sequencer, StartInMidBarSkipsTheEarlierEventsAndKeepsTheGrid) {
    engine->setStepPattern(pattern(0, 16, {0, 4, 8, 12}));
    startHost(5.5);
    play(40);  // up to the first note: position 1.5 -> beat 2 is 11025 frames away
    EXPECT_EQ(engine->patternPlayer(0).isRunning(), true);
    ASSERT_EQ(framesOf(kNoteOnEvent).size(), 0u) << "beats 0 and 1 were before the start";
    ASSERT_EQ(framesOf(kNoteOffEvent).size(), 0u) << "so were their note-offs";
    play(400);  // to frame 112640
    // Beats 2 and 3 of this bar, then the next bar from its top.
    const std::vector<int64_t> ons = {11025, 33075, 55125, 77175, 99225};
    EXPECT_EQ(framesOf(kNoteOnEvent, 36), ons);
    const std::vector<int64_t> offs = {11025 + 5512, 33075 + 5512, 55125 + 5512, 77175 + 5512, 99225 + 5512};
    const std::vector<int64_t> heardOffs = framesOf(kNoteOffEvent, 36);
    ASSERT_EQ(heardOffs.size(), offs.size());
    for (size_t k = 0; k < offs.size(); ++k)
        EXPECT_NEAR(static_cast<double>(heardOffs[k]), static_cast<double>(offs[k]), 1.0) << k;
}

TEST_F(Sequencer, NotesNeverSlipABlockAtBlockBoundaries) {
    // 100 BPM at 96000 Hz, 32 steps: every note-off's exact frame is the last frame of a
    // block (7200 j - 1 with blocks of 256), and the position reaches it a hair late, in
    // the first frame of the next block.
    engine->prepare(96000.0, 256);
    engine->setStepPattern(allOn(0, 32));
    startHost(0.0, 100.0);
    play(1800);  // two bars of 230400 frames
    const std::vector<int64_t> ons = framesOf(kNoteOnEvent, 36);
    const std::vector<int64_t> offs = framesOf(kNoteOffEvent, 36);
    ASSERT_EQ(ons.size(), 64u);
    ASSERT_EQ(offs.size(), 64u);
    for (int j = 0; j < 64; ++j) {
        EXPECT_NEAR(static_cast<double>(ons[j]), 7200.0 * j, 1.0) << "step " << j;
        EXPECT_NEAR(static_cast<double>(offs[j]), 7200.0 * (j + 1) - 1.0, 1.0) << "step " << j;
        if (j + 1 < 64) {
            EXPECT_LE(offs[j], ons[j + 1]) << "the note ends no later than the next starts";
        }
    }
}

TEST_F(Sequencer, UnevenBlocksStillPlaceEveryNoteInItsBlock) {
    engine->setStepPattern(pattern(0, 16, {0, 2, 4, 6, 8, 10, 12, 14}));
    startHost(0.0);
    const int sizes[] = {256, 100, 31, 256, 7, 200};
    while (frame < 2 * 88200)
        for (int size : sizes)
            play(1, size);
    std::vector<int64_t> ons = framesOf(kNoteOnEvent, 36);
    ons.erase(std::remove_if(ons.begin(), ons.end(), [](int64_t f) { return f >= 2 * 88200; }), ons.end());
    ASSERT_EQ(ons.size(), 16u);
    for (int j = 0; j < 16; ++j)
        EXPECT_NEAR(static_cast<double>(ons[j]), (j / 8) * 88200.0 + (j % 8) * 11025.0, 1.0) << j;
}

TEST_F(Sequencer, StopSendsNoteOffsForHeldNotesAndStopsEveryPlayer) {
    loadStrip(0, 30000, [](int) { return 0.5f; });
    engine->setStepPattern(pattern(0, 16, {0}));
    engine->setStepPattern(pattern(3, 4, {0, 1, 2, 3}));  // strip 3: note 39, never a gap
    startHost(0.0);
    play(4);
    ASSERT_TRUE(engine->patternPlayer(0).holdsNote(36));
    ASSERT_TRUE(engine->patternPlayer(3).holdsNote(39));
    heard.clear();
    engine->flags.sequencerStopped = false;

    host.playing = false;
    play(1);
    EXPECT_TRUE(engine->flags.sequencerStopped.load());
    ASSERT_EQ(heard.size(), 2u);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.kind, kNoteOffEvent);
        EXPECT_EQ(h.frame, 4 * 256) << "offset 0 of the stopping block";
    }
    EXPECT_FALSE(engine->patternPlayer(0).holdsNote(36));
    for (int s = 0; s < 16; ++s)
        EXPECT_FALSE(engine->patternPlayer(s).isRunning()) << s;
    // The strip's voice was released: it fades within 10 ms.
    play(3);
    EXPECT_EQ(output.back(), 0.0f);
    heard.clear();
    play(400);
    EXPECT_TRUE(heard.empty()) << "a stopped sequencer plays nothing";

    // Playing again restarts from the host's position with the same pattern.
    startHost(8.0);
    play(1);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].kind, kNoteOnEvent);
    EXPECT_EQ(heard[0].frame, frame - 256);
}

TEST_F(Sequencer, AllStepsOfA128StepPatternGive256Events) {
    engine->setStepPattern(allOn(2, 128));
    startHost(0.0);
    play(1);
    const PatternPlayer& player = engine->patternPlayer(2);
    ASSERT_EQ(player.activeEventCount(), 256);
    for (int j = 0; j < 128; ++j) {
        const PatternEvent& on = player.activeEvent(2 * j);
        const PatternEvent& off = player.activeEvent(2 * j + 1);
        EXPECT_EQ(on.status, 0x90);
        EXPECT_EQ(on.note, 38);
        EXPECT_EQ(on.velocity, 127);
        EXPECT_DOUBLE_EQ(on.beat, j / 32.0);
        EXPECT_EQ(off.status, 0x80);
        EXPECT_EQ(off.velocity, 0);
        EXPECT_NEAR(off.beat, (j + 1) / 32.0 - 1.0 / 22050, 1e-12);
    }
    play(344);  // the rest of the bar
    const auto inFirstBar = [](const std::vector<int64_t>& frames) {
        return std::count_if(frames.begin(), frames.end(), [](int64_t f) { return f < 88200; });
    };
    EXPECT_EQ(inFirstBar(framesOf(kNoteOnEvent, 38)), 128);
    EXPECT_EQ(inFirstBar(framesOf(kNoteOffEvent, 38)), 128);
}

TEST_F(Sequencer, PatternPlaysTheLowestNoteOfItsStripFixedOnArrival) {
    engine->assignNote(60, 0);
    engine->assignNote(30, 1);
    engine->setStepPattern(pattern(0, 16, {0}));
    engine->assignNote(36, 5);  // later table changes do not touch the pattern
    startHost(0.0);
    play(2);
    ASSERT_EQ(framesOf(kNoteOnEvent).size(), 1u);
    EXPECT_EQ(heard[0].note, 36);

    engine->setStepPattern(pattern(0, 16, {8}));  // now note 60 is strip 0's lowest
    play(200);
    const std::vector<int64_t> sixty = framesOf(kNoteOnEvent, 60);
    ASSERT_EQ(sixty.size(), 1u);
    EXPECT_EQ(sixty[0], 44100);
}

TEST_F(Sequencer, PatternsForUnmappedOrInvalidStripsAreIgnored) {
    engine->setStepPattern(pattern(3, 16, {0, 8}));
    startHost(0.0);
    play(1);
    engine->assignNote(39, -1);  // strip 3 has no note any more
    engine->setStepPattern(pattern(3, 16, {4}));
    engine->setStepPattern(pattern(-1, 16, {0}));
    engine->setStepPattern(pattern(16, 16, {0}));
    StepPattern huge = allOn(2, 1 << 30);
    engine->setStepPattern(huge);
    play(400);
    // The current pattern of strip 3 keeps playing its note 39 at beats 0 and 2.
    EXPECT_EQ(framesOf(kNoteOnEvent, 39), (std::vector<int64_t>{0, 44100, 88200}));
}

TEST_F(Sequencer, EmptyAndOddStepCountsAndReplacementAtTheNextBlock) {
    engine->setStepPattern(pattern(1, 16, {0, 4, 8, 12}));
    startHost(0.0);
    play(100);  // up to frame 25600, past beat 1
    ASSERT_EQ(framesOf(kNoteOnEvent, 37).size(), 2u);
    // A new pattern takes over at the next block from the current position on.
    engine->setStepPattern(pattern(1, 8, {3, 5}));  // beats 1.5 and 2.5
    play(150);                                      // to frame 64000
    EXPECT_EQ(framesOf(kNoteOnEvent, 37), (std::vector<int64_t>{0, 22050, 33075, 55125}));
    EXPECT_EQ(engine->patternPlayer(1).activeEventCount(), 4);

    engine->setStepPattern(pattern(1, 0, {}));
    play(1);
    EXPECT_EQ(engine->patternPlayer(1).activeEventCount(), 0) << "0 steps: an empty pattern";
    engine->setStepPattern(pattern(1, -3, {0}));
    play(1);
    EXPECT_EQ(engine->patternPlayer(1).activeEventCount(), 0);

    // More steps than a player holds: 128 steps over the bar.
    engine->setStepPattern(allOn(1, 256));
    play(1);
    const PatternPlayer& player = engine->patternPlayer(1);
    ASSERT_EQ(player.activeEventCount(), 256);
    EXPECT_DOUBLE_EQ(player.activeEvent(254).beat, 127 / 32.0);
}

TEST_F(Sequencer, TempoFollowsTheHostAndZeroKeepsTheLastOne) {
    engine->setStepPattern(pattern(0, 4, {0, 1, 2, 3}));
    startHost(0.0, 60.0);
    play(700);  // 179200 frames: beats every 44100 frames
    EXPECT_EQ(framesOf(kNoteOnEvent, 36), (std::vector<int64_t>{0, 44100, 88200, 132300, 176400}));
    EXPECT_DOUBLE_EQ(engine->patternPlayer(0).samplesPerBeat(), 44100.0);
    host.tempo = 0.0;
    play(1);
    EXPECT_DOUBLE_EQ(engine->patternPlayer(0).samplesPerBeat(), 44100.0);
    // Tempos no music has count as 120.
    for (double tempo : {1e-320, 1e-13, 0.5, 1001.0, 1e300, -60.0, std::nan("")}) {
        engine->setSequencerTempo(44100.0, 60.0);
        engine->setSequencerTempo(44100.0, tempo);
        EXPECT_DOUBLE_EQ(engine->patternPlayer(0).samplesPerBeat(), 22050.0) << tempo;
    }
    engine->setSequencerTempo(48000.0, 120.0);
    EXPECT_DOUBLE_EQ(engine->patternPlayer(0).samplesPerBeat(), 24000.0);
}

// A host tempo no music has (a beat of ages, or of a few samples), with the transport
// starting off the bar line: the sequencers play at 120, with quarter notes every 22050
// frames at 44100 Hz, and the frame arithmetic stays in range (a UBSan build aborts on
// an overflow).
TEST_F(Sequencer, TemposOutsideTheMusicalRangeCountAs120) {
    for (double tempo : {1e-13, 1e-300, 0.25, 5000.0, 1e300}) {
        SCOPED_TRACE(tempo);
        heard.clear();
        frame = 0;
        engine->setStepPattern(pattern(0, 4, {0, 1, 2, 3}));
        startHost(0.5, tempo);
        play(300);  // 76800 frames: beats 1, 2 and 3 of the first bar, 0.5 beat in
        host.playing = false;
        play(1);
        EXPECT_FALSE(engine->transport().tempoValid);
        EXPECT_EQ(engine->transport().tempo, 120.0);
        EXPECT_DOUBLE_EQ(engine->patternPlayer(0).samplesPerBeat(), 22050.0);
        EXPECT_EQ(framesOf(1, 36), (std::vector<int64_t>{11025, 33075, 55125}));
    }
}

TEST_F(Sequencer, TempoChangeInsideTheBarKeepsNotesInTheirBlocks) {
    engine->setStepPattern(pattern(0, 16, {0, 4, 8, 12}));
    startHost(0.0);
    play(50);           // 12800 frames, before beat 1
    host.tempo = 90.0;  // 29400 frames per beat from here on
    play(400);
    const std::vector<int64_t> ons = framesOf(kNoteOnEvent, 36);
    ASSERT_GE(ons.size(), 3u);
    // Beat 1 is reached 12800 frames in at 0.58049 beats, then 0.41950 beat at 29400.
    const double toBeatOne = 12800.0 + (1.0 - 12800.0 / 22050.0) * 29400.0;
    EXPECT_NEAR(static_cast<double>(ons[1]), toBeatOne, 2.0);
    EXPECT_NEAR(static_cast<double>(ons[2] - ons[1]), 29400.0, 2.0);
}

TEST_F(Sequencer, NothingRunsWithoutAPlayingHostOrWithANegativePosition) {
    engine->setStepPattern(pattern(0, 16, {0, 4, 8, 12}));
    host.playing = false;
    play(200);
    EXPECT_TRUE(heard.empty());
    startHost(-1.0);
    play(200);
    EXPECT_TRUE(heard.empty()) << "a negative host position does not start the sequencers";
    EXPECT_FALSE(engine->patternPlayer(0).isRunning());
}

}  // namespace
}  // namespace skinthunder::test
