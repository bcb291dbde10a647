// SYNTHVERB: the comb/allpass reverb with fixed 44.1 kHz tunings, its parameter mapping
// and its processing, checked against a plain double-precision model of the same
// structure written here from the description.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/SynthverbEffect.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

using test::fillStereo;
using test::UniformNoise;

// Left-channel lengths in samples; the right channel adds 23 to each comb and allpass.
const int kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int kAllpassLengths[4] = {556, 441, 341, 225};

// Eight damped combs and four allpasses per channel, in double precision and without
// any denormal handling.
class ReferenceReverb {
public:
    // room is the comb feedback and damp the one-pole weight, both already mapped (size × 0.28 +
    // 0.7 and filter × 0.4); wet and dry multiply the outputs directly.
    ReferenceReverb(double room, double damp, double wet, double dry) : room(room), damp(damp), wet(wet), dry(dry) {
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 8; ++k)
                combs[c][k].assign(kCombLengths[k] + 23 * c, 0.0);
            for (int k = 0; k < 4; ++k)
                allpasses[c][k].assign(kAllpassLengths[k] + 23 * c, 0.0);
        }
    }

    // One stereo frame: each channel runs its eight combs in parallel and sums them, then passes
    // the sum through its four allpasses in series.
    void process(double inL, double inR, double& outL, double& outR) {
        // Both inputs are summed and scaled by 0.015 into one mono feed shared by all sixteen
        // combs; a unit impulse on both channels gives 0.03.
        const double feed = (inL + inR) * 0.015;
        double y[2] = {0.0, 0.0};
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < 8; ++k) {
                auto& buf = combs[c][k];
                int& i = combIndex[c][k];
                // Reading before writing makes each comb return its input exactly one length
                // later.
                const double out = buf[i];
                // A one-pole low-pass in the feedback path: damp 0 passes the output unchanged,
                // and a larger damp keeps more of the previous state.
                store[c][k] = out * (1.0 - damp) + store[c][k] * damp;
                buf[i] = feed + store[c][k] * room;
                i = (i + 1) % static_cast<int>(buf.size());
                y[c] += out;
            }
            for (int k = 0; k < 4; ++k) {
                auto& buf = allpasses[c][k];
                int& i = allpassIndex[c][k];
                const double out = buf[i];
                // Allpass feedback is fixed at 0.5; with an empty buffer each stage outputs -y, so
                // four stages in series restore the sign.
                buf[i] = y[c] + out * 0.5;
                y[c] = out - y[c];
                i = (i + 1) % static_cast<int>(buf.size());
            }
        }
        // wet applies only to the same channel, with no cross term, which matches wet2 = 0 at
        // width 1.
        outL = y[0] * wet + inL * dry;
        outR = y[1] * wet + inR * dry;
    }

private:
    // Per-channel state for every comb and allpass: buffers, damping states and read indices, all
    // starting at zero.
    double room, damp, wet, dry;
    std::vector<double> combs[2][8];
    std::vector<double> allpasses[2][4];
    double store[2][8] = {};
    int combIndex[2][8] = {};
    int allpassIndex[2][4] = {};
};

TEST(SynthverbEffectSetup, LengthsAreTheFixedTunings) {
    auto fx = std::make_unique<SynthverbEffect>();
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(fx->combLength(0, k), kCombLengths[k]);
        EXPECT_EQ(fx->combLength(1, k), kCombLengths[k] + 23);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fx->allpassLength(0, k), kAllpassLengths[k]);
        EXPECT_EQ(fx->allpassLength(1, k), kAllpassLengths[k] + 23);
    }
    // 25450 = 2 × (11024 comb + 1563 allpass) + 23 × 12 for the longer right channel.
    EXPECT_EQ(SynthverbEffect::kStorageFloats, 25450);
}

