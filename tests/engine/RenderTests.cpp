#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/EffectType.h"
#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace skinthunder::test {
namespace {

class Rendering : public EngineFixture {
protected:
    // Strip 1 holds a long constant 1.0 and plays it: after a few blocks every smoother
    // (gate, gain, pan) has settled, so the bus shows the strip's gains exactly.
    void playConstant(int blocks = 6) {
        loadStrip(1, 400000, [](int) { return 1.0f; });
        engine->noteOn(37, 127, 0, 0);
        for (int b = 0; b < blocks; ++b)
            render();
    }
};

TEST_F(Rendering, PanLawAndGainsAfterTheSmoothersSettle) {
    struct Case {
        double pan, stripVolume, masterVolume;
        float left, right;
    };
    const Case cases[] = {
        {0.5, 1.0, 1.0, 0.70710678f, 0.70710678f},
        {0.0, 1.0, 1.0, 1.0f, 0.0f},
        {1.0, 1.0, 1.0, 0.0f, 1.0f},
        {0.5, 0.5, 0.5, 0.25f * 0.70710678f, 0.25f * 0.70710678f},
    };
    playConstant();
    for (const Case& c : cases) {
        set(param::kPan + 1, c.pan);
        set(param::kVolume + 1, c.stripVolume);
        set(param::kMasterVolume, c.masterVolume);
        for (int b = 0; b < 8; ++b)
            render();
        const Block block = render();
        EXPECT_NEAR(block.left[100], c.left, 1e-4f) << c.pan << " " << c.stripVolume;
        EXPECT_NEAR(block.right[100], c.right, 1e-4f) << c.pan << " " << c.stripVolume;
    }
}

TEST_F(Rendering, PanChangeGlidesAlongAOnePoleCurve) {
    playConstant();
    set(param::kPan + 1, 0.0);
    const Block block = render();
    // Time constant 0.01 / (2 pi) s: after 70 frames about 63 % of the way to 1.0.
    const float start = 0.70710678f;
    const double expected = start + (1.0 - start) * (1.0 - std::exp(-2.0 * M_PI * 70.0 / 441.0));
    EXPECT_NEAR(block.left[69], expected, 0.01);
    EXPECT_LT(block.left[0], 0.75f);
    EXPECT_GT(block.left[255], 0.99f);
}

TEST_F(Rendering, EffectChangeFadesTheStripInFromThePreviousBusLevel) {
    set(param::kFxBypass + 1, 1.0);  // slot 1 stays bypassed: only the de-click fade acts
    playConstant();
    const Block before = render();
    const float level = before.left[255];
    set(param::kFxType + 1, 1.0 / 11.0);
    const Block after = render();
    // Ramp from the previous level down to 0, blended in with square-root weights.
    for (int k : {0, 10, 100, 300 - 256 + 200}) {
        const double w = std::sqrt(k / 441.0);
        const double ramp = level * (1.0 - k / 441.0);
        EXPECT_NEAR(after.left[k], ramp * (1.0 - w) + w * level, 0.02) << k;
    }
    EXPECT_LT(after.left[100], level * 0.95f) << "the fade dips below the steady level";
    for (int b = 0; b < 2; ++b)
        render();
    EXPECT_NEAR(render().left[10], level, 1e-3f);
    EXPECT_FALSE(engine->applyParameter(param::kFxType + 1, 1.0 / 11.0));
}

TEST_F(Rendering, BypassValueMustBeExactlyZeroToRunASlot) {
    set(param::kFxBypass + 1, 0.3);  // any value but 0 bypasses
    playConstant();
    const float bypassed = render().left[10];
    EXPECT_NEAR(bypassed, 0.70710678f, 1e-4f);
}

TEST_F(Rendering, MasterPeaksAddUpUntilTaken) {
    playConstant();
    set(param::kPan + 1, 0.0);
    for (int b = 0; b < 8; ++b)
        render();
    float peaks[2];
    engine->takeMasterPeaks(peaks);
    render();
    render();
    engine->takeMasterPeaks(peaks);
    EXPECT_NEAR(peaks[0], 2.0f, 1e-3f);
    EXPECT_NEAR(peaks[1], 0.0f, 1e-3f);
    engine->takeMasterPeaks(peaks);
    EXPECT_EQ(peaks[0], 0.0f);
}

TEST_F(Rendering, MasterScopeSeesHalfTheSumOfEveryBus) {
    playConstant();
    int8_t scope[ScopeRing::kSize];
    engine->readScopeRing(-1, scope);
    render();
    const int count = engine->readScopeRing(-1, scope);
    ASSERT_EQ(count, 256);
    EXPECT_EQ(scope[100], static_cast<int8_t>(std::trunc(0.70710678 * 127.0)));
}

TEST_F(Rendering, EmptyBusIsSilentAndMonoBusesSumBothChannels) {
    playConstant();
    const Block other = render(256, 5);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(other.left[k], 0.0f);
    const Block mono = render(256, 0, 1);
    // On a mono bus the strip is not panned and both channel passes add into one output.
    EXPECT_GT(mono.left[200], 0.9f);
    EXPECT_EQ(mono.right[200], 7.0f) << "the second channel array is not touched on a mono bus";
}

TEST_F(Rendering, OversizedAndEmptyBlocksGiveSilenceWithoutTouchingMore) {
    playConstant();
    std::vector<float> left(600, 3.0f), right(600, 3.0f);
    float* outputs[2] = {left.data(), right.data()};
    engine->renderBlock(outputs, 512, 0);  // prepared for 256
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(left[k], 0.0f);
    EXPECT_EQ(left[512], 3.0f);
    engine->renderBlock(outputs, 0, 0);
    EXPECT_EQ(left[0], 0.0f);
    engine->renderBlock(outputs, 100, 16);  // no such bus
    EXPECT_EQ(left[50], 0.0f);
}

TEST_F(Rendering, PreviewPlaysOnItsBusAndStopsAtItsEnd) {
    const std::string path = writeWav("preview.wav", 300, [](int) { return 0.5f; });
    set(param::kPreviewVolume, 0.5);
    ASSERT_TRUE(engine->previewFile(path));
    const Block block = render();
    EXPECT_NEAR(block.left[0], 0.125f, 1e-6f);
    EXPECT_NEAR(block.right[100], 0.125f, 1e-6f);
    const Block next = render();
    EXPECT_NEAR(next.left[40], 0.125f, 1e-6f);
    EXPECT_EQ(next.left[50], 0.0f) << "300 frames, then the preview stops";
    EXPECT_FALSE(engine->previewFile(home.dataHome() + "/missing.wav"));
    EXPECT_EQ(render().left[0], 0.0f);
}

TEST_F(Rendering, RenderingNeverAllocates) {
    if (!AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    loadStrip(1, 100000, [](int i) { return std::sin(i * 0.01f); });
    set(param::kResampleMode + 2, 1.0);
    for (int s = 0; s < 16; ++s)
        set(param::kFxType + s, (s % 12) / 11.0);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    TransportState host;
    host.playing = true;
    host.tempoValid = true;
    host.tempo = 130.0;
    host.projectTimeMusicValid = true;
    render();  // first touch of lazily built tables happens outside the counted part

    AllocationCounter counter;
    for (int b = 0; b < 200; ++b) {
        engine->beginBlock();
        host.tempo = 120.0 + (b % 7);
        engine->setTransport(host);
        engine->followTransport(256);
        engine->applyParameter(param::kPitch + (b % 16), (b % 10) / 10.0);
        engine->applyParameter(param::kFxType + 16 + (b % 16), (b % 12) / 11.0);
        engine->applyParameter(param::kFxBypass + (b % 16), (b % 2) ? 1.0 : 0.0);
        engine->noteOn(36 + (b % 16), 100, b % 256, 0);
        if (b % 3 == 0)
            engine->noteOff(36 + ((b + 5) % 16), 0, 17, 0);
        for (int bus = 0; bus < 16; ++bus) {
            engine->setOutputChannels(2);
            engine->renderBlock(outputs, 256, bus);
        }
        engine->endBlock(256);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// Every strip goes to the bus its Out index names, two strips may share a bus, and the
// other buses stay silent. Each strip plays a constant of its own, so a strip sent to the
// wrong bus, or a bus rendering another's strips, shows in the levels.
TEST_F(Rendering, EveryStripReachesTheBusItsOutIndexNames) {
    struct Route {
        int strip;
        int bus;
        float value;
    };
    const Route routes[] = {{1, 3, 0.1f}, {4, 0, 0.2f}, {6, 15, 0.3f}, {9, 3, 0.05f}, {12, 7, 0.4f}};
    for (const Route& r : routes) {
        loadStrip(r.strip, 100000, [value = r.value](int) { return value; });
        set(param::kOutIndex + r.strip, r.bus / 15.0);
        set(param::kPan + r.strip, 0.0);  // fully left: the strip's value, times 1
        engine->noteOn(36 + r.strip, 127, 0, 0);
    }
    Block last[16];
    for (int b = 0; b < 10; ++b)
        for (int bus = 0; bus < 16; ++bus)
            last[bus] = render(256, bus);
    for (int bus = 0; bus < 16; ++bus) {
        float expected = 0.0f;
        for (const Route& r : routes)
            if (r.bus == bus)
                expected += r.value;
        EXPECT_NEAR(last[bus].left[200], expected, 1e-5f) << "bus " << bus;
        EXPECT_NEAR(last[bus].right[200], 0.0f, 1e-5f) << "bus " << bus;
    }
}

// A strip that falls silent is no longer mixed, but its gain and pan glide on: a note
// that starts after a change made in silence begins where the smoothers have got to,
// exactly as if the strip had been sounding all along.
TEST_F(Rendering, SilentStripsKeepTheirSmoothersMoving) {
    loadStrip(1, 300, [](int) { return 1.0f; });
    engine->noteOn(37, 127, 0, 0);
    for (int b = 0; b < 8; ++b)
        render();  // the strip has sounded: gain 1, pan 0.7071 on both sides, gate open
    ASSERT_EQ(render().left[0], 0.0f) << "300 frames: the note is over";
    loadStrip(1, 100000, [](int) { return 1.0f; });  // the gate stays with the new sample
    set(param::kResampleMode + 1, 0.0);
    set(param::kVolume + 1, 0.25);
    set(param::kPan + 1, 0.0);
    render();  // one silent block in which the smoothers move
    engine->noteOn(37, 127, 0, 0);
    // The gain smoother steps twice a frame with a = exp(-2 pi / 176.4); the pan smoother
    // once a frame with c = exp(-2 pi / 441) towards 1 (left).
    const double a = std::exp(-0.035618964582681656);
    const double c = std::exp(-2.0 * M_PI / 441.0);
    const double gateA = a;
    // The new sample's gate opens from 0 at the note: g_j = 1 - a^(j + 1).
    const Block block = render();
    for (int j : {0, 10, 100, 255}) {
        const double gain = 0.25 + 0.75 * std::pow(a, 2.0 * (256 + j) + 1.0);
        const double pan = 1.0 + (0.70710678 - 1.0) * std::pow(c, 256.0 + j + 1.0);
        const double gate = 1.0 - std::pow(gateA, j + 1.0);
        EXPECT_NEAR(block.left[j], gain * pan * gate, 2e-4) << j;
    }
}

// A value far outside 0..1 handed straight to the engine drives the strip's gain or pan
// smoother to infinity or NaN while it stands. Once a valid value is back (set again, or
// in a restored state), the strip and the bus are finite again and settle where they
// would have.
// A strip whose voices wrote a long block and then shorter ones still has the long
// block's signal beyond the short ones' frames: once its voice has ended and only its
// effect runs, a long block again starts from silence, not from what is left over.
TEST_F(Rendering, AnEffectAfterShorterBlocksNeverHearsAnOlderLongerOne) {
    set(param::kFxType + 1, 4 / 11.0);  // OVERDRIVE on strip 1: no memory, silence in, silence out
    playConstant(4);                    // 256-frame blocks of 1.0
    for (int b = 0; b < 4; ++b)
        render(64);
    engine->noteOff(37, 0, 0, 0);
    for (int b = 0; b < 40 && engine->voice(0).isActive(); ++b)
        render(64);
    ASSERT_FALSE(engine->voice(0).isActive());
    render(64);
    const Block block = render(256);
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(block.left[k], 0.0f) << "frame " << k;
        ASSERT_EQ(block.right[k], 0.0f) << "frame " << k;
    }
}

TEST_F(Rendering, SmoothersRecoverFromValuesOutsideTheirRange) {
    struct Case {
        const char* name;
        int id;
    };
    const Case cases[] = {
        {"strip volume", param::kVolume + 1}, {"master volume", param::kMasterVolume}, {"pan", param::kPan + 1}};
    const auto allFinite = [](const Block& block) {
        for (size_t k = 0; k < block.left.size(); ++k)
            if (!std::isfinite(block.left[k]) || !std::isfinite(block.right[k]))
                return false;
        return true;
    };
    playConstant();
    const std::vector<uint8_t> valid = engine->getStateChunk();
    for (const bool byState : {false, true}) {
        for (const Case& c : cases) {
            const double before = engine->parameter(c.id);
            set(c.id, 3.5e38);
            render();
            EXPECT_FALSE(allFinite(render())) << c.name << ": the absurd value reached the smoother";
            if (byState)
                ASSERT_TRUE(engine->setStateChunk(valid.data(), static_cast<int32_t>(valid.size())));
            else
                set(c.id, before);
            engine->noteOn(37, 127, 0, 0);
            for (int b = 0; b < 8; ++b)
                EXPECT_TRUE(allFinite(render())) << c.name << (byState ? " after a state" : " after a value");
            const Block settled = render();
            EXPECT_NEAR(settled.left[100], 0.70710678f, 1e-4f) << c.name;
            EXPECT_NEAR(settled.right[100], 0.70710678f, 1e-4f) << c.name;
        }
    }
}

// A strip hands the mix only finite values, none beyond a ceiling far above any real
// signal. A float file may hold finite values near the float limit, which two voices of
// the strip add up to infinity (three resonant phasers do so for smaller ones), or values
// so absurd that no output could carry them. A block of the strip holding such values
// reaches the mix as silence, while the strip beside it on the same bus sounds on exactly
// as it does alone; once the strip plays a sane file again it is heard again (at once,
// or once its effects' tails of the absurd values have fallen below the ceiling).
TEST_F(Rendering, AStripHandsTheMixOnlyFiniteBoundedValues) {
    struct Case {
        const char* name;
        float value;
        int phasers;  // slots holding a PHASER at full feedback and depth
    };
    const Case cases[] = {
        {"near the float limit, two voices", 3.0e38f, 0},
        {"absurd but finite", 1.0e30f, 0},
        {"large, through three resonant phasers", 1.0e37f, 3},
    };
    constexpr float kCeiling = 1.0e6f;  // what a strip may hand on, at unit gains
    for (const Case& c : cases) {
        auto hostile = std::make_unique<SkinthunderSynth>();
        auto alone = std::make_unique<SkinthunderSynth>();
        const std::string absurd = home.dataHome() + "/absurd.wav";
        const std::string sane = home.dataHome() + "/sane.wav";
        const std::string beside = home.dataHome() + "/beside.wav";
        ASSERT_TRUE(writeMonoWav(absurd, 44100, 30000, [&](int i) { return (i / 50) % 2 ? c.value : -c.value; }));
        ASSERT_TRUE(writeMonoWav(sane, 44100, 30000, [](int i) { return 0.5f * std::sin(i * 0.05f); }));
        ASSERT_TRUE(writeMonoWav(beside, 44100, 60000, [](int i) { return 0.3f * std::sin(i * 0.013f); }));
        for (SkinthunderSynth* e : {hostile.get(), alone.get()}) {
            e->prepare(44100.0, 256);
            ASSERT_TRUE(e->loadSampleIntoStrip(beside, 2, false));
            e->noteOn(38, 127, 0, 0);
        }
        ASSERT_TRUE(hostile->loadSampleIntoStrip(absurd, 1, false));
        hostile->applyParameter(param::kPhaserFeedback + 1, 1.0);
        hostile->applyParameter(param::kPhaserDepth + 1, 1.0);
        for (int slot = 0; slot < c.phasers; ++slot)
            hostile->applyParameter(param::kFxType + 16 * slot + 1, kPhaser / 11.0);
        const auto block = [](SkinthunderSynth& e) {
            Block out{std::vector<float>(256), std::vector<float>(256)};
            float* outputs[2] = {out.left.data(), out.right.data()};
            e.beginBlock();
            e.setOutputChannels(2);
            e.renderBlock(outputs, 256, 0);
            e.endBlock(256);
            return out;
        };
        for (int b = 0; b < 40; ++b) {
            if (b % 4 == 0)
                hostile->noteOn(37, 127, 0, 0);  // overlapping voices
            const Block got = block(*hostile);
            const Block expected = block(*alone);
            for (int k = 0; k < 256; ++k) {
                ASSERT_TRUE(std::isfinite(got.left[k]) && std::isfinite(got.right[k])) << c.name << " block " << b;
                ASSERT_LE(std::fabs(got.left[k]), kCeiling) << c.name << " block " << b;
                ASSERT_LE(std::fabs(got.right[k]), kCeiling) << c.name << " block " << b;
            }
            ASSERT_EQ(got.left, expected.left) << c.name << ": the strip beside it changed, block " << b;
            ASSERT_EQ(got.right, expected.right) << c.name << ": the strip beside it changed, block " << b;
        }
        // A sane file: heard again at once, or once the phasers' tails of the absurd values
        // (at full feedback) have fallen below the ceiling, within seconds.
        ASSERT_TRUE(hostile->loadSampleIntoStrip(sane, 1, false));
        int heard = -1;
        for (int b = 0; b < 1000 && heard < 0; ++b) {
            if (b % 50 == 0)
                hostile->noteOn(37, 127, 0, 0);
            const Block got = block(*hostile);
            const Block expected = block(*alone);
            float added = 0.0f;
            for (int k = 0; k < 256; ++k) {
                ASSERT_TRUE(std::isfinite(got.left[k]) && std::isfinite(got.right[k])) << c.name << " block " << b;
                ASSERT_LE(std::fabs(got.left[k]), kCeiling) << c.name << " block " << b;
                added = std::max(added, std::fabs(got.left[k] - expected.left[k]));
            }
            if (added > 0.05f && added < 1.0f)
                heard = b;
        }
        EXPECT_GE(heard, 0) << c.name << ": the strip stays silent with a sane file";
        if (c.phasers == 0) {
            EXPECT_LT(heard, 4) << c.name << ": the strip is silenced beyond the blocks that need it";
        }
    }
}

#if defined(__SSE__) || defined(__x86_64__)
// Rendering flushes denormals, but hands the host's thread back with the floating-point
// modes it had: after a block with voices and effects and after an idle one, with the
// modes off and with them on.
TEST_F(Rendering, TheHostsFloatingPointModesComeBackUnchanged) {
    constexpr unsigned kModes = 0x8040;  // flush to zero, denormals are zero
    const unsigned original = _mm_getcsr();
    loadStrip(1, 100000, [](int i) { return std::sin(i * 0.01f); });
    set(param::kFxType + 1, 2.0 / 11.0);  // a reverb
    for (const unsigned modes : {original & ~kModes, original | kModes}) {
        _mm_setcsr(modes);
        engine->noteOn(37, 127, 0, 0);
        render(256, 0);
        EXPECT_EQ(_mm_getcsr(), modes) << "a block that sounds";
        render(256, 9);
        EXPECT_EQ(_mm_getcsr(), modes) << "a bus with nothing on it";
    }
    _mm_setcsr(original);
}
#endif

}  // namespace
}  // namespace skinthunder::test
