#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/EffectType.h"
#include "engine/effects/ChorusEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/EffectCatalogue.h"
#include "engine/effects/FilterEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "engine/effects/ReverbEffect.h"
#include "engine/effects/SynthverbEffect.h"
#include "platform/os/ProcessMemory.h"
#include "platform/os/ZeroedMemory.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/effects/EffectRunner.h"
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

// ---- dispatch: each slot type runs its own effect, on its own strip only -------------

// An engine of the test's own, prepared like the fixture's, with strips loaded from the
// same files.
struct Rig {
    std::unique_ptr<SkinthunderSynth> engine = std::make_unique<SkinthunderSynth>();
    Rig() { engine->prepare(44100.0, 256); }

    void load(int strip, const std::string& path) {
        ASSERT_TRUE(engine->loadSampleIntoStrip(path, strip, false));
        engine->applyParameter(param::kResampleMode + strip, 0.0);
    }
    // One block of every bus the test listens to: [bus][channel][frame].
    std::vector<Block> render(int buses) {
        std::vector<Block> out(buses, Block{std::vector<float>(256), std::vector<float>(256)});
        engine->beginBlock();
        for (int bus = 0; bus < buses; ++bus) {
            float* channels[2] = {out[bus].left.data(), out[bus].right.data()};
            engine->setOutputChannels(2);
            engine->renderBlock(channels, 256, bus);
        }
        engine->endBlock(256);
        return out;
    }
};

std::unique_ptr<Effect> makeEffect(int type) {
    switch (type) {
        case 1:
            return std::make_unique<FilterEffect>();
        case 2:
            return std::make_unique<ReverbEffect>();
        case 3:
            return std::make_unique<SynthverbEffect>();
        case 4:
            return std::make_unique<OverdriveEffect>();
        case 5:
            return std::make_unique<FourBandFuzzEffect>();
        case 6:
            return std::make_unique<DistofuzzEffect>();
        case 7:
            return std::make_unique<RageclipEffect>();
        case 8:
            return std::make_unique<ChorusEffect>();
        case 9:
            return std::make_unique<PhaserEffect>();
        case 10:
            return std::make_unique<FlangerEffect>();
        case 11:
            return std::make_unique<DelayEffect>();
        default:
            return nullptr;
    }
}

// Each effect with the ids of its parameters (per-strip blocks, strip 0) and values that
// change the sound clearly; the effect takes them in the same order.
struct SignatureCase {
    int type;
    std::vector<int> ids;
    std::vector<double> values;
};

const SignatureCase kSignatures[] = {
    {1, {819, 835, 851, 867}, {0.0, 0.3, 0.6, 0.2}},                                        // FILTER
    {2, {467, 483, 499, 515, 531}, {0.3, 1.0, 0.8, 0.7, 0.3}},                              // REVERB
    {3, {547, 563, 579, 595}, {0.2, 1.0, 0.9, 0.3}},                                        // SYNTHVERB
    {4, {883, 899}, {0.9, 1.0}},                                                            // OVERDRIVE
    {5, {675, 691, 707, 723}, {0.9, 0.2, 0.8, 0.1}},                                        // 4BAND-FUZZ
    {6, {611, 627}, {0.9, 0.7}},                                                            // DISTOFUZZ
    {7, {643, 659}, {0.8, 0.4}},                                                            // RAGECLIP
    {8, {739, 755, 771, 787, 803}, {1.0, 0.5, 0.6, 0.8, 0.7}},                              // ST CHORUS
    {9, {1123, 1139, 1155}, {0.8, 0.9, 1.0}},                                               // PHASER
    {10, {915, 931, 947, 963, 979}, {1.0, 0.6, 0.5, 1.0, 0.8}},                             // FLANGER
    {11, {1011, 1027, 1043, 1059, 1075, 1091, 1107}, {0.8, 1.0, 0.0, 0.7, 0.3, 0.0, 0.0}},  // DELAY
};

double rms(const std::vector<float>& v, size_t from) {
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - from));
}