TEST(SynthverbEffectSetup, ConstructionValues) {
    auto fx = std::make_unique<SynthverbEffect>();
    // The defaults wet 0.6, room 0.84 and damping 0.2 correspond to size 0.5 and filter 0.5
    // through the mapping tested below.
    EXPECT_FLOAT_EQ(fx->wet(), 0.6f);
    EXPECT_FLOAT_EQ(fx->dry(), 1.0f);
    EXPECT_FLOAT_EQ(fx->roomSize(), 0.84f);
    EXPECT_FLOAT_EQ(fx->damping(), 0.2f);
    EXPECT_FLOAT_EQ(fx->wet1(), 0.6f);  // width 1: all wet on its own channel
    EXPECT_EQ(fx->wet2(), 0.0f);
    EXPECT_FLOAT_EQ(fx->inputGain(), 0.015f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 8; ++k) {
            EXPECT_FLOAT_EQ(fx->combFeedback(c, k), 0.84f);
            // damp1 is the weight on the comb's state and damp2 = 1 - damp1 the weight on its
            // output.
            EXPECT_FLOAT_EQ(fx->combDamp1(c, k), 0.2f);
            EXPECT_FLOAT_EQ(fx->combDamp2(c, k), 0.8f);
        }
}

class SynthverbMapping : public ::testing::TestWithParam<double> {};

TEST_P(SynthverbMapping, ParametersMapAndReachEveryComb) {
    const double v = GetParam();
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kDry, v);
    fx->setParameter(SynthverbEffect::kWet, v);
    fx->setParameter(SynthverbEffect::kSize, v);
    fx->setParameter(SynthverbEffect::kFilter, v);
    EXPECT_NEAR(fx->dry(), v, 1e-7);
    EXPECT_NEAR(fx->wet(), v, 1e-7);
    // At width 1, wet1 equals wet and wet2 stays 0 for every value.
    EXPECT_NEAR(fx->wet1(), v, 1e-7);
    EXPECT_EQ(fx->wet2(), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 8; ++k) {
            // Feedback runs from 0.7 at size 0 to 0.98 at size 1; damping runs from 0 to 0.4.
            EXPECT_NEAR(fx->combFeedback(c, k), v * 0.28 + 0.7, 1e-6);
            EXPECT_NEAR(fx->combDamp1(c, k), v * 0.4, 1e-6);
            EXPECT_NEAR(fx->combDamp2(c, k), 1.0 - v * 0.4, 1e-6);
        }
}

INSTANTIATE_TEST_SUITE_P(Values, SynthverbMapping, ::testing::Values(0.0, 0.2, 0.5, 0.6, 0.75, 1.0));

TEST(SynthverbEffectSetup, SizeOneGivesFeedback098AndFilterZeroNoDamping) {
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kSize, 1.0);
    fx->setParameter(SynthverbEffect::kFilter, 0.0);
    // Checked on the last right comb to show that the value reaches every comb.
    EXPECT_FLOAT_EQ(fx->combFeedback(1, 7), 0.98f);
    EXPECT_EQ(fx->combDamp1(0, 0), 0.0f);
    EXPECT_EQ(fx->combDamp2(0, 0), 1.0f);
}

TEST(SynthverbEffectProcess, ImpulseReachesEachChannelAtItsShortestComb) {
    // Input 1 on both channels feeds 0.03 into every comb; each comb returns it after
    // its length, and the allpass chain passes a fresh input through with gain +1
    // (four stages of -1), so the first output sample is 0.03 x wet1.
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kDry, 0.0);
    fx->setParameter(SynthverbEffect::kWet, 1.0);
    std::vector<float> l(2000, 0.0f), r(2000, 0.0f);
    l[0] = r[0] = 1.0f;
    test::processSignal(*fx, l, r);
    // The left channel stays silent until its shortest comb, 1116, and the right until 1116 + 23 =
    // 1139.
    for (int n = 0; n < 1116; ++n)
        ASSERT_EQ(l[n], 0.0f) << n;
    for (int n = 0; n < 1139; ++n)
        ASSERT_EQ(r[n], 0.0f) << n;
    EXPECT_NEAR(l[1116], 0.03f * fx->wet1(), 1e-7);
    EXPECT_NEAR(r[1139], 0.03f * fx->wet1(), 1e-7);
}

struct ModelCase {
    double size, damping, wet, dry;
};

class SynthverbModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SynthverbModel, MatchesTheReferenceModel) {
    const ModelCase mc = GetParam();
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kSize, mc.size);
    fx->setParameter(SynthverbEffect::kFilter, mc.damping);
    fx->setParameter(SynthverbEffect::kWet, mc.wet);
    fx->setParameter(SynthverbEffect::kDry, mc.dry);
    // The reference takes the mapped values, so an error in the mapping shows up as a mismatch.
    ReferenceReverb ref(mc.size * 0.28 + 0.7, mc.damping * 0.4, mc.wet, mc.dry);

    UniformNoise noise(5);
    const int count = 20000;
    std::vector<float> l(count), r(count);
    for (int k = 0; k < count; ++k) {
        // 3000 samples of noise and then silence, so the comparison covers both the driven part
        // and the decaying tail.
        l[k] = k < 3000 ? noise.next() : 0.0f;
        r[k] = k < 3000 ? noise.next() : 0.0f;
    }
    const std::vector<float> inL = l, inR = r;
    test::processSignal(*fx, l, r);
    double worst = 0.0;
    for (int k = 0; k < count; ++k) {
        double eL, eR;
        ref.process(inL[k], inR[k], eL, eR);
        worst = std::max(worst, std::max(std::fabs(eL - l[k]), std::fabs(eR - r[k])));
    }
    // 2e-5 lets the single-precision effect drift this far from the double model over 20000
    // samples.
    EXPECT_LT(worst, 2e-5);
}

// The cases cover mid settings, full size without damping, the smallest room with full damping,
// and full wet with full dry.
INSTANTIATE_TEST_SUITE_P(Settings, SynthverbModel,
                         ::testing::Values(ModelCase{0.5, 0.5, 0.6, 1.0}, ModelCase{1.0, 0.0, 1.0, 0.0},
                                           ModelCase{0.0, 1.0, 0.3, 0.5}, ModelCase{0.8, 0.25, 1.0, 1.0}));

TEST(SynthverbEffectProcess, WetZeroDryOneIsExactlyTheInputAndInPlaceWorks) {
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kWet, 0.0);
    fx->setParameter(SynthverbEffect::kDry, 1.0);
    UniformNoise noise(9);
    std::vector<float> l(5000), r(5000);
    fillStereo(noise, l, r);
    const std::vector<float> inL = l, inR = r;
    test::processSignal(*fx, l, r);
    // Bitwise equal: with wet 0 and dry 1 the output must be the input, written back into the same
    // buffers.
    EXPECT_EQ(l, inL);
    EXPECT_EQ(r, inR);
}

TEST(SynthverbEffectProcess, ClearSilencesTheTail) {
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kSize, 1.0);
    fx->setParameter(SynthverbEffect::kDry, 0.0);
    // Constant inputs at full size fill every line before the clear.
    std::vector<float> l(4000, 0.5f), r(4000, -0.2f);
    test::processSignal(*fx, l, r);
    fx->clear();
    // 1116 samples, the length of the shortest comb, so only what survives in the lines could
    // appear.
    std::vector<float> a(1116, 0.0f), b(1116, 0.0f);
    test::processSignal(*fx, a, b);
    // Nothing is left in the lines, so nothing comes out before the first comb turns
    // round (the combs' damping states, which are kept, only leak a decaying trace).
    for (int k = 0; k < 1116; ++k) {
        ASSERT_EQ(a[k], 0.0f) << k;
        ASSERT_EQ(b[k], 0.0f) << k;
    }
}

