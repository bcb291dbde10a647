#include <cmath>
#include <random>

#include "engine/EffectType.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

namespace skinthunder::test {
namespace {

class EffectSlots : public EngineFixture {
protected:
    // A long, rich test signal on strip 1 (note 37), played on bus 0.
    void playNoise() {
        Noise noise(99);
        loadStrip(1, 200000, [&](int) { return noise.next() * 0.8f; });
        engine->noteOn(37, 127, 0, 0);
    }

    void setSlot(int slot, int strip, int type) { set(param::kFxType + 16 * slot + strip, type / 11.0); }

    // Position of the first frame after `from` whose magnitude exceeds threshold.
    static int firstAbove(const std::vector<float>& signal, int from, float threshold) {
        for (size_t i = from; i < signal.size(); ++i)
            if (std::fabs(signal[i]) > threshold)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(EffectSlots, EveryEffectChangesTheSound) {
    // A tone with a period of 64 frames: every 256-frame block holds the same four periods,
    // so the dry output of any settled block is the reference for every later block.
    loadStrip(1, 400000, [](int i) { return 0.6f * std::sin(i * 2.0f * 3.14159265f / 64.0f); });
    engine->noteOn(37, 127, 0, 0);
    for (int b = 0; b < 8; ++b)
        render();
    const Block dry = render();
    set(param::kFilterCutoff + 1, 0.3);  // a wide-open filter would be nearly transparent
    for (int type = kFilter; type <= kDelay; ++type) {
        setSlot(0, 1, type);
        engine->noteOn(37, 127, 0, 0);  // the tone starts again at a block boundary
        // Long enough for the reverb's pre-delay and the delay's half-beat echo.
        Block processed;
        for (int b = 0; b < 300; ++b)
            processed = render();
        double difference = 0.0, energy = 0.0;
        for (int k = 0; k < 256; ++k) {
            ASSERT_TRUE(std::isfinite(processed.left[k]) && std::isfinite(processed.right[k])) << kEffectNames[type];
            difference += std::fabs(processed.left[k] - dry.left[k]) + std::fabs(processed.right[k] - dry.right[k]);
            energy += std::fabs(processed.left[k]);
        }
        EXPECT_GT(energy, 5.0) << kEffectNames[type] << " went silent";
        EXPECT_GT(difference, 5.0) << kEffectNames[type] << " left the tone unchanged";
    }
}

// Every effect in every slot with random settings, at three rates: no NaN, no Inf and no
// denormal ever reaches a bus.
TEST_F(EffectSlots, RandomSettingsStayFiniteAndNormalAtEveryRate) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        engine->prepare(rate, 256);
        playNoise();
        for (int round = 0; round < 6; ++round) {
            for (int slot = 0; slot < 3; ++slot)
                setSlot(slot, 1, static_cast<int>(random() % 12));
            for (int id = param::kReverbDry; id < param::kPhaserDepth + 16; id += 16)
                set(id + 1, unit(random));
            TransportState host;
            host.tempoValid = true;
            host.tempo = 40.0 + unit(random) * 200.0;
            engine->setTransport(host);
            for (int b = 0; b < 12; ++b) {
                const Block block = render();
                for (int k = 0; k < 256; ++k) {
                    for (float v : {block.left[k], block.right[k]}) {
                        ASSERT_TRUE(std::isfinite(v)) << rate << " round " << round;
                        ASSERT_FALSE(isSubnormal(v)) << "denormal at " << rate;
                    }
                }
            }
        }
    }
}

TEST_F(EffectSlots, DelayOnALaterBusFollowsTheHostTempo) {
    loadStrip(3, 300, [](int) { return 1.0f; });
    set(param::kOutIndex + 3, 2.0 / 15.0);  // bus 2
    set(param::kDelayTime + 3, 0.75);       // synced: one beat
    set(param::kDelayFeedback + 3, 0.0);
    TransportState host;
    host.tempoValid = true;
    host.tempo = 100.0;  // one beat = 26460 frames
    engine->setTransport(host);
    engine->followTransport(256);
    // The delay is switched in only after the tempo arrived: it must still learn it.
    render(256, 2);
    setSlot(0, 3, kDelay);
    engine->noteOn(39, 127, 0, 0);
    std::vector<float> out;
    for (int b = 0; b < 120; ++b) {
        const Block block = render(256, 2);
        out.insert(out.end(), block.left.begin(), block.left.end());
    }
    const int echo = firstAbove(out, 2000, 0.05f);
    EXPECT_NEAR(echo, 26460, 64) << "the echo follows 100 BPM, not the default 120";
}

TEST_F(EffectSlots, SwitchingAllFortyEightSlotsNeverAllocates) {
    if (!AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    playNoise();
    render();
    std::vector<float> left(256), right(256);
    AllocationCounter counter;
    for (int b = 0; b < 24; ++b) {
        for (int slot = 0; slot < 3; ++slot)
            for (int strip = 0; strip < 16; ++strip) {
                setSlot(slot, strip, (b + slot + strip) % 12);
                set(param::kFxBypass + 16 * slot + strip, 0.0);
            }
        renderInto(left.data(), right.data());
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(EffectSlots, PhaserRateSurvivesPrepare) {
    playNoise();
    setSlot(0, 1, kPhaser);
    set(param::kPhaserRate + 1, 1.0);
    set(param::kPhaserDepth + 1, 1.0);
    engine->prepare(48000.0, 256);  // a host re-activation
    // At 1 Hz the sweep repeats every 48000 frames; at the 0.5 Hz a reset would fall back
    // to, it would not. Compare the output one period apart for the same input: the
    // strip plays noise, so instead check the phaser's sweep through its effect on a
    // steady tone's level, which repeats with the LFO.
    loadStrip(1, 400000, [](int i) { return std::sin(i * 0.2f) * 0.5f; });
    engine->noteOn(37, 127, 0, 0);
    std::vector<float> out;
    for (int b = 0; b < 760; ++b) {
        const Block block = render();
        out.insert(out.end(), block.left.begin(), block.left.end());
    }
    auto levelAt = [&](int start) {
        double sum = 0.0;
        for (int i = start; i < start + 2048; ++i)
            sum += out[i] * out[i];
        return sum;
    };
    // Levels one 1 Hz period apart agree; half a period apart they differ.
    const double a = levelAt(20000), b = levelAt(68000), half = levelAt(44000);
    EXPECT_NEAR(a, b, 0.05 * a);
    EXPECT_GT(std::fabs(a - half), 0.1 * a);
}

}  // namespace
}  // namespace skinthunder::test