// Strip s (= the effect type) plays a mono tone-and-noise sample panned fully right (a
// right gain of 1) on bus 0; strip s + 1 plays another sample on bus 1 with no effect. A
// twin engine plays the same throughout without effects. Once the pan and gain smoothers
// have settled, the effect goes into slot type % 3 of strip s. From then on bus 0 must
// carry the twin's dry signal through this very effect class (run here directly on the
// same blocks), and bus 1 must stay untouched: a type sent to the wrong effect, a slot
// run on the wrong strip or parameters handed to the wrong effect all fail.
TEST_F(EffectSlots, EachTypeRunsItsOwnEffectOnItsOwnStrip) {
    Noise noise(5);
    const std::string toneAndNoise =
        writeWav("signature.wav", 60000, [&](int i) { return 0.5f * std::sin(i * 0.031f) + 0.2f * noise.next(); });
    Noise other(6);
    const std::string neighbour = writeWav("neighbour.wav", 60000, [&](int) { return 0.4f * other.next(); });
    constexpr int kSettle = 16;
    constexpr int kBlocks = 24;
    for (const SignatureCase& c : kSignatures) {
        const int strip = c.type;
        const int slot = c.type % 3;
        Rig withEffect, twin;
        for (Rig* rig : {&withEffect, &twin}) {
            rig->load(strip, toneAndNoise);
            rig->load(strip + 1, neighbour);
            rig->engine->applyParameter(32 + strip, 1.0);              // Pan: fully right
            rig->engine->applyParameter(112 + strip + 1, 1.0 / 15.0);  // Out index: bus 1
            rig->engine->noteOn(36 + strip, 127, 0, 0);
            rig->engine->noteOn(36 + strip + 1, 127, 0, 0);
            for (int b = 0; b < kSettle; ++b)
                rig->render(2);
        }
        for (size_t k = 0; k < c.ids.size(); ++k)
            withEffect.engine->applyParameter(c.ids[k] + strip, c.values[k]);
        withEffect.engine->applyParameter(338 + 16 * slot + strip, c.type / 11.0);

        std::unique_ptr<Effect> direct = makeEffect(c.type);
        direct->prepare(44100.0, 256);
        for (size_t k = 0; k < c.values.size(); ++k)
            direct->setParameter(static_cast<int>(k), c.values[k]);
        direct->reset();  // as a slot switched to it

        std::vector<float> got, expected, dry;
        for (int b = 0; b < kBlocks; ++b) {
            const std::vector<Block> a = withEffect.render(2);
            const std::vector<Block> d = twin.render(2);
            ASSERT_EQ(a[1].left, d[1].left) << kEffectNames[c.type] << " reached the strip beside it";
            ASSERT_EQ(a[1].right, d[1].right) << kEffectNames[c.type] << " reached the strip beside it";
            std::vector<float> left = d[0].right, right = d[0].right;  // the dry strip, mono
            processBlock(*direct, left.data(), right.data(), 256);
            got.insert(got.end(), a[0].right.begin(), a[0].right.end());
            expected.insert(expected.end(), right.begin(), right.end());
            dry.insert(dry.end(), d[0].right.begin(), d[0].right.end());
        }
        // From frame 512 on the slot switch's crossfade (441 frames) is over.
        const double level = rms(expected, 512);
        ASSERT_GT(level, 0.01) << kEffectNames[c.type];
        for (size_t i = 512; i < got.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-4 * level) << kEffectNames[c.type] << " frame " << i;
        std::vector<float> change(dry.size());
        for (size_t i = 0; i < dry.size(); ++i)
            change[i] = got[i] - dry[i];
        EXPECT_GT(rms(change, 512), 0.05 * rms(dry, 512)) << kEffectNames[c.type] << " is too subtle to tell";
    }
}

// ---- the same effect in several slots of a strip --------------------------------------

// Hands an effect the engine's starting values of its parameters (its parameter k is the
// k-th block of 16 ids from its catalogue row's lowest id).
void setStartingValues(Effect& fx, int type) {
    const EffectDescription& row = *findEffect(type);
    for (const EffectParameter& p : row.parameters)
        fx.setParameter((p.baseId - row.firstId()) / kStripCount, p.engineDefault);
}

// Every effect type in two slots (the first and the last) and in all three slots of one
// strip, at its starting values and at the clear settings of kSignatures, with notes
// retriggered every second for five seconds. Each slot runs a state of its own, so the
// strip must sound as separate instances of the effect applied one after the other
// (run here directly on the strip's dry signal, which a twin engine without effects
// plays): every frame finite, the chain's level bounded, and equal to those instances.
// After three and a half seconds the first slot switches to NO FX: the other slots go on
// with their own states, so the strip sounds as the chain without its first instance.
// Slots sharing one state run it twice per block and ring up to infinity.
struct RepeatCase {
    int type;
    std::vector<int> slots;
    bool signatureSettings;
};

