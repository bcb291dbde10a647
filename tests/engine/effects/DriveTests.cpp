#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "tests/engine/effects/EffectRunner.h"
#include "tests/support/Signals.h"

namespace skinthunder {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSmoother = 0.9650079256358999;  // exp(-2 pi / 176.4)

using test::isSubnormal;
using test::measureTone;
using test::uniformNoise;

// One slot block of OVERDRIVE: the raw overdrivegain and overdriveDW values, then the block.
void runOverdrive(OverdriveEffect& drive, float* left, float* right, int count, double gain, double dryWet) {
    drive.setParameter(OverdriveEffect::kGain, gain);
    drive.setParameter(OverdriveEffect::kDryWet, dryWet);
    test::processBlock(drive, left, right, count);
}

// One slot block of RAGECLIP: the raw clipdrive and cliptune values, then the block.
void runClipper(RageclipEffect& clip, float* left, float* right, int count, double drive, double tune) {
    clip.setParameter(RageclipEffect::kDrive, drive);
    clip.setParameter(RageclipEffect::kTune, tune);
    test::processBlock(clip, left, right, count);
}

// ---------------------------------------------------------------------------------------
// OVERDRIVE

TEST(OverdriveEffect, ZeroDryWetIsAnExactIdentity) {
    for (double gain : {0.0, 0.5, 1.0}) {
        OverdriveEffect drive;
        std::vector<float> input = uniformNoise(256, 1.5f, 21);
        for (int block = 0; block < 20; ++block) {
            std::vector<float> left = input, right(256, 9.0f);
            runOverdrive(drive, left.data(), right.data(), 256, gain, 0.0);
            ASSERT_EQ(left, input) << "gain " << gain << " block " << block;
            ASSERT_EQ(right, input) << "gain " << gain << " block " << block;
        }
    }
}

// The smoothers step once per block: after n blocks a jump has covered 1 - 0.965^n of its
// way, whatever the block length.
TEST(OverdriveEffect, SmoothersCountBlocksNotSamples) {
    for (int count : {1, 64, 256}) {
        OverdriveEffect drive;
        std::vector<float> left(count, 0.1f), right(count);
        for (int block = 1; block <= 30; ++block) {
            runOverdrive(drive, left.data(), right.data(), count, 0.8, 0.6);
            const double reached = 1.0 - std::pow(kSmoother, block);
            ASSERT_NEAR(drive.smoothedGain(), 0.8 * reached, 2e-6) << "count " << count;
            ASSERT_NEAR(drive.smoothedDryWet(), 0.6 * reached, 2e-6) << "count " << count;
        }
    }
}

struct OverdriveCase {
    double gain;
    double dryWet;
};

class OverdriveSettled : public ::testing::TestWithParam<OverdriveCase> {};

// Once the smoothers and the level compensation have settled, each sample follows the
// closed form with drive D = 19 g + 1, mix u = w and level 10^(-D/40).
TEST_P(OverdriveSettled, FollowsTheShaperFormula) {
    const OverdriveCase c = GetParam();
    OverdriveEffect drive;
    std::vector<float> left(256), right(256);
    for (int block = 0; block < 1200; ++block) {
        std::fill(left.begin(), left.end(), 0.25f);
        runOverdrive(drive, left.data(), right.data(), 256, c.gain, c.dryWet);
    }
    const float inputs[] = {0.0f, 1e-4f, 0.01f, -0.1f, 0.3f, -0.5f, 0.9f, 1.0f, -1.0f, 2.5f};
    const int n = sizeof(inputs) / sizeof(inputs[0]);
    std::copy(inputs, inputs + n, left.begin());
    runOverdrive(drive, left.data(), right.data(), n, c.gain, c.dryWet);

    const double D = 19.0 * c.gain + 1.0;
    const double u = c.dryWet;
    const double level = std::pow(10.0, -D / 40.0);
    for (int i = 0; i < n; ++i) {
        const double x = inputs[i];
        const double ax = std::fabs(x * u);
        const double expected = ((ax + D) * level / (x * x * u * u + ax * (D - 1.0) + 1.0) * u + (1.0 - u)) * x;
        EXPECT_NEAR(left[i], expected, 2e-5 * std::max(1.0, std::fabs(expected))) << "x = " << x;
        EXPECT_EQ(right[i], left[i]);
    }
    EXPECT_NEAR(drive.level(), level, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Settings, OverdriveSettled,
                         ::testing::Values(OverdriveCase{0.0, 1.0}, OverdriveCase{1.0, 1.0}, OverdriveCase{0.5, 0.5},
                                           OverdriveCase{0.25, 0.8}, OverdriveCase{0.9, 0.1}));

// With drive 0 and full wet the small-signal gain is the level compensation alone.
TEST(OverdriveEffect, GentlestSettingAttenuatesByAQuarterDecibel) {
    OverdriveEffect drive;
    std::vector<float> left(256), right(256);
    for (int block = 0; block < 1200; ++block) {
        std::fill(left.begin(), left.end(), 1e-5f);
        runOverdrive(drive, left.data(), right.data(), 256, 0.0, 1.0);
    }
    EXPECT_NEAR(left[255] / 1e-5, std::pow(10.0, -1.0 / 40.0), 1e-4);
}

// ---------------------------------------------------------------------------------------
// RAGECLIP

TEST(ClipperEffectSetup, ConstructionAndPrepare) {
    RageclipEffect clip;
    EXPECT_EQ(clip.rate(), 44100.0);
    EXPECT_EQ(clip.drive(), 0.5f);
    EXPECT_EQ(clip.tune(), 0.075f);
    EXPECT_EQ(clip.filterCoefficient(), 0.0035756751894950867);
    EXPECT_EQ(clip.smootherCoefficient(), static_cast<float>(std::exp(-0.035618964582681656)));

    struct Case {
        double rate;
        double expectedRate;
    };
    for (Case c : {Case{44100.0, 44100.0}, Case{48000.0, 48000.0}, Case{96000.0, 96000.0}, Case{0.0, 44100.0},
                   Case{-1.0, 44100.0}}) {
        clip.prepare(c.rate, 256);
        EXPECT_EQ(clip.rate(), c.expectedRate);
        EXPECT_EQ(clip.smootherCoefficient(), static_cast<float>(std::exp(-6.2831855 / (c.expectedRate * 0.04))));
        EXPECT_EQ(clip.smoothedDrive(), 0.0f);
    }
}

TEST(ClipperEffectSetup, TuneSetsTheFilterStep) {
    struct Case {
        double rate;
        double tune;
        double step;
    };
    const Case cases[] = {
        {44100.0, 0.0, 0.25 * 0.001700675},
        {44100.0, 1.0, 0.25 * 0.026700675},
        {48000.0, 0.5, 44100.0 / 192000.0 * (0.5 * 0.025 + 0.001700675)},
        {96000.0, 1.0, 44100.0 / 384000.0 * 0.026700675},
    };
    for (const Case& c : cases) {
        RageclipEffect clip;
        clip.prepare(c.rate, 256);
        float left[1] = {0.0f}, right[1];
        runClipper(clip, left, right, 1, 0.3, c.tune);
        EXPECT_EQ(clip.tune(), static_cast<float>(c.tune));
        EXPECT_EQ(clip.drive(), 0.3f);
        EXPECT_EQ(clip.filterCoefficient(), c.tune * 0.025 + 0.001700675);
        EXPECT_NEAR(clip.stepCoefficient(), c.step, 1e-15) << c.rate << " " << c.tune;
    }
    RageclipEffect clip;
    clip.prepare(44100.0, 256);
    clip.setParameter(RageclipEffect::kTune, 0.0);
    EXPECT_EQ(clip.stepCoefficient(), 0.25 * 0.001700675);
}

// Small signals pass the clipper curve with slope 2.39304 / 2.39707, so after the three
// one-pole high-passes the output amplitude is 0.25 x slope x pre-gain x |HP|^3 x input.
struct ClipperToneCase {
    double drive;  // clipdrive
    double tune;   // cliptune
    double frequency;
    double amplitude;
    double preGain;  // expected pre-gain: 4 at drive 0, 100 at drive 1
};

class ClipperSmallSignal : public ::testing::TestWithParam<ClipperToneCase> {};

TEST_P(ClipperSmallSignal, GainAndHighPassMatch) {
    const ClipperToneCase c = GetParam();
    const double rate = 44100.0;
    RageclipEffect clip;
    clip.prepare(rate, 256);
    const double omega = 2.0 * kPi * c.frequency / rate;
    const int length = 3 * 44100;
    std::vector<float> left(length), right(length);
    for (int n = 0; n < length; ++n)
        left[n] = static_cast<float>(c.amplitude * std::sin(omega * n));
    for (int start = 0; start < length; start += 256)
        runClipper(clip, &left[start], &right[start], std::min(256, length - start), c.drive, c.tune);

    const double step = 44100.0 / (4.0 * rate) * (c.tune * 0.025 + 0.001700675);
    const std::complex<double> zInv = std::polar(1.0, -omega);
    const std::complex<double> hp = (1.0 - step) * (1.0 - zInv) / (1.0 - (1.0 - step) * zInv);
    const double slope = 2.39304178773957 / 2.39707251423435;
    const double expected = 0.25 * slope * c.preGain * std::pow(std::abs(hp), 3) * c.amplitude;

    // Fifty cycles: a whole number of samples for every frequency used here.
    const int window = static_cast<int>(std::lround(50.0 * rate / c.frequency));
    const double measured = measureTone(left, omega, length - window, length).amplitude;
    EXPECT_NEAR(measured / expected, 1.0, 0.003) << "measured " << measured << " expected " << expected;
    EXPECT_EQ(left, right);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ClipperSmallSignal,
    ::testing::Values(ClipperToneCase{0.0, 0.0, 5000.0, 0.002, 4.0}, ClipperToneCase{1.0, 0.0, 5000.0, 0.0001, 100.0},
                      ClipperToneCase{0.5, 0.0, 5000.0, 0.0002, 50.0}, ClipperToneCase{0.0, 0.0, 30.0, 0.002, 4.0},
                      ClipperToneCase{0.0, 1.0, 30.0, 0.002, 4.0}, ClipperToneCase{0.0, 1.0, 100.0, 0.002, 4.0}));

TEST(ClipperEffectOutput, NeverExceedsTwoTenths) {
    for (double driveValue : {0.0, 0.5, 1.0}) {
        RageclipEffect clip;
        clip.prepare(48000.0, 256);
        std::vector<float> left = uniformNoise(48000, 4.0f, 31), right(48000);
        for (int start = 0; start < 48000; start += 256)
            runClipper(clip, &left[start], &right[start], std::min(256, 48000 - start), driveValue, 0.5);
        float peak = 0.0f;
        for (float v : left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.2f);
        EXPECT_GT(peak, 0.19f);
    }
}

// ---------------------------------------------------------------------------------------
// All four drive effects of one strip, as the slot dispatcher drives them.

enum class DriveKind { Overdrive, FourBand, Distofuzz, Rageclip };

const char* kindName(DriveKind k) {
    switch (k) {
        case DriveKind::Overdrive:
            return "OVERDRIVE";
        case DriveKind::FourBand:
            return "4BAND-FUZZ";
        case DriveKind::Distofuzz:
            return "DISTOFUZZ";
        case DriveKind::Rageclip:
            return "RAGECLIP";
    }
    return "";
}

struct DriveStrip {
    OverdriveEffect overdrive;
    FourBandFuzzEffect fourBand;
    DistofuzzEffect fuzz;
    RageclipEffect clipper;

    void prepare(double rate) {
        for (Effect* effect : {static_cast<Effect*>(&overdrive), static_cast<Effect*>(&fourBand),
                               static_cast<Effect*>(&fuzz), static_cast<Effect*>(&clipper)})
            effect->prepare(rate, 256);
    }

    // p and q are the effect's two parameters (the four-band fuzz uses p for its low and
    // high bands and q for the two middle ones).
    void run(DriveKind kind, float* left, float* right, int count, double p, double q) {
        switch (kind) {
            case DriveKind::Overdrive:
                runOverdrive(overdrive, left, right, count, p, q);
                break;
            case DriveKind::FourBand:
                fourBand.setParameter(FourBandFuzzEffect::kLowDrive, p);
                fourBand.setParameter(FourBandFuzzEffect::kLowMidDrive, q);
                fourBand.setParameter(FourBandFuzzEffect::kHighMidDrive, q);
                fourBand.setParameter(FourBandFuzzEffect::kHighDrive, p);
                test::processBlock(fourBand, left, right, count);
                break;
            case DriveKind::Distofuzz:
                fuzz.setParameter(DistofuzzEffect::kDrive, p);
                fuzz.setParameter(DistofuzzEffect::kGain, q);
                test::processBlock(fuzz, left, right, count);
                break;
            case DriveKind::Rageclip:
                runClipper(clipper, left, right, count, p, q);
                break;
        }
    }

    bool hasSubnormalState(DriveKind kind) const {
        switch (kind) {
            case DriveKind::Overdrive:
                return overdrive.hasSubnormalState();
            case DriveKind::FourBand:
                return fourBand.hasSubnormalState();
            case DriveKind::Distofuzz:
                return fuzz.hasSubnormalState();
            case DriveKind::Rageclip:
                return clipper.hasSubnormalState();
        }
        return false;
    }
};

const DriveKind kAllKinds[] = {DriveKind::Overdrive, DriveKind::FourBand, DriveKind::Distofuzz, DriveKind::Rageclip};

// Loud noise, a full-scale square burst and then a long silence, over a grid of settings
// at three rates: nothing may turn into NaN or infinity, and once silent no output sample
// and no internal state may sit in the sub-normal range.
TEST(DriveEffectsSweep, FiniteAndFreeOfLastingSubnormals) {
    const double values[] = {0.0, 0.01, 0.5, 0.99, 1.0};
    const int block = 256;
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const int loud = static_cast<int>(rate * 0.25);
        const int quiet = static_cast<int>(rate * 1.0);
        const std::vector<float> source = uniformNoise(loud, 1.0f, 41);
        for (DriveKind kind : kAllKinds)
            for (double p : values)
                for (double q : values) {
                    DriveStrip strip;
                    strip.prepare(rate);
                    std::vector<float> left(block), right(block);
                    const int total = loud + quiet;
                    bool subnormalLate = false;
                    for (int start = 0; start < total; start += block) {
                        for (int n = 0; n < block; ++n) {
                            const int t = start + n;
                            left[n] = t < loud ? (t % 2000 < 200 ? ((t / 20) % 2 ? 1.0f : -1.0f) : source[t]) : 0.0f;
                        }
                        strip.run(kind, left.data(), right.data(), block, p, q);
                        for (int n = 0; n < block; ++n) {
                            ASSERT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n]))
                                << kindName(kind) << " rate " << rate << " p " << p << " q " << q;
                            if (start > total - quiet / 2 && (isSubnormal(left[n]) || isSubnormal(right[n])))
                                subnormalLate = true;
                        }
                    }
                    EXPECT_FALSE(subnormalLate) << kindName(kind) << " rate " << rate << " p " << p << " q " << q;
                    EXPECT_FALSE(strip.hasSubnormalState(kind))
                        << kindName(kind) << " rate " << rate << " p " << p << " q " << q;
                }
    }
}

