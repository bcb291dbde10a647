#include <cmath>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

// Strip s plays note 36 + s by default.
constexpr int noteOf(int strip) { return 36 + strip; }

class Voices : public EngineFixture {
protected:
    // Plays and releases a note once so the strip's mute gate has opened fully; later
    // notes then sound at exactly source x velocity gain.
    void openGate(int strip) {
        engine->noteOn(noteOf(strip), 127, 0, 0);
        for (int b = 0; b < 8; ++b)
            render();
        engine->noteOff(noteOf(strip), 0, 0, 0);
        for (int b = 0; b < 8; ++b)
            render();
    }

    const Voice* voiceOf(int note) {
        for (int i = 0; i < SkinthunderSynth::kVoiceCount; ++i)
            if (engine->voice(i).isActive() && engine->voice(i).currentNote() == note)
                return &engine->voice(i);
        return nullptr;
    }

    int framesUntilSilent(int limitBlocks) {
        for (int b = 0; b < limitBlocks; ++b) {
            const Block block = render();
            bool silent = true;
            for (float v : block.left)
                silent = silent && v == 0.0f;
            if (silent && !voiceOf(noteOf(1)))
                return b * 256;
        }
        return -1;
    }
};

TEST_F(Voices, DirectReadTakesTheSampleAtTheTruncatedPosition) {
    loadStrip(0, 4000, [](int i) { return static_cast<float>(i % 100) / 100.0f; });
    openGate(0);
    set(param::kPitch + 0, 0.0);  // one octave down: step 0.5
    set(param::kPan + 0, 0.0);     // fully left: gain 1 on the left
    engine->noteOn(noteOf(0), 127, 0, 0);
    for (int b = 0; b < 4; ++b)
        render();  // let the pan smoother settle
    const Block block = render();
    const Voice* voice = voiceOf(noteOf(0));
    ASSERT_NE(voice, nullptr);
    // The fifth block starts at position 4 x 256 x 0.5 = 512.
    for (int j = 0; j < 256; j += 17) {
        const int source = (512 + j / 2) % 100;
        EXPECT_NEAR(block.left[j], source / 100.0f, 2e-3f) << j;
    }
}

TEST_F(Voices, OutIndexRoutesTheStripToItsBus) {
    loadStrip(1, 20000, [](int) { return 0.5f; });
    set(param::kOutIndex + 1, 3.0 / 15.0);
    engine->noteOn(noteOf(1), 127, 0, 0);
    EXPECT_EQ(engine->stripSample(1)->outBus.load(), 3);
    const Block bus0 = render(256, 0);
    const Block bus3 = render(256, 3);
    float bus0Peak = 0.0f, bus3Peak = 0.0f;
    for (int i = 0; i < 256; ++i) {
        bus0Peak = std::max(bus0Peak, std::fabs(bus0.left[i]));
        bus3Peak = std::max(bus3Peak, std::fabs(bus3.left[i]));
    }
    EXPECT_EQ(bus0Peak, 0.0f);
    EXPECT_GT(bus3Peak, 0.1f);
}

TEST_F(Voices, SoloSilencesTheOtherStrips) {
    loadStrip(1, 20000, [](int) { return 0.5f; });
    loadStrip(4, 20000, [](int) { return 0.5f; });
    set(param::kSolo + 1, 1.0);
    engine->noteOn(noteOf(4), 127, 0, 0);
    const std::vector<float> quiet = renderLeft(4);
    for (float v : quiet)
        EXPECT_EQ(v, 0.0f);
    engine->noteOn(noteOf(1), 127, 0, 0);
    const std::vector<float> loud = renderLeft(4);
    EXPECT_GT(std::fabs(loud.back()), 0.3f);
}

// Play mode 0 releases at note-off, 1 at the end point, 2 at the sample's last frame.
TEST_F(Voices, PlayModesDecideWhereTheVoiceReleases) {
    struct Case {
        double playMode;
        int expectSilentAfterFrames;  // roughly, from the note-on
    };
    const Case cases[] = {{0.0, 441 + 441}, {0.5, 4410 + 441}, {1.0, 20000}};
    for (const Case& c : cases) {
        loadStrip(1, 20000, [](int) { return 0.5f; });
        set(param::kEnd + 1, 0.2205);  // end point at frame 4410
        set(param::kPlayMode + 1, c.playMode);
        engine->noteOn(noteOf(1), 127, 0, 0);
        render();
        engine->noteOff(noteOf(1), 0, 185, 0);  // 441 frames after the note-on
        int silentAt = -1;
        for (int b = 1; b < 100 && silentAt < 0; ++b) {
            render();
            if (!voiceOf(noteOf(1)))
                silentAt = (b + 1) * 256;
        }
        ASSERT_GT(silentAt, 0) << c.playMode;
        EXPECT_GE(silentAt, c.expectSilentAfterFrames) << c.playMode;
        EXPECT_LT(silentAt, c.expectSilentAfterFrames + 2 * 256) << c.playMode;
    }
}

