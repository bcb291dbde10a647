/*
 * Checks the fuzz transistor lookup table and the DISTOFUZZ effect built on it. The table tests
 * cover its header, the measured points it passes through, its strictly falling and smooth shape,
 * linear interpolation, and clamping of out-of-range, huge and NaN inputs. `ReferenceFuzz` works
 * through the circuit equations one sample at a time in doubles, and the effect must match it to
 * 1e-5 over a run of blocks. Because the reference keeps its potentiometer, filter and stage state
 * between `run` calls, it must see the same consecutive blocks, in the same order, as the effect.
 * The remaining tests cover parameter conversion, potentiometer glide, left-only input, `init`,
 * non-finite input and silence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/effects/DistofuzzEffect.h"
#include "tests/engine/effects/EffectRunner.h"
#include "engine/effects/FuzzTransistorTable.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

constexpr double kPi = 3.141592653589793;

using test::uniformNoise;

// ---------------------------------------------------------------------------------------
// Transistor table

TEST(FuzzTransistorTable, HeaderDescribesTheTable) {
    const FuzzTransistorTable& table = FuzzTransistorTable::instance();
    EXPECT_EQ(table.lowest, -5.0f);
    EXPECT_EQ(table.highest, 5.0f);
    EXPECT_EQ(table.scale, 200.0f);
    // 2001 entries at scale 200 span -5..5 in steps of 0.005: (5 - (-5)) * 200 + 1 = 2001.
    EXPECT_EQ(table.count, 2001);
    EXPECT_EQ(table.values.size(), 2001u);
    // `instance()` must hand back one shared table, not build a new one per call.
    EXPECT_EQ(&table, &FuzzTransistorTable::instance());
    static_assert(
        sizeof(table.lowest) == 4 && sizeof(table.highest) == 4 && sizeof(table.scale) == 4 && sizeof(table.count) == 4,
        "the header is four 32-bit words");
}

TEST(FuzzTransistorTable, PassesThroughEveryMeasuredPoint) {
    const FuzzTransistorTable& table = FuzzTransistorTable::instance();
    // One measured value for each 0.5 step of z from -5 to 5.
    const double measured[21] = {142.1541, 133.9790, 125.3978, 116.3771, 106.8726, 96.8241, 86.1474,
                                 74.7210,  62.3823,  49.7876,  42.0922,  38.6023,  36.5527, 35.1263,
                                 34.0384,  33.1611,  32.4271,  31.7966,  31.2443,  30.7532, 30.3112};
    for (int k = 0; k < 21; ++k) {
        // A step of 0.5 is 100 entries at scale 200, so measured point k sits exactly at entry
        // 100k; for example z = 0 is entry 1000. The stored float must equal the measured value
        // exactly.
        EXPECT_EQ(table.values[100 * k], static_cast<float>(measured[k])) << "z = " << -5.0 + 0.5 * k;
        EXPECT_NEAR(table.lookup(-5.0 + 0.5 * k), measured[k], 1e-4) << "z = " << -5.0 + 0.5 * k;
    }
}

TEST(FuzzTransistorTable, FallsStrictlyAndSmoothly) {
    const FuzzTransistorTable& table = FuzzTransistorTable::instance();
    // A strictly falling table means neighbouring entries can never be equal.
    for (int i = 0; i + 1 < 2001; ++i)
        ASSERT_LT(table.values[i + 1], table.values[i]) << "entry " << i;
    // No kinks at the measured points: straight lines between them would change the step
    // by up to 0.05 at z = -0.5; the smooth curve changes it by far less everywhere.
    for (int i = 1; i + 1 < 2001; ++i) {
        // The second difference of neighbouring entries is computed in double so that float
        // rounding does not hide a kink.
        const double second = static_cast<double>(table.values[i + 1]) - 2.0 * table.values[i] + table.values[i - 1];
        ASSERT_LT(std::fabs(second), 0.002) << "entry " << i;
    }
}

TEST(FuzzTransistorTable, LookupInterpolatesBetweenEntries) {
    const FuzzTransistorTable& table = FuzzTransistorTable::instance();
    // Halfway between entries 1234 and 1235.
    const double z = -5.0 + 1234.5 / 200.0;
    EXPECT_NEAR(table.lookup(z), 0.5 * (static_cast<double>(table.values[1234]) + table.values[1235]), 1e-9);
}

// Out-of-range and non-finite inputs must clamp without ever forming an index outside the
// table: huge values overflow an int conversion, NaN compares false against every bound.
TEST(FuzzTransistorTable, NonFiniteAndHugeInputsClamp) {
    const FuzzTransistorTable& table = FuzzTransistorTable::instance();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double z;
        double expected;
    };
    // Both ends clamp to the first or last entry, whether the input is just outside the range,
    // ±1e300, ±infinity or ±DBL_MAX.
    const Case cases[] = {
        {-5.0, 142.1541},
        {-5.0000001, 142.1541},
        {-1e300, 142.1541},
        {-inf, 142.1541},
        {5.0, 30.3112},
        {5.0000001, 30.3112},
        {1e300, 30.3112},
        {inf, 30.3112},
        {std::numeric_limits<double>::max(), 30.3112},
        {-std::numeric_limits<double>::max(), 142.1541},
        {4.99999, table.values[1999] + 0.998 * (static_cast<double>(table.values[2000]) - table.values[1999])},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(table.lookup(c.z), c.expected, 1e-4) << "z = " << c.z;

    // NaN reads as the stage's rest input, where the stage output is close to zero.
    const double nan = table.lookup(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(nan));
    // NaN must give exactly the value at the rest input, not just something close to it.
    EXPECT_EQ(nan, table.lookup(FuzzTransistorTable::kRestInput));
    EXPECT_NEAR(nan, FuzzTransistorTable::kRestOutput, 0.01);
}

// ---------------------------------------------------------------------------------------
// The fuzz model, written here straight from its equations, sample by sample.

class ReferenceFuzz {
public:
    // For each sample, the potentiometers are smoothed first. Their values then set the
    // coefficients of a fifth-order input filter, and the filter output passes through three
    // identical transistor stages in series.
    void run(float* buffer, int count, float drive, float gain) {
        const double P = 44100.0;
        // These are bilinear-transform prewarped tangents for 86 Hz and 31 Hz at 44.1 kHz, turned
        // into one-pole feedback and feed-forward terms.
        const double A = std::tan(kPi * 86.0 / 44100.0);
        const double B = 1.0 / A + 1.0;
        const double kf = 0.027 / B, af = -(1.0 - 1.0 / A) / B;
        const double C = 1.0 / std::tan(kPi * 31.0 / 44100.0);
        const double kh = 0.025 / (C + 1.0), ah = -(1.0 - C) / (C + 1.0);
        const double G1 = 44100.0 * 44100.0 * 0.9302847925323914;
        const FuzzTransistorTable& T = FuzzTransistorTable::instance();
        static const double al[6] = {-6.250673553311089e-05,  6.227999973871504e-05,  0.00012138357938059679,
                                     -0.00012093757772708877, -5.887910288327219e-05, 5.865983702416001e-05};
        static const double be[6] = {5.859678684923507e-05,  -5.8311165531848e-05,   -0.00011370056159487569,
                                     0.00011313678537064472, 5.5106033781426906e-05, -5.4827878874583016e-05};
        static const double ga[6] = {3.913371463140153e-06, -3.96540299899099e-06, -7.689652585264858e-06,
                                     7.794140641466314e-06, 3.776281122124685e-06, -3.828737642475307e-06};
        static const double ep[6] = {2.44402781742033e-09, 1.22201390871017e-08, 2.44402781742033e-08,
                                     2.44402781742033e-08, 1.22201390871017e-08, 2.44402781742033e-09};
        static const double la[6] = {7.487049654421276e-15,  -1.1694114803485515e-14, -6.5599690107140644e-15,
                                     1.4974099308842536e-14, -9.270806437071966e-16,  -3.2799845053570437e-15};
        static const double nu[6] = {4.982431811236389e-13, -4.940361159745746e-13, -1.0049004925454043e-12,
                                     9.964863622472758e-13, 5.066573114217674e-13,  -5.024502462727031e-13};
        static const double rh[6] = {-2.2303869580222512e-08, 2.2301546335914067e-08,  4.460773916044485e-08,
                                     -4.460309267182796e-08,  -2.2303869580222512e-08, 2.2301546335914067e-08};
        for (int i = 0; i < count; ++i) {
            // Each potentiometer moves 0.007 of the way to its target per sample. Starting from 0,
            // after n samples it has covered 1 - 0.993^n of the way.
            d = 0.993 * d + 0.007 * (1.0 - drive);
            t = 0.993 * t + 0.007 * (1.0 - gain);
            double a[6], b[6];
            for (int k = 0; k < 6; ++k) {
                // Each denominator coefficient is a quadratic in the drive potentiometer, scaled
                // by the rate. Both coefficient sets are recomputed every sample because the
                // potentiometers keep moving.
                a[k] = ((al[k] * d + be[k]) * d + ga[k]) * P + ep[k];
                // mu = -lambda, xi = -nu, sigma = -rho in the circuit's tables.
                b[k] = (((la[k] * t - la[k]) * d + nu[k] * t - nu[k]) * d * P) + rh[k] * t - rh[k];
            }
            double wn = buffer[i];
            // w holds the last five intermediate values, newest first. The new value is formed
            // from the input minus the feedback, normalised by a[0].
            for (int k = 1; k < 6; ++k)
                wn -= a[k] * w[k - 1] / a[0];
            double v = b[0] * wn;
            for (int k = 1; k < 6; ++k)
                v += b[k] * w[k - 1];
            v /= a[0];
            // The shift runs from the top down, so no slot is overwritten before it has been
            // copied. It happens after v has been formed from the old values.
            for (int k = 4; k > 0; --k)
                w[k] = w[k - 1];
            w[0] = wn;

            double e = v;
            // Each stage's high-passed output hn becomes the input e of the next stage.
            for (int s = 0; s < 3; ++s) {
                Stage& st = stage[s];
                const double g = s == 0 ? G1 : 0.9302847925323914;
                const double sn = (e + st.e1) * g - 0.8605695850647829 * st.s1;
                const double rn = sn - (1.8405051250752198 * st.r1 + 0.8612942439318627 * st.r2);
                const double fn = (st.o1 + st.o2) * kf + af * st.f1;
                const double on =
                    T.lookup((rn + 2 * st.r1 + st.r2) * 0.9254498422517706 + fn - 3.571981) - 117.70440740740739;
                const double hn = (C * on - C * st.o1) * kh + ah * st.h1;
                // Each new value replaces the one-sample history, and the previous r1 and o1 move
                // into r2 and o2.
                st = Stage{e, sn, rn, st.r1, on, st.o1, fn, hn};
                e = hn;
            }
            buffer[i] = static_cast<float>(e);
        }
    }

private:
    // One-sample-delayed values of one stage; r and o also keep a second delay.
    struct Stage {
        double e1, s1, r1, r2, o1, o2, f1, h1;
    };
    // Both potentiometers start at 0, so in the first samples of any run they rise from zero.
    double d = 0.0, t = 0.0;
    double w[5] = {};
    Stage stage[3] = {};
};

struct FuzzSetting {
    double drive;
    double gain;
};

// One slot block: the raw fuzzdrive and fuzzgain values, then the block in place.
void runSlot(DistofuzzEffect& fuzz, float* left, float* right, int count, double fuzzdrive, double fuzzgain) {
    fuzz.setParameter(DistofuzzEffect::kDrive, fuzzdrive);
    fuzz.setParameter(DistofuzzEffect::kGain, fuzzgain);
    test::processBlock(fuzz, left, right, count);
}

// One channel in place (the right output is the left one).
void runMono(DistofuzzEffect& fuzz, float* samples, int count) {
    test::processBlock(fuzz, samples, samples, count);
}

class FuzzAgainstModel : public ::testing::TestWithParam<FuzzSetting> {};

TEST_P(FuzzAgainstModel, MatchesTheCircuitEquations) {
    const FuzzSetting p = GetParam();
    DistofuzzEffect fuzz;
    ReferenceFuzz reference;
    // Noise plus a 110 Hz sine at amplitude 0.5 drives the stages well into their nonlinear range.
    std::vector<float> input = uniformNoise(8192, 0.9f, 5);
    for (int n = 0; n < 8192; ++n)
        input[n] += static_cast<float>(0.5 * std::sin(2.0 * kPi * 110.0 * n / 44100.0));
    std::vector<float> expected = input;
    std::vector<float> left = input;
    std::vector<float> right(input.size(), 0.0f);
    // Parameters are sent again for every 256-sample block, just as the slot does.
    for (int start = 0; start < 8192; start += 256) {
        runSlot(fuzz, &left[start], &right[start], 256, p.drive, p.gain);
        // The reference takes gain already mapped to 0.1 + 0.9 g and rounded to float, as the
        // effect's slot does, so both sides use the same targets.
        reference.run(&expected[start], 256, static_cast<float>(p.drive), static_cast<float>(p.gain * 0.9 + 0.1));
    }
    for (int n = 0; n < 8192; ++n)
        ASSERT_NEAR(left[n], expected[n], 1e-5) << "sample " << n;
    // The right output must be an exact copy of the left.
    EXPECT_EQ(left, right);
}

INSTANTIATE_TEST_SUITE_P(Settings, FuzzAgainstModel,
                         ::testing::Values(FuzzSetting{0.5, 0.8}, FuzzSetting{0.0, 0.0}, FuzzSetting{1.0, 1.0},
                                           FuzzSetting{0.2, 0.9}));

// The slot writes drive := fuzzdrive and gain := 0.1 + 0.9 fuzzgain in single precision,
// and the two potentiometers glide towards 1 - drive and 1 - gain by 0.007 a sample.
TEST(FuzzEffect, SlotConvertsParametersAndPotentiometersGlide) {
    struct Case {
        double fuzzdrive, fuzzgain;
        float drive, gain;
    };
    // The gain maps as 0.1 + 0.9 g, for example 0.8 → 0.82 and 0.5 → 0.55.
    const Case cases[] = {
        {0.0, 0.0, 0.0f, 0.1f}, {1.0, 1.0, 1.0f, 1.0f}, {0.5, 0.8f, 0.5f, 0.82f}, {0.25, 0.5, 0.25f, 0.55f}};
    for (const Case& c : cases) {
        DistofuzzEffect fuzz;
        // These are the defaults before any parameter has been set.
        EXPECT_EQ(fuzz.getDrive(), 0.5f);
        EXPECT_EQ(fuzz.getGain(), 0.9f);
        std::vector<float> left(300, 0.0f), right(300, 0.0f);
        runSlot(fuzz, left.data(), right.data(), 300, c.fuzzdrive, c.fuzzgain);
        EXPECT_EQ(fuzz.getDrive(), c.drive);
        EXPECT_FLOAT_EQ(fuzz.getGain(), c.gain);
        EXPECT_EQ(fuzz.getGain(), static_cast<float>(c.fuzzgain * 0.9 + 0.1));
        // 1 - 0.993^300 ≈ 0.878 is the fraction of the way covered after one 300-sample block.
        const double reached = 1.0 - std::pow(0.993, 300);
        EXPECT_NEAR(fuzz.drivePot(), (1.0 - c.drive) * reached, 1e-12);
        EXPECT_NEAR(fuzz.gainPot(), (1.0 - static_cast<double>(fuzz.getGain())) * reached, 1e-12);
    }
}

TEST(FuzzEffect, OutputDependsOnlyOnTheLeftInput) {
    DistofuzzEffect a, b;
    // The two effects get different right inputs but the same left input.
    std::vector<float> leftA = uniformNoise(512, 0.8f, 1), rightA = uniformNoise(512, 0.8f, 2);
    std::vector<float> leftB = leftA, rightB(512, 0.0f);
    runSlot(a, leftA.data(), rightA.data(), 512, 0.7, 0.6);
    runSlot(b, leftB.data(), rightB.data(), 512, 0.7, 0.6);
    EXPECT_EQ(leftA, leftB);
    // Whatever comes in on the right, the right output must equal the left output.
    EXPECT_EQ(rightA, leftA);
    EXPECT_EQ(rightB, leftB);
}

TEST(FuzzEffect, InitClearsEverything) {
    DistofuzzEffect fuzz, fresh;
    std::vector<float> signal = uniformNoise(1024, 1.0f, 4);
    runMono(fuzz, signal.data(), 1024);
    // After `init`, the used effect must behave sample for sample like a fresh one, so every piece
    // of filter and stage state must be cleared, not only the potentiometers.
    fuzz.init();
    EXPECT_EQ(fuzz.drivePot(), 0.0);
    EXPECT_EQ(fuzz.gainPot(), 0.0);
    std::vector<float> a = uniformNoise(512, 1.0f, 9), b = a;
    runMono(fuzz, a.data(), 512);
    runMono(fresh, b.data(), 512);
    EXPECT_EQ(a, b);
}

// A corrupted sample must not turn into an out-of-range table read: NaN and infinities
// pass through the table lookup as defined values and the output stays finite.
TEST(FuzzEffect, NonFiniteInputGivesFiniteOutput) {
    const float inf = std::numeric_limits<float>::infinity();
    // 3e38 is finite but close to the float maximum, so it tests overflow inside the filter.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f, -3e38f}) {
        DistofuzzEffect fuzz;
        std::vector<float> left = uniformNoise(2048, 0.5f, 6), right(2048);
        left[100] = bad;
        left[700] = bad;
        runSlot(fuzz, left.data(), right.data(), 2048, 1.0, 1.0);
        for (int n = 0; n < 2048; ++n) {
            ASSERT_TRUE(std::isfinite(left[n])) << "input " << bad << " sample " << n;
            // The bound of 4 is a loose amplitude ceiling; without it a finite but runaway output
            // would still pass.
            ASSERT_LT(std::fabs(left[n]), 4.0f) << "input " << bad << " sample " << n;
        }
    }
}

// The stage bias gives a tiny start-up step; after that silence decays to a residue far
// below audibility (well under -160 dB) with no state left in the sub-normal range.
TEST(FuzzEffect, SilenceStaysSilent) {
    for (FuzzSetting p : {FuzzSetting{0.5, 0.8}, FuzzSetting{1.0, 1.0}, FuzzSetting{0.0, 0.0}}) {
        DistofuzzEffect fuzz;
        std::vector<float> left(256), right(256);
        float loudest = 0.0f, loudestLate = 0.0f;
        // 600 blocks is about 3.5 s at 44.1 kHz. Blocks after 200 (about 1.16 s) count as late,
        // once the start-up step has died away.
        for (int block = 0; block < 600; ++block) {
            std::fill(left.begin(), left.end(), 0.0f);
            runSlot(fuzz, left.data(), right.data(), 256, p.drive, p.gain);
            for (float v : left) {
                loudest = std::max(loudest, std::fabs(v));
                if (block > 200)
                    loudestLate = std::max(loudestLate, std::fabs(v));
            }
        }
        EXPECT_LT(loudest, 1e-5f) << p.drive << " " << p.gain;
        EXPECT_LT(loudestLate, 1e-9f) << p.drive << " " << p.gain;
        // The state must end either normal or exactly zero, never sub-normal.
        EXPECT_FALSE(fuzz.hasSubnormalState());
    }
}

}  // namespace
}  // namespace skinthunder