TEST(DriveEffectsSweep, SilenceInGivesSilenceOut) {
    for (double rate : {44100.0, 96000.0})
        for (DriveKind kind : kAllKinds) {
            DriveStrip strip;
            strip.prepare(rate);
            std::vector<float> left(256), right(256);
            float peak = 0.0f;
            for (int b = 0; b < 200; ++b) {
                std::fill(left.begin(), left.end(), 0.0f);
                strip.run(kind, left.data(), right.data(), 256, 1.0, 1.0);
                for (float v : left)
                    peak = std::max(peak, std::fabs(v));
            }
            // Only the fuzz's transistor bias leaves a start-up step, far below -100 dB.
            if (kind == DriveKind::Distofuzz)
                EXPECT_LT(peak, 1e-5f);
            else
                EXPECT_EQ(peak, 0.0f) << kindName(kind);
        }
}

// Slow decays (the clipper's high-passes at the lowest tune, the once-per-block overdrive
// smoothers, the fuzz potentiometers) take tens of seconds to reach the sub-normal range
// and would then stay there; a minute of silence after a change of settings must leave
// every state either normal or exactly zero.
TEST(DriveEffectsSoak, MinuteOfSilenceLeavesNoSubnormalState) {
    struct Settings {
        double p, q;
    };
    struct Case {
        Settings before, after;
    };
    const Case cases[] = {{{0.0, 0.0}, {1.0, 1.0}}, {{1.0, 1.0}, {0.0, 0.0}}, {{0.5, 0.5}, {0.0, 0.0}}};
    const int rate = 44100;
    const int block = 256;
    const std::vector<float> loud = uniformNoise(rate, 1.0f, 91);
    for (DriveKind kind : kAllKinds)
        for (const Case& c : cases) {
            DriveStrip strip;
            strip.prepare(rate);
            std::vector<float> left(block), right(block);
            bool subnormalOutput = false;
            for (int start = 0; start + block <= rate * 61; start += block) {
                const bool silent = start >= rate;
                for (int n = 0; n < block; ++n)
                    left[n] = start + n < rate ? loud[start + n] : 0.0f;
                const Settings s = silent ? c.after : c.before;
                strip.run(kind, left.data(), right.data(), block, s.p, s.q);
                if (start >= rate * 60)
                    for (float v : left)
                        subnormalOutput = subnormalOutput || isSubnormal(v);
            }
            EXPECT_FALSE(strip.hasSubnormalState(kind)) << kindName(kind) << " after " << c.after.p;
            EXPECT_FALSE(subnormalOutput) << kindName(kind) << " after " << c.after.p;
        }
}

