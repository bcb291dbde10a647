// The eleven slot effects through the interface the engine dispatches to: what holds for
// every one of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/ChorusEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/FilterEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "engine/effects/ReverbEffect.h"
#include "engine/effects/SynthverbEffect.h"
#include "engine/effects/WideForm.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

struct EffectCase {
    const char* name;
    std::function<std::unique_ptr<Effect>()> make;
    int parameterCount;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

template <typename T>
EffectCase effectCase(const char* name) {
    return {name, [] { return std::unique_ptr<Effect>(std::make_unique<T>()); }, T::kParameterCount};
}

const EffectCase kEffects[] = {
    effectCase<FilterEffect>("Filter"),
    effectCase<ReverbEffect>("Reverb"),
    effectCase<SynthverbEffect>("Synthverb"),
    effectCase<OverdriveEffect>("Overdrive"),
    effectCase<FourBandFuzzEffect>("FourBandFuzz"),
    effectCase<DistofuzzEffect>("Distofuzz"),
    effectCase<RageclipEffect>("Rageclip"),
    effectCase<ChorusEffect>("Chorus"),
    effectCase<PhaserEffect>("Phaser"),
    effectCase<FlangerEffect>("Flanger"),
    effectCase<DelayEffect>("Delay"),
};

class EveryEffect : public ::testing::TestWithParam<EffectCase> {};

// From a freshly built and prepared effect (its first block designs what it designs on
// first use): parameter changes across the whole range, resets, blocks on stereo and mono
// buses, idle strips and tempo changes. None of it may allocate.
TEST_P(EveryEffect, AudioThreadCallsNeverAllocate) {
    if (!test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";
    const EffectCase& c = GetParam();
    std::unique_ptr<Effect> fx = c.make();
    fx->prepare(48000.0, 256);
    std::vector<float> left = test::uniformNoise(256, 0.8f, 3), right = test::uniformNoise(256, 0.8f, 4);
    test::AllocationCounter counter;
    for (int round = 0; round < 8; ++round) {
        for (int index = 0; index < c.parameterCount; ++index)
            fx->setParameter(index, ((round + index) % 5) * 0.25);
        if (round % 3 == 0)
            fx->reset();
        test::SlotContext context;
        context.channels = round % 2 ? 1 : 2;
        context.stripIdle = round % 4 == 3;
        context.tempo = 60.0 + 20.0 * round;
        test::processBlock(*fx, left.data(), right.data(), 256, context);
    }
    EXPECT_EQ(counter.count(), 0u) << c.name;
}

// A NaN or an infinity that reaches an effect (with every parameter in mid-range, so wet
// paths, feedback and filters all run) never stays: right after the effect's next
// preparation (the engine's reactivation), and without one once it has passed through
// the longest line (a third of a second here), finite input gives finite output again.
TEST_P(EveryEffect, NonFiniteInputNeverStays) {
    const EffectCase& c = GetParam();
    constexpr int kBlocks = 72;  // 0.38 s at 48 kHz
    constexpr int kPassed = 64;  // 0.34 s: blocks from here on are finite in any case
    for (const bool reactivate : {false, true}) {
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()}) {
            std::unique_ptr<Effect> fx = c.make();
            fx->prepare(48000.0, 256);
            for (int index = 0; index < c.parameterCount; ++index)
                fx->setParameter(index, 0.5);
            std::vector<float> left = test::uniformNoise(256, 0.8f, 5), right = test::uniformNoise(256, 0.8f, 6);
            left[100] = bad;
            right[101] = bad;
            test::processBlock(*fx, left.data(), right.data(), 256);

            if (reactivate)
                fx->prepare(48000.0, 256);
            bool finite = true;
            for (int block = 0; block < kBlocks; ++block) {
                left = test::uniformNoise(256, 0.8f, 7 + block);
                right = test::uniformNoise(256, 0.8f, 400 + block);
                test::processBlock(*fx, left.data(), right.data(), 256);
                if (reactivate || block >= kPassed)
                    for (int k = 0; k < 256; ++k)
                        finite = finite && std::isfinite(left[k]) && std::isfinite(right[k]);
            }
            EXPECT_TRUE(finite) << c.name << " after " << bad << (reactivate ? ", reactivated" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// The effects with a wide (AVX2) form give exactly what their plain form gives, for
// loud and silent input, at two rates and with parameter moves between blocks.
struct WideCase {
    const char* name;
    std::function<std::unique_ptr<Effect>(bool wide)> make;
};

template <typename T>
WideCase wideCase(const char* name) {
    return {name, [](bool wide) {
                auto fx = std::make_unique<T>();
                fx->allowWideForm(wide);
                return std::unique_ptr<Effect>(std::move(fx));
            }};
}

TEST(WideForm, GivesExactlyThePlainResult) {
    if (!effectmath::wideFormAvailable())
        GTEST_SKIP() << "this processor runs the plain form only";
    for (const WideCase& c : {wideCase<FourBandFuzzEffect>("FourBandFuzz"), wideCase<ReverbEffect>("Reverb")}) {
        for (double rate : {44100.0, 96000.0}) {
            std::unique_ptr<Effect> wide = c.make(true);
            std::unique_ptr<Effect> plain = c.make(false);
            wide->prepare(rate, 256);
            plain->prepare(rate, 256);
            std::vector<float> wl = test::uniformNoise(256, 0.9f, 21), wr = test::uniformNoise(256, 0.9f, 22);
            for (int block = 0; block < 120; ++block) {
                if (block == 60) {
                    std::fill(wl.begin(), wl.end(), 0.0f);
                    std::fill(wr.begin(), wr.end(), 0.0f);
                }
                if (block % 20 == 0)
                    for (Effect* fx : {wide.get(), plain.get()})
                        fx->setParameter(block % 3, 0.2 + 0.01 * block);
                std::vector<float> pl = wl, pr = wr;
                test::processBlock(*wide, wl.data(), wr.data(), 256);
                test::processBlock(*plain, pl.data(), pr.data(), 256);
                ASSERT_EQ(wl, pl) << c.name << " at " << rate << ", block " << block;
                ASSERT_EQ(wr, pr) << c.name << " at " << rate << ", block " << block;
            }
        }
    }
}

}  // namespace
}  // namespace skinthunder