TEST_F(Voices, ReleaseFallsToSilenceInTenMilliseconds) {
    loadStrip(1, 40000, [](int) { return 1.0f; });
    openGate(1);
    set(param::kPan + 1, 0.0);
    engine->noteOn(noteOf(1), 127, 0, 0);
    for (int b = 0; b < 4; ++b)
        render();
    engine->noteOff(noteOf(1), 0, 0, 0);
    const std::vector<float> tail = renderLeft(3);
    EXPECT_GT(tail[0], 0.95f);
    EXPECT_LT(tail[0], 1.0f);
    EXPECT_GT(tail[200], 0.0f);
    EXPECT_LT(tail[200], 0.5f);
    EXPECT_EQ(tail[460], 0.0f) << "the release reaches 0 after 441 frames";
}

TEST_F(Voices, LoopsOnlyOnLoopStripsInStripModeAndOnlyForHostNotes) {
    struct Case {
        int strip;
        uint8_t flags;
        bool loops;
    };
    const Case cases[] = {{12, 0, true}, {12, 1, false}, {3, 0, false}};
    for (const Case& c : cases) {
        loadStrip(c.strip, 2000, [](int) { return 0.5f; });
        set(param::kLoop + c.strip, 1.0);
        set(param::kStripMode + c.strip, 1.0);
        set(param::kStretchMode + c.strip, 1.0);  // no tempo stretch
        set(param::kLoopStart + c.strip, 0.0);      // a new sample takes points only from changes
        set(param::kLoopEnd + c.strip, 1.0);
        set(param::kLoopStart + c.strip, 0.25);
        set(param::kLoopEnd + c.strip, 0.75);
        engine->noteOn(noteOf(c.strip), 127, 0, c.flags);
        for (int b = 0; b < 40; ++b)  // 10240 frames, five times the sample
            render();
        const Voice* voice = voiceOf(noteOf(c.strip));
        EXPECT_EQ(voice != nullptr, c.loops) << "strip " << c.strip << " flags " << int(c.flags);
        if (voice) {
            EXPECT_GE(voice->playPosition(), 500.0);
            EXPECT_LT(voice->playPosition(), 1500.0);
            engine->noteOff(noteOf(c.strip), 0, 0, 0);
            for (int b = 0; b < 4; ++b)
                render();
            EXPECT_EQ(voiceOf(noteOf(c.strip)), nullptr) << "a looping voice releases at note-off";
        }
    }
}

TEST_F(Voices, PitchTuneAndStretchGiveTheStepPerFrame) {
    struct Case {
        int strip;
        double pitch, tune, tuneRange, tempo;
        bool stretch;
        double expectedStep;
    };
    const Case cases[] = {
        {1, 1.0, 0.5, 1.0, 120, false, 2.0},
        {1, 0.0, 0.5, 1.0, 120, false, 0.5},
        {1, 0.5, 1.0, 1.0, 120, false, 2.0},                 // 12 semitones of tune
        {1, 0.5, 1.0, 0.0, 120, false, std::pow(2.0, 1.0 / 12)},  // a range of one semitone
        {15, 0.5, 1.0, 1.0, 60, true, 0.5},                  // 2 s bar of 4 beats at 60 BPM
        {15, 0.5, 0.5, 1.0, 0.0, true, 1.0},                 // no tempo: the loop keeps its speed
    };
    for (const Case& c : cases) {
        loadStrip(c.strip, 88200, [](int) { return 0.1f; });
        set(param::kPitch + c.strip, c.pitch);
        set(param::kTune, c.tune);
        set(param::kTuneRange, c.tuneRange);
        set(param::kStripMode + c.strip, c.stretch ? 1.0 : 0.0);
        set(param::kStretchMode + c.strip, 0.0);
        TransportState host;
        host.tempoValid = true;
        host.tempo = c.tempo;
        engine->setTransport(host);
        engine->noteOn(noteOf(c.strip), 127, 0, 0);
        render();
        const Voice* voice = voiceOf(noteOf(c.strip));
        ASSERT_NE(voice, nullptr);
        EXPECT_NEAR(voice->currentStep(), c.expectedStep, 1e-5) << "strip " << c.strip << " pitch " << c.pitch;
        engine->noteOff(noteOf(c.strip), 0, 0, 0);
        for (int b = 0; b < 4; ++b)
            render();
    }
}

TEST_F(Voices, ResampledPlaybackSoundsAndStopsAtTheEnd) {
    loadStrip(2, 3000, [](int i) { return std::sin(i * 0.05f) * 0.5f; });
    set(param::kResampleMode + 2, 1.0);
    set(param::kPitch + 2, 0.75);  // half an octave up
    engine->noteOn(noteOf(2), 127, 0, 0);
    float peak = 0.0f;
    for (int b = 0; b < 4; ++b)
        for (float v : render().left)
            peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.6f);
    for (int b = 0; b < 12; ++b)
        render();
    EXPECT_EQ(voiceOf(noteOf(2)), nullptr);
}

TEST_F(Voices, ResamplerOutsideItsRangeIsSilentNotStale) {
    engine->prepare(16000.0, 256);  // below the resampler's lowest engine rate
    loadStrip(2, 3000, [](int) { return 0.5f; });
    set(param::kResampleMode + 2, 1.0);
    engine->noteOn(noteOf(2), 127, 0, 0);
    for (int b = 0; b < 3; ++b)
        for (float v : render().left)
            EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace skinthunder::test