// A minute at the strongest settings (and the fuzz also at its weakest, where its input
// network has a pole at the Nyquist frequency) stays bounded. The overdrive's dry part is
// not a crossfade, so while its smoothers rise from zero the output can pass the input
// level (up to level + (1 - u) |x|); settled at full drive and full wet it stays below
// 10^(-20/40) x 1.04.
TEST(DriveEffectsSoak, OneMinuteAtExtremeSettingsStaysBounded) {
    struct Case {
        DriveKind kind;
        double p, q;
        float bound;      // over the whole minute
        float lateBound;  // over the last 50 seconds
    };
    const Case cases[] = {
        {DriveKind::Overdrive, 1.0, 1.0, 2.0f, 0.33f}, {DriveKind::FourBand, 1.0, 1.0, 3.0f, 3.0f},
        {DriveKind::Distofuzz, 1.0, 1.0, 2.0f, 2.0f},  {DriveKind::Distofuzz, 0.0, 0.0, 2.0f, 2.0f},
        {DriveKind::Rageclip, 1.0, 1.0, 0.2f, 0.2f},   {DriveKind::Rageclip, 1.0, 0.0, 0.2f, 0.2f},
    };
    const int rate = 44100;
    const int block = 256;
    const std::vector<float> noiseBlock = uniformNoise(block * 64, 1.0f, 77);
    for (const Case& c : cases) {
        DriveStrip strip;
        strip.prepare(rate);
        std::vector<float> left(block), right(block);
        float peak = 0.0f, latePeak = 0.0f;
        bool finite = true;
        for (int start = 0; start < rate * 60; start += block) {
            for (int n = 0; n < block; ++n) {
                const int t = start + n;
                const float tone = static_cast<float>(std::sin(2.0 * kPi * 55.0 * t / rate));
                left[n] = 0.5f * tone + 0.5f * noiseBlock[(start / block % 64) * block + n];
            }
            strip.run(c.kind, left.data(), right.data(), block, c.p, c.q);
            for (float v : left) {
                finite = finite && std::isfinite(v);
                peak = std::max(peak, std::fabs(v));
                if (start >= rate * 10)
                    latePeak = std::max(latePeak, std::fabs(v));
            }
        }
        EXPECT_TRUE(finite) << kindName(c.kind);
        EXPECT_LE(peak, c.bound) << kindName(c.kind) << " " << c.p << " " << c.q;
        EXPECT_LE(latePeak, c.lateBound) << kindName(c.kind) << " " << c.p << " " << c.q;
        EXPECT_GT(peak, 0.01f) << kindName(c.kind) << " " << c.p << " " << c.q;
    }
}

}  // namespace
}  // namespace skinthunder
