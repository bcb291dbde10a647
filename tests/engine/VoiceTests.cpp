#include <cmath>

#include "engine/Voice.h"
#include "platform/rspl/InterpPack.h"
#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

// Strip s plays note 36 + s by default.
constexpr int noteOf(int strip) {
    return 36 + strip;
}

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
    set(param::kPan + 0, 0.0);    // fully left: gain 1 on the left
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
        set(param::kLoopStart + c.strip, 0.0);    // a new sample takes points only from changes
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
        {1, 0.5, 1.0, 1.0, 120, false, 2.0},                      // 12 semitones of tune
        {1, 0.5, 1.0, 0.0, 120, false, std::pow(2.0, 1.0 / 12)},  // a range of one semitone
        {15, 0.5, 1.0, 1.0, 60, true, 0.5},                       // 2 s bar of 4 beats at 60 BPM
        {15, 0.5, 0.5, 1.0, 0.0, true, 1.0},                      // no tempo: the loop keeps its speed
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

// With no strip soloed, Mute silences its strip; once any strip is soloed, exactly the
// soloed strips sound, muted or not. Strips 2 and 5 play constants on buses 0 and 1.
TEST_F(Voices, MuteAndSoloDecideWhichStripsSound) {
    struct Case {
        bool mute2, mute5, solo2, solo5;
        bool hear2, hear5;
    };
    const Case cases[] = {
        {false, false, false, false, true, true}, {true, false, false, false, false, true},
        {false, true, false, false, true, false}, {true, true, false, false, false, false},
        {false, false, false, true, false, true}, {false, false, true, false, true, false},
        {false, true, false, true, false, true},  // solo wins over mute
        {false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        loadStrip(2, 60000, [](int) { return 0.5f; });
        loadStrip(5, 60000, [](int) { return 0.5f; });
        set(param::kOutIndex + 5, 1.0 / 15.0);
        set(param::kMute + 2, c.mute2 ? 1.0 : 0.0);
        set(param::kMute + 5, c.mute5 ? 1.0 : 0.0);
        set(param::kSolo + 2, c.solo2 ? 1.0 : 0.0);
        set(param::kSolo + 5, c.solo5 ? 1.0 : 0.0);
        engine->noteOn(noteOf(2), 127, 0, 0);
        engine->noteOn(noteOf(5), 127, 0, 0);
        float peak[2] = {0.0f, 0.0f};
        for (int b = 0; b < 6; ++b)
            for (int bus = 0; bus < 2; ++bus)
                for (float v : render(256, bus).left)
                    peak[bus] = std::max(peak[bus], std::fabs(v));
        const std::string what = "mute " + std::to_string(c.mute2) + std::to_string(c.mute5) + " solo " +
                                 std::to_string(c.solo2) + std::to_string(c.solo5);
        // Settled, a sounding strip gives 0.5 x the centre pan's 0.7071.
        EXPECT_NEAR(peak[0], c.hear2 ? 0.5f * 0.70710678f : 0.0f, 1e-3f) << "strip 3, " << what;
        EXPECT_NEAR(peak[1], c.hear5 ? 0.5f * 0.70710678f : 0.0f, 1e-3f) << "strip 6, " << what;
        engine->noteOff(noteOf(2), 0, 0, 0);
        engine->noteOff(noteOf(5), 0, 0, 0);
        for (int b = 0; b < 4; ++b)
            for (int bus = 0; bus < 2; ++bus)
                render(256, bus);
    }
}

// Tempo stretch plays a loop strip's sample as 4, 8, 16 or 32 beats by its bar length: a
// 2-second sample is then 120, 240, 480 or 960 BPM at its own speed, so at 120 BPM the
// steps are 1, 1/2, 1/4 and 1/8.
TEST_F(Voices, EveryBarLengthGivesItsOwnStretch) {
    struct Case {
        double barLength;
        double step;
    };
    const Case cases[] = {{0.0, 1.0}, {1.0 / 3.0, 0.5}, {2.0 / 3.0, 0.25}, {1.0, 0.125}};
    TransportState host;
    host.tempoValid = true;
    host.tempo = 120.0;
    engine->setTransport(host);
    for (const Case& c : cases) {
        loadStrip(13, 88200, [](int) { return 0.1f; });
        set(param::kStripMode + 13, 1.0);
        set(param::kStretchMode + 13, 0.0);
        set(param::kBarLength + 13, c.barLength);
        engine->noteOn(noteOf(13), 127, 0, 0);
        render();
        const Voice* voice = voiceOf(noteOf(13));
        ASSERT_NE(voice, nullptr);
        EXPECT_DOUBLE_EQ(voice->currentStep(), c.step) << "bar length " << c.barLength;
        engine->noteOff(noteOf(13), 0, 0, 0);
        for (int b = 0; b < 4; ++b)
            render();
    }
}

// Each strip's Pitch reaches the voices of that strip and no other.
TEST_F(Voices, EachStripsPitchReachesItsOwnVoices) {
    struct Case {
        int strip;
        double pitch;
        double step;  // 2^((24 x pitch - 12) / 12)
    };
    const Case cases[] = {{0, 1.0, 2.0}, {3, 0.0, 0.5}, {7, 0.75, std::sqrt(2.0)}, {11, 0.5, 1.0}};
    for (const Case& c : cases) {
        loadStrip(c.strip, 30000, [](int) { return 0.1f; });
        set(param::kPitch + c.strip, c.pitch);
    }
    for (const Case& c : cases)
        engine->noteOn(noteOf(c.strip), 127, 0, 0);
    render();
    for (const Case& c : cases) {
        const Voice* voice = voiceOf(noteOf(c.strip));
        ASSERT_NE(voice, nullptr) << c.strip;
        EXPECT_NEAR(voice->currentStep(), c.step, 1e-6) << "strip " << c.strip + 1;
    }
}

// A sample whose mip-map has no levels above its own frames (loaded without them) still
// plays through the resampler: up to an octave above its rate exactly as with the levels,
// and further up it still sounds. The voice is driven directly, with only its strip's
// settings and its output buffers.
TEST(VoiceAlone, SampleWithoutLevelsPlaysThroughTheResampler) {
    ScopedDataHome home;
    const std::string path = home.dataHome() + "/tone.wav";
    ASSERT_TRUE(writeMonoWav(path, 44100, 20000, [](int i) { return 0.5f * std::sin(0.03f * i); }));
    Sample withLevels(0), withoutLevels(0);
    ASSERT_TRUE(withLevels.load(path, true));
    ASSERT_TRUE(withoutLevels.load(path, false));
    ASSERT_FALSE(withoutLevels.mipMapsReady);

    struct Case {
        float pitchFactor;
        bool sameAsWithLevels;
    };
    const Case cases[] = {{1.0f, true}, {1.3348f, true}, {0.7f, true}, {2.5f, false}};
    for (const Case& c : cases) {
        StripVoiceSettings strip;
        strip.pitchFactor = c.pitchFactor;
        std::vector<float> out[2][3];  // per sample: left, right, scope
        for (int k = 0; k < 2; ++k) {
            Voice voice(rspl::InterpPack::shared());
            voice.prepare(44100.0, 256);
            voice.bindSample(k == 0 ? &withLevels : &withoutLevels);
            voice.startVoice(36, 127, 0, strip);
            for (auto& buffer : out[k])
                buffer.assign(4 * 256, 0.0f);
            for (int b = 0; b < 4; ++b) {
                const VoiceOutput output{out[k][0].data() + 256 * b, out[k][1].data() + 256 * b,
                                         out[k][2].data() + 256 * b, 2};
                voice.renderVoice(256, strip, output);
            }
            voice.resetVoice();
        }
        float peak = 0.0f;
        for (float v : out[1][0])
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << "pitch factor " << c.pitchFactor;
        EXPECT_LT(peak, 0.6f) << "pitch factor " << c.pitchFactor;
        if (c.sameAsWithLevels) {
            EXPECT_EQ(out[1][0], out[0][0]) << "pitch factor " << c.pitchFactor;
        }
    }
}

}  // namespace
}  // namespace skinthunder::test