TEST(SynthverbEffectProcess, FreezeHoldsTheTailAndSurvivesClear) {
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kDry, 0.0);
    std::vector<float> l(3000, 0.0f), r(3000, 0.0f);
    l[0] = r[0] = 1.0f;
    test::processSignal(*fx, l, r);
    // Freeze sets the input gain to 0 and the comb feedback to 1.
    fx->setFreezeMode(1.0f);
    EXPECT_EQ(fx->inputGain(), 0.0f);
    EXPECT_EQ(fx->combFeedback(0, 0), 1.0f);
    fx->clear();  // frozen: kept
    // Energy is measured over the second half of 20000 samples, after the first 10000 have been
    // processed.
    auto energy = [&](float input) {
        std::vector<float> a(20000, input), b(20000, input);
        test::processSignal(*fx, a, b);
        double e = 0.0;
        for (int k = 10000; k < 20000; ++k)
            e += a[k] * a[k] + b[k] * b[k];
        return e;
    };
    const double first = energy(0.0f);
    const double later = energy(0.9f);  // input is ignored while frozen
    EXPECT_GT(first, 1e-6);
    // Within 5 %: the frozen tail neither grows nor decays noticeably.
    EXPECT_NEAR(later / first, 1.0, 0.05);
    // After leaving freeze, clear empties the lines again, so with dry 0 the 1000 samples, fewer
    // than the shortest comb, come out as zeros.
    fx->setFreezeMode(0.0f);
    fx->clear();
    std::vector<float> a(1000, 0.0f), b(1000, 0.0f);
    test::processSignal(*fx, a, b);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(a[k], 0.0f);
}

TEST(SynthverbEffectRobustness, SixtySecondsAtMaximumSizeStayBoundedThenFallSilent) {
    auto fx = std::make_unique<SynthverbEffect>();
    fx->setParameter(SynthverbEffect::kSize, 1.0);
    // Filter 0 removes the damping, so the combs run undamped at feedback 0.98.
    fx->setParameter(SynthverbEffect::kFilter, 0.0);
    fx->setParameter(SynthverbEffect::kWet, 1.0);
    fx->setParameter(SynthverbEffect::kDry, 1.0);
    UniformNoise noise(13);
    const int block = 256;
    std::vector<float> l(block), r(block);
    float peak = 0.0f;
    for (int b = 0; b < 60 * 44100 / block; ++b) {
        fillStereo(noise, l, r);
        test::processSignal(*fx, l, r);
        for (int k = 0; k < block; ++k) {
            ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k]));
            peak = std::max(peak, std::max(std::fabs(l[k]), std::fabs(r[k])));
        }
    }
    EXPECT_LT(peak, 20.0f);
    // The smallest room decays to exact zeros: the flush ends the tail.
    fx->setParameter(SynthverbEffect::kSize, 0.0);
    // 20 s of silence: every block is checked for subnormals, and the final block must be exactly
    // zero.
    for (int b = 0; b < 20 * 44100 / block; ++b) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        test::processSignal(*fx, l, r);
        ASSERT_TRUE(test::noSubnormals(l, r));
    }
    for (int k = 0; k < block; ++k) {
        EXPECT_EQ(l[k], 0.0f);
        EXPECT_EQ(r[k], 0.0f);
    }
}

TEST(SynthverbEffectRobustness, EveryCornerStaysFiniteWithoutDenormals) {
    // The tunings do not depend on the sample rate, so the corners of the four
    // parameters cover every rate.
    UniformNoise noise(17);
    auto fx = std::make_unique<SynthverbEffect>();
    const int block = 512;
    std::vector<float> l(block), r(block);
    for (int combo = 0; combo < 16; ++combo) {
        // Bits 0..3 of combo set dry, wet, size and filter to 0 or 1.
        fx->setParameter(SynthverbEffect::kDry, combo & 1);
        fx->setParameter(SynthverbEffect::kWet, (combo >> 1) & 1);
        fx->setParameter(SynthverbEffect::kSize, (combo >> 2) & 1);
        fx->setParameter(SynthverbEffect::kFilter, (combo >> 3) & 1);
        fx->clear();
        // 400 blocks of 512 samples, about 4.6 s at 44.1 kHz.
        for (int b = 0; b < 400; ++b) {
            for (int k = 0; k < block; ++k) {
                // Blocks 10..19 feed 1e-39 into the left channel only; that value is below
                // FLT_MIN, so subnormal values pass through the lines.
                l[k] = b < 10 ? noise.next() : (b < 20 ? 1e-39f : 0.0f);  // denormal input too
                r[k] = b < 10 ? noise.next() : 0.0f;
            }
            test::processSignal(*fx, l, r);
            ASSERT_TRUE(test::allFinite(l, r)) << combo;
            ASSERT_TRUE(test::noSubnormals(l, r)) << combo << " " << b;
        }
    }
}

}  // namespace
}  // namespace skinthunder