std::vector<RepeatCase> repeatCases() {
    std::vector<RepeatCase> cases;
    for (const SignatureCase& c : kSignatures) {
        cases.push_back({c.type, {0, 2}, false});
        cases.push_back({c.type, {0, 1, 2}, false});
        cases.push_back({c.type, {0, 1, 2}, true});
    }
    return cases;
}

std::string describe(const RepeatCase& c) {
    return std::string(kEffectNames[c.type]) + " in " + std::to_string(c.slots.size()) + " slots" +
           (c.signatureSettings ? " (signature settings)" : " (starting values)");
}

// The strip's output against the separate instances': the instances' peak below
// `runaway`, every frame of the strip finite and below it too, and equal to the instances'
// output except within `fade` frames of each slot change (`changes`, where the strip's
// de-click crossfade runs). Equal within a thousandth of the level: the twin's dry signal
// carries the strip's settled pan and gain (a few millionths below 1), which the
// instances here take in front of them and the engine's slots behind them, and three
// distortions in a row magnify that difference at their steepest points (a slot that ran
// another slot's state would be off by the order of the signal).
::testing::AssertionResult soundsAsSeries(const std::vector<float>& got, const std::vector<float>& expected,
                                          const std::vector<size_t>& changes, size_t fade, float runaway) {
    const auto fading = [&](size_t frame) {
        for (size_t change : changes)
            if (frame >= change && frame < change + fade)
                return true;
        return false;
    };
    float peak = 0.0f;
    for (float v : expected)
        peak = std::max(peak, std::fabs(v));
    if (!(peak < runaway))
        return ::testing::AssertionFailure() << "the separate instances ring up to " << peak;
    const double level = rms(expected, fade);
    if (!(level > 0.01))
        return ::testing::AssertionFailure() << "too quiet to compare: " << level;
    for (size_t i = 0; i < got.size(); ++i) {
        if (!std::isfinite(got[i]) || !(std::fabs(got[i]) < runaway))
            return ::testing::AssertionFailure() << "frame " << i << " is " << got[i];
        if (!fading(i) && !(std::fabs(got[i] - expected[i]) <= 1e-3 * level))
            return ::testing::AssertionFailure()
                   << "frame " << i << " is " << got[i] << " where separate instances give " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

TEST_F(EffectSlots, TheSameEffectInSeveralSlotsSoundsAsSeparateInstancesInSeries) {
    Noise noise(17);
    // 1.5 s of a tone with noise, near full scale; retriggered every second, so voices
    // overlap and the strip never falls idle.
    const std::string sound = writeWav("repeat.wav", 66150, [&](int i) {
        const float fall = 1.0f - static_cast<float>(i) / 66150.0f;
        return fall * (0.6f * std::sin(i * 0.021f) + 0.3f * noise.next());
    });
    constexpr int kStrip = 5;
    constexpr int kSettle = 16;
    constexpr int kBlocks = 861;       // 5 s
    constexpr int kRetrigger = 172;    // about 1 s
    constexpr int kDrop = 603;         // 3.5 s: the first slot switches to NO FX
    constexpr size_t kFadeOver = 512;  // a slot switch's 441-frame crossfade is over
    // Above anything these chains can make of a full-scale input (the loudest, three
    // phasers at feedback 0.9, raise a tone at their resonance at most
    // 0.8 (1 + 1 / (1 - 0.9 x 0.94)) = 6 times per pass, 216 times in all), and far below
    // where a shared state rings to.
    constexpr float kRunaway = 256.0f;
    for (const RepeatCase& c : repeatCases()) {
        const SignatureCase& signature = kSignatures[c.type - 1];
        Rig repeated, twin;
        for (Rig* rig : {&repeated, &twin}) {
            rig->load(kStrip, sound);
            rig->engine->applyParameter(param::kPan + kStrip, 1.0);  // fully right: the right channel alone
            rig->engine->noteOn(36 + kStrip, 127, 0, 0);
            for (int b = 0; b < kSettle; ++b)
                rig->render(1);
        }
        if (c.signatureSettings) {
            for (size_t k = 0; k < signature.ids.size(); ++k)
                repeated.engine->applyParameter(signature.ids[k] + kStrip, signature.values[k]);
        }
        for (int slot : c.slots)
            repeated.engine->applyParameter(param::kFxType + 16 * slot + kStrip, c.type / 11.0);

        std::vector<std::unique_ptr<Effect>> chain;
        for (size_t n = 0; n < c.slots.size(); ++n) {
            chain.push_back(makeEffect(c.type));
            chain.back()->prepare(44100.0, 256);
            setStartingValues(*chain.back(), c.type);
            if (c.signatureSettings) {
                for (size_t k = 0; k < signature.values.size(); ++k)
                    chain.back()->setParameter(static_cast<int>(k), signature.values[k]);
            }
            chain.back()->reset();  // as a slot switched to it
        }

        std::vector<float> got, expected;
        for (int b = 0; b < kBlocks; ++b) {
            if (b > 0 && b % kRetrigger == 0)
                for (Rig* rig : {&repeated, &twin})
                    rig->engine->noteOn(36 + kStrip, 127, 0, 0);
            if (b == kDrop) {
                repeated.engine->applyParameter(param::kFxType + 16 * c.slots.front() + kStrip, 0.0);
                chain.erase(chain.begin());
            }
            const Block out = repeated.render(1)[0];
            std::vector<float> left = twin.render(1)[0].right, right = left;  // the dry strip, mono
            for (const auto& fx : chain)
                processBlock(*fx, left.data(), right.data(), 256);
            got.insert(got.end(), out.right.begin(), out.right.end());
            expected.insert(expected.end(), right.begin(), right.end());
        }
        EXPECT_TRUE(soundsAsSeries(got, expected, {0, kDrop * 256}, kFadeOver, kRunaway)) << describe(c);
    }
}

// ---- resets and crossfades on slot changes -------------------------------------------

// A burst through a reverb (or the chorus) leaves a tail. Switching the slot away and
// back, or bypassing it and back, starts the effect from silence: once the de-click
// crossfade is over, the old tail must be gone (the REVERB keeps only the faint trace in
// its lines' interpolation states, more than 30 dB down), where the same engine left
// alone still rings.
struct ResetCase {
    const char* name;
    int type;
    std::vector<std::pair<int, double>> settings;  // id of strip 0, value
    bool viaBypass;
};

TEST_F(EffectSlots, SlotSwitchAndBypassChangeStartTheEffectAfresh) {
    const ResetCase cases[] = {
        {"REVERB switched", 2, {{467, 0.0}, {483, 1.0}, {499, 1.0}}, false},
        {"REVERB bypassed", 2, {{467, 0.0}, {483, 1.0}, {499, 1.0}}, true},
        {"SYNTHVERB switched", 3, {{547, 0.0}, {563, 1.0}, {579, 1.0}}, false},
        {"SYNTHVERB bypassed", 3, {{547, 0.0}, {563, 1.0}, {579, 1.0}}, true},
        {"ST CHORUS switched", 8, {{739, 1.0}, {755, 1.0}, {771, 0.0}}, false},
        {"ST CHORUS bypassed", 8, {{739, 1.0}, {755, 1.0}, {771, 0.0}}, true},
    };
    Noise noise(11);
    const std::string burst = writeWav("burst.wav", 4000, [&](int) { return 0.8f * noise.next(); });
    for (const ResetCase& c : cases) {
        const int strip = 2;
        const int slot = 1;
        Rig acted, leftAlone;
        for (Rig* rig : {&acted, &leftAlone}) {
            rig->load(strip, burst);
            for (const auto& setting : c.settings)
                rig->engine->applyParameter(setting.first + strip, setting.second);
            rig->engine->applyParameter(338 + 16 * slot + strip, c.type / 11.0);
            rig->engine->noteOn(36 + strip, 127, 0, 0);
            for (int b = 0; b < 20; ++b)  // the burst and a little of its tail
                rig->render(1);
        }
        const int slotId = (c.viaBypass ? 386 : 338) + 16 * slot + strip;
        acted.engine->applyParameter(slotId, c.viaBypass ? 1.0 : 0.0);
        acted.render(1);
        acted.engine->applyParameter(slotId, c.viaBypass ? 0.0 : c.type / 11.0);
        leftAlone.render(1);
        for (int b = 0; b < 2; ++b) {  // the crossfade: 441 frames
            acted.render(1);
            leftAlone.render(1);
        }
        const Block after = acted.render(1)[0];
        const Block still = leftAlone.render(1)[0];
        const double tail = rms(still.left, 0);
        EXPECT_GT(tail, 1e-3) << c.name << ": no tail to remove";
        EXPECT_LT(rms(after.left, 0), 0.03 * tail) << c.name << ": the old tail came back";
        EXPECT_LT(rms(after.right, 0), 0.03 * tail) << c.name << ": the old tail came back";
    }
}

// Switching a slot to an effect, or bypassing it and back, starts that slot's instance
// afresh and leaves the strip's other slots alone. A burst rings in the effect of slot 1;
// then slot 2 switches to the same effect (or, holding it bypassed from the start, is
// switched on). Slot 1's tail must ring on, and once the crossfade is over the strip
// must sound as that ringing signal through a fresh instance of the effect: two twin
// engines with the effect in slot 1 alone give both channels of it (one panned fully left,
// one fully right), and the fresh instance runs here on them. A reset of the whole strip's
// effect would end slot 1's tail.
TEST_F(EffectSlots, ASlotChangeStartsOnlyThatSlotsEffectAfresh) {
    const ResetCase cases[] = {
        {"REVERB switched", 2, {{467, 0.2}, {483, 1.0}, {499, 1.0}}, false},
        {"REVERB bypassed", 2, {{467, 0.2}, {483, 1.0}, {499, 1.0}}, true},
        {"SYNTHVERB switched", 3, {{547, 0.2}, {563, 1.0}, {579, 1.0}}, false},
        {"SYNTHVERB bypassed", 3, {{547, 0.2}, {563, 1.0}, {579, 1.0}}, true},
        {"ST CHORUS switched", 8, {{739, 1.0}, {755, 1.0}, {771, 0.0}}, false},
        {"ST CHORUS bypassed", 8, {{739, 1.0}, {755, 1.0}, {771, 0.0}}, true},
    };
    Noise noise(12);
    const std::string burst = writeWav("burst.wav", 4000, [&](int) { return 0.8f * noise.next(); });
    constexpr int kStrip = 6;
    constexpr int kSecond = 1;  // the slot that changes
    for (const ResetCase& c : cases) {
        Rig acted, twinLeft, twinRight;
        for (Rig* rig : {&acted, &twinLeft, &twinRight}) {
            rig->load(kStrip, burst);
            for (const auto& setting : c.settings)
                rig->engine->applyParameter(setting.first + kStrip, setting.second);
            rig->engine->applyParameter(param::kFxType + kStrip, c.type / 11.0);
            rig->engine->applyParameter(param::kPan + kStrip, rig == &twinLeft ? 0.0 : 1.0);
        }
        const int typeId = param::kFxType + 16 * kSecond + kStrip;
        const int bypassId = param::kFxBypass + 16 * kSecond + kStrip;
        if (c.viaBypass) {
            acted.engine->applyParameter(bypassId, 1.0);
            acted.engine->applyParameter(typeId, c.type / 11.0);
        }
        for (Rig* rig : {&acted, &twinLeft, &twinRight}) {
            rig->engine->noteOn(36 + kStrip, 127, 0, 0);
            for (int b = 0; b < 20; ++b)  // the burst and a little of its tail
                rig->render(1);
        }
        acted.engine->applyParameter(c.viaBypass ? bypassId : typeId, c.viaBypass ? 0.0 : c.type / 11.0);

        std::unique_ptr<Effect> fresh = makeEffect(c.type);
        fresh->prepare(44100.0, 256);
        setStartingValues(*fresh, c.type);
        for (const auto& setting : c.settings) {
            const EffectDescription& row = *findEffect(c.type);
            fresh->setParameter((setting.first - row.firstId()) / kStripCount, setting.second);
        }
        fresh->reset();
        std::vector<float> got, expected, slotOne;
        for (int b = 0; b < 12; ++b) {
            const Block out = acted.render(1)[0];
            std::vector<float> left = twinLeft.render(1)[0].left;
            std::vector<float> right = twinRight.render(1)[0].right;
            slotOne.insert(slotOne.end(), right.begin(), right.end());
            processBlock(*fresh, left.data(), right.data(), 256);
            got.insert(got.end(), out.right.begin(), out.right.end());
            expected.insert(expected.end(), right.begin(), right.end());
        }
        ASSERT_GT(rms(slotOne, 512), 1e-3) << c.name << ": slot 1 has no tail to keep";
        const double level = rms(expected, 512);
        ASSERT_GT(level, 1e-3) << c.name;
        for (size_t i = 512; i < got.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-4 * level) << c.name << " frame " << i;
    }
}

// An effect moved to another slot carries on with its state, as a bypass and back does:
// each effect plays in slot 1 of one engine and of its twin; then the engine moves it to
// slot 3 while the twin bypasses slot 1 and takes the bypass back in the same block.
// Both start the effect again as its reset does and de-click the strip alike, so from
// then on they must give the same frames.
TEST_F(EffectSlots, AnEffectMovedToAnotherSlotCarriesOnAsABypassAndBackDoes) {
    Noise noise(23);
    const std::string sound = writeWav("moved.wav", 30000, [&](int i) {
        return (i < 8000 ? 0.7f : 0.2f) * std::sin(i * 0.03f) + 0.2f * noise.next();
    });
    constexpr int kStrip = 9;
    for (const SignatureCase& c : kSignatures) {
        Rig moved, twin;
        for (Rig* rig : {&moved, &twin}) {
            rig->load(kStrip, sound);
            for (size_t k = 0; k < c.ids.size(); ++k)
                rig->engine->applyParameter(c.ids[k] + kStrip, c.values[k]);
            rig->engine->applyParameter(param::kFxType + kStrip, c.type / 11.0);
            rig->engine->noteOn(36 + kStrip, 127, 0, 0);
            for (int b = 0; b < 40; ++b)
                rig->render(1);
        }
        moved.engine->applyParameter(param::kFxType + kStrip, 0.0);
        moved.engine->applyParameter(param::kFxType + 32 + kStrip, c.type / 11.0);
        twin.engine->applyParameter(param::kFxBypass + kStrip, 1.0);
        twin.engine->applyParameter(param::kFxBypass + kStrip, 0.0);
        std::vector<float> got, expected;
        for (int b = 0; b < 80; ++b) {
            const Block a = moved.render(1)[0];
            const Block t = twin.render(1)[0];
            got.insert(got.end(), a.left.begin(), a.left.end());
            got.insert(got.end(), a.right.begin(), a.right.end());
            expected.insert(expected.end(), t.left.begin(), t.left.end());
            expected.insert(expected.end(), t.right.begin(), t.right.end());
        }
        ASSERT_GT(rms(expected, 0), 0.01) << kEffectNames[c.type];
        EXPECT_EQ(got, expected) << kEffectNames[c.type];
    }
}

// Changing a slot's type, its bypass or the filter type under a loud tone: the bus
// continues from its last output (the crossfade's ramp starts there, weight 0 for the new
// signal) instead of jumping to the new sound, and has reached the new sound once the
// 441-frame crossfade is over.
struct FadeCase {
    const char* name;
    int id;  // of strip 0
    double value;
    bool endsDry;  // the new sound is the dry tone
};

TEST_F(EffectSlots, SlotChangesFadeFromTheLastOutput) {
    const FadeCase cases[] = {
        {"type switched to NO FX", 338, 0.0, true},
        {"bypassed", 386, 1.0, true},
        {"filter type to high-pass", 819, 0.5, false},
    };
    const std::string tone =
        writeWav("tone.wav", 60000, [](int i) { return 0.8f * std::sin(i * 2.0f * 3.14159265f * 220.0f / 44100.0f); });
    for (const FadeCase& c : cases) {
        const int strip = 4;
        Rig changed, dryTwin;
        changed.load(strip, tone);
        dryTwin.load(strip, tone);
        changed.engine->applyParameter(835 + strip, 0.05);  // a low-pass far below the tone
        changed.engine->applyParameter(338 + strip, 1.0 / 11.0);
        for (Rig* rig : {&changed, &dryTwin})
            rig->engine->noteOn(36 + strip, 127, 0, 0);
        Block before;
        for (int b = 0; b < 20; ++b) {
            before = changed.render(1)[0];
            dryTwin.render(1);
        }
        changed.engine->applyParameter(c.id + strip, c.value);
        const Block first = changed.render(1)[0];
        const Block dry = dryTwin.render(1)[0];
        changed.render(1);  // the crossfade runs 441 frames
        dryTwin.render(1);
        const Block later = changed.render(1)[0];
        const Block dryLater = dryTwin.render(1)[0];
        ASSERT_GT(std::fabs(dry.left[0] - before.left[255]), 0.05) << c.name << ": no jump to smooth";
        EXPECT_NEAR(first.left[0], before.left[255], 1e-5) << c.name;
        EXPECT_NEAR(first.right[0], before.right[255], 1e-5) << c.name;
        if (c.endsDry) {
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR(later.left[i], dryLater.left[i], 1e-5) << c.name << " frame " << i;
        }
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

// Choosing each effect for the first time (its state never touched before: delay lines and
// reverb storage that take memory only once written) allocates nothing on the audio thread,
// on every strip; neither does switching all 48 slots again and again afterwards.
TEST_F(EffectSlots, ChoosingEachEffectForTheFirstTimeAndSwitchingAllSlotsNeverAllocate) {
    if (!AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";
    playNoise();
    render();
    std::vector<float> left(256), right(256);
    AllocationCounter counter;
    for (int type = 1; type < kEffectTypeCount; ++type) {
        for (int strip = 0; strip < 16; ++strip)
            setSlot(type % 3, strip, type);
        renderInto(left.data(), right.data());
        EXPECT_EQ(counter.count(), 0u) << "first use of effect " << type;
    }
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

// Effect state no slot uses takes no memory: every strip holds every effect from the
// start, but storage nothing has written is never touched, not by construction, not by
// prepare (also for another rate) and not by the resets of slot switches. Resident memory
// is read from the process: a fresh engine adds far less than its sixteen strips' state
// (the delays alone reserve 16 MB), and one strip running each effect in turn adds that
// strip's state once the main thread's tasks have made it resident, and no more.
TEST(EffectState, StateNoSlotUsesTakesNoMemory) {
#if defined(SKINTHUNDER_SANITIZER_BUILD)
    GTEST_SKIP() << "a sanitizer's shadow memory and allocator make resident memory meaningless";
#endif
    // Large heap blocks come and go as mappings of their own, so memory freed by the
    // warm-up engine cannot hide the new engine's pages.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    ScopedDataHome home;
    std::vector<float> left(256), right(256);
    const auto renderBlock = [&](SkinthunderSynth& engine) {
        float* outputs[2] = {left.data(), right.data()};
        engine.beginBlock();
        engine.setOutputChannels(2);
        engine.renderBlock(outputs, 256, 0);
        engine.endBlock(256);
    };
    const auto useEveryEffectOnStripZero = [&](SkinthunderSynth& engine) {
        engine.noteOn(36, 127, 0, 0);
        for (int type = 1; type < kEffectTypeCount; ++type) {
            engine.applyParameter(param::kFxType, type / 11.0);
            for (int b = 0; b < 4; ++b)
                renderBlock(engine);
        }
    };
    {
        // What a process builds once (interpolators, tables, the kit's code) is built here.
        SkinthunderSynth warmUp;
        warmUp.prepare(44100.0, 256);
        useEveryEffectOnStripZero(warmUp);
    }

    const auto resident = [] { return static_cast<int64_t>(os::residentBytes()); };
    constexpr int64_t kMB = 1 << 20;
    const int64_t before = resident();
    auto engine = std::make_unique<SkinthunderSynth>();
    engine->prepare(44100.0, 256);
    renderBlock(*engine);
    const int64_t fresh = resident() - before;
    EXPECT_LT(fresh, 4 * kMB) << "a fresh engine with its built-in kit";

    useEveryEffectOnStripZero(*engine);
    // The main thread's tasks make the state strip 0 has begun to use resident in full
    // (two delay lines of 512 KB, the reverb's, chorus's, synthverb's and flanger's
    // storage), and no other strip's.
    engine->runMainThreadTasks();
    const int64_t used = resident() - (before + fresh);
    if (os::ZeroedMemory(os::pageBytes()).populate()) {  // kernels before 5.14 cannot
        EXPECT_GT(used, kMB) << "strip 0's state made resident";
    }
    EXPECT_LT(used, 2 * kMB) << "every effect once on one strip";

    // Another rate and back: the effects are prepared again, untouched state stays untouched.
    engine->prepare(48000.0, 256);
    engine->prepare(44100.0, 256);
    for (int slot = 0; slot < 3; ++slot)
        for (int strip = 1; strip < 16; ++strip)
            for (int type : {2, 3, 8, 0})  // resets of REVERB, SYNTHVERB and ST CHORUS
                engine->applyParameter(param::kFxType + 16 * slot + strip, type / 11.0);
    renderBlock(*engine);
    EXPECT_LT(resident() - (before + fresh + used), kMB) << "prepare at two rates and the slot resets";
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
