// The editor's pads and the play head: a pad plays the lowest note mapped to its strip with
// the pad velocity (or previews the strip's file when no note plays it), a pad release only
// reports a note-off, and the play head is the voice's position over the sample's frames.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

class Pads : public EngineFixture {
protected:
    std::vector<NoteEvent> takeEvents() {
        NoteEvent events[64];
        const int32_t count = engine->takeNoteEvents(events);
        return std::vector<NoteEvent>(events, events + std::max(0, count));
    }

    // The notes of the active voices, with the flags each was started with.
    std::vector<std::pair<int32_t, int32_t>> activeNotes() const {
        std::vector<std::pair<int32_t, int32_t>> notes;
        for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i)
            if (engine->voice(i).isActive())
                notes.emplace_back(engine->voice(i).currentNote(), engine->voice(i).noteFlags());
        return notes;
    }

    float peakOf(const Block& block) const {
        float peak = 0.0f;
        for (float v : block.left)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }

    static float tone(int i) { return 0.5f * std::sin(0.05f * static_cast<float>(i)); }
};

TEST_F(Pads, APadPlaysTheLowestNoteOfItsStripWithThePadVelocity) {
    struct Case {
        const char* what;
        int32_t strip;
        double padVelocity;
        int32_t extraNote;  // also mapped to the strip (-1: none)
        int32_t note;       // expected
        int32_t velocity;   // expected: max(8, int(pad velocity x 127))
    };
    const Case cases[] = {
        {"strip 5, half velocity", 4, 0.5, -1, 40, 63},
        {"strip 5 also on note 30", 4, 0.5, 30, 30, 63},
        {"strip 12, full velocity", 11, 1.0, -1, 47, 127},
        {"velocity 0 is raised to 8", 2, 0.0, -1, 38, 8},
        {"velocity 0.05 gives 6, raised to 8", 2, 0.05, -1, 38, 8},
        {"velocity 0.1 gives 12", 2, 0.1, -1, 38, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(44100.0, 256);
        set(param::kPadVelocity, c.padVelocity);
        if (c.extraNote >= 0)
            engine->assignNote(c.extraNote, c.strip);
        takeEvents();

        engine->beginBlock();
        engine->triggerPad(c.strip);
        render();
        const std::vector<NoteEvent> events = takeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, 1);
        EXPECT_EQ(events[0].note, c.note);
        EXPECT_EQ(events[0].velocity, c.velocity);
        EXPECT_EQ(activeNotes(), (std::vector<std::pair<int32_t, int32_t>>{{c.note, 1}})) << "one voice, pad flag";
    }
}

TEST_F(Pads, AReleaseReportsANoteOffAndLeavesTheVoicePlaying) {
    set(param::kPadVelocity, 0.5);
    engine->triggerPad(4);
    render();
    takeEvents();
    const std::vector<std::pair<int32_t, int32_t>> playing = activeNotes();
    ASSERT_EQ(playing.size(), 1u);

    engine->releasePad(4);
    render();
    const std::vector<NoteEvent> events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 2);
    EXPECT_EQ(events[0].note, 40);
    EXPECT_EQ(events[0].velocity, 63);
    EXPECT_EQ(activeNotes(), playing);

    // The release has no floor: at velocity 0 it reports 0.
    set(param::kPadVelocity, 0.0);
    engine->releasePad(4);
    EXPECT_EQ(takeEvents().at(0).velocity, 0);
}

TEST_F(Pads, AStripThatNoNotePlaysPreviewsItsFileFromTheMainThread) {
    loadStrip(6, 44100, tone);
    engine->assignNote(42, -1);
    takeEvents();

    engine->triggerPad(6);
    EXPECT_EQ(peakOf(render()), 0.0f) << "nothing plays in the block: the file is read on the main thread";
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(activeNotes().empty());

    engine->runMainThreadTasks();
    EXPECT_GT(peakOf(render()), 0.1f) << "the preview plays after the main thread read the file";
    EXPECT_TRUE(activeNotes().empty()) << "a preview is no voice";
}

TEST_F(Pads, PadsOfEmptyOrUnknownStripsDoNothing) {
    takeEvents();
    for (int32_t strip : {15, 16, -1, 1000}) {
        SCOPED_TRACE(strip);
        engine->triggerPad(strip);
        engine->releasePad(strip);
        engine->runMainThreadTasks();
        EXPECT_EQ(peakOf(render()), 0.0f);
        EXPECT_TRUE(takeEvents().empty());
        EXPECT_TRUE(activeNotes().empty());
    }
}

TEST_F(Pads, PlayHeadIsTheVoicePositionOverTheFrames) {
    loadStrip(3, 10000, tone);  // 44100 Hz, read directly: one frame per output frame
    EXPECT_EQ(engine->playHeadFraction(3), std::optional<double>(0.0)) << "no voice has played it yet";
    engine->noteOn(39, 100, 0, 0);
    for (int b = 0; b < 3; ++b)
        render();
    const std::optional<double> fraction = engine->playHeadFraction(3);
    ASSERT_TRUE(fraction.has_value());
    EXPECT_DOUBLE_EQ(*fraction, 768.0 / 10000.0);

    EXPECT_FALSE(engine->playHeadFraction(15).has_value()) << "strip 16 has no audio";
    EXPECT_FALSE(engine->playHeadFraction(16).has_value());
    EXPECT_FALSE(engine->playHeadFraction(-1).has_value());
}

}  // namespace
}  // namespace skinthunder::test
