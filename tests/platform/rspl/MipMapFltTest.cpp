/*
 * Checks the float mip-map from outside. initSample sets the sizes, and fillSample takes frames in
 * pieces until the sample is complete; only then does it build the lower-rate levels. useTable and
 * getLevelLen read each level together with its zero padding. initLevels builds the levels over a
 * caller-owned level 0 instead of a copy, and the tests compare it frame for frame with the
 * copying path. A refused initializer leaves the object empty and not ready.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rspl/HalfBandFilter.h"
#include "platform/rspl/MipMapFlt.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MipMapFlt, FillsInPiecesAndBuildsLevelsAtTheLastFrame)
{
    rspl::MipMapFlt mm;
    ASSERT_TRUE(mm.initSample(1001, 80, 80, 12, rspl::kHalfBandCoefs41, 41));
    EXPECT_FALSE(mm.isReady());
    EXPECT_EQ(mm.getSampleLen(), 1001);
    EXPECT_EQ(mm.getNbrTables(), 12);

    const std::vector<float> data(1200, 0.25f);
    // fillSample returns the frames still missing: 1001 - 400 = 601; an empty call changes
    // nothing.
    EXPECT_EQ(mm.fillSample(data.data(), 400), 601);
    EXPECT_EQ(mm.fillSample(data.data(), 0), 601);
    EXPECT_FALSE(mm.isReady());
    // Another 600 frames leave one frame missing, so the levels are still not built.
    EXPECT_EQ(mm.fillSample(data.data(), 600), 1);
    EXPECT_FALSE(mm.isReady());
    EXPECT_EQ(mm.fillSample(data.data(), 200), 0);  // only the missing frame is taken
    EXPECT_TRUE(mm.isReady());
    EXPECT_EQ(mm.fillSample(data.data(), 10), 0);

    // Each level has half the frames of the one below, rounded up, and never fewer than one: 1001
    // -> 501 -> 251 -> 126, and 2 -> 1 -> 1 at the top.
    const long expectedLens[12] = {1001, 501, 251, 126, 63, 32, 16, 8, 4, 2, 1, 1};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(mm.getLevelLen(k), expectedLens[k]) << "level " << k;
        ASSERT_NE(mm.useTable(k), nullptr);
    }
    // Indices outside 0..11 give length 0 and no table.
    EXPECT_EQ(mm.getLevelLen(12), 0);
    EXPECT_EQ(mm.useTable(12), nullptr);
    EXPECT_EQ(mm.useTable(-1), nullptr);

    mm.clearSample();
    EXPECT_FALSE(mm.isReady());
    EXPECT_EQ(mm.getNbrTables(), 0);
    EXPECT_EQ(mm.useTable(0), nullptr);
    // After clearSample no sample is pending, so fillSample takes nothing and returns 0.
    EXPECT_EQ(mm.fillSample(data.data(), 10), 0);
}

TEST(MipMapFlt, RejectsInvalidArguments)
{
    struct Case {
        const char* what;
        long len, pre, post;
        int tables;
        const double* coefs;
        int nbrCoefs;
    };
    const Case cases[] = {
        {"empty sample", 0, 80, 80, 12, rspl::kHalfBandCoefs41, 41},
        {"negative padding", 100, -1, 80, 12, rspl::kHalfBandCoefs41, 41},
        {"no table", 100, 80, 80, 0, rspl::kHalfBandCoefs41, 41},
        {"too many tables", 100, 80, 80, rspl::MipMapFlt::kMaxNbrTables + 1, rspl::kHalfBandCoefs41, 41},
        {"no coefficients", 100, 80, 80, 12, nullptr, 41},
        {"even filter length", 100, 80, 80, 12, rspl::kHalfBandCoefs41, 40},
    };
    for (const Case& c : cases) {
        rspl::MipMapFlt mm;
        // A valid init comes first, so each case also shows that a refused init discards the
        // earlier sample instead of keeping it.
        ASSERT_TRUE(mm.initSample(10, 4, 4, 2, rspl::kHalfBandCoefs41, 41));
        EXPECT_FALSE(mm.initSample(c.len, c.pre, c.post, c.tables, c.coefs, c.nbrCoefs)) << c.what;
        EXPECT_EQ(mm.getNbrTables(), 0) << c.what;
        EXPECT_FALSE(mm.isReady()) << c.what;
    }
}

// Level k frame i must sit at original frame i * 2^k and keep only the pass band: a
// slow sine survives every level in place, a fast one (above the first level's stop
// band) is gone from level 1 on.
TEST(MipMapFlt, LevelsAreAlignedAndBandLimited)
{
    const long len = 8192;
    const double slow = 0.004;  // cycles per frame of level 0
    // 0.35 cycles per frame lies above 0.25, the Nyquist limit of level 1, so the half-band filter
    // must remove it before decimation.
    const double fast = 0.35;
    std::vector<float> data(len);
    for (long i = 0; i < len; ++i) {
        data[i] = static_cast<float>(0.5 * std::sin(2 * kPi * slow * i) + 0.5 * std::sin(2 * kPi * fast * i));
    }
    rspl::MipMapFlt mm;
    ASSERT_TRUE(mm.initSample(len, 80, 80, 6, rspl::kHalfBandCoefs41, 41));
    ASSERT_EQ(mm.fillSample(data.data(), len), 0);

    for (int k = 1; k < 6; ++k) {
        const float* t = mm.useTable(k);
        const long scale = 1L << k;
        double worst = 0.0;
        // Away from both ends, where the sample starts and stops abruptly.
        for (long i = 64; i < mm.getLevelLen(k) - 64; ++i) {
            // Level k frame i is compared with the sine at original frame i * 2^k, so any delay
            // from the filter would show up as error. At level 5 the slow sine is 0.128 cycles per
            // level frame, still well inside the pass band.
            const double expected = 0.5 * std::sin(2 * kPi * slow * static_cast<double>(i * scale));
            worst = std::max(worst, std::fabs(t[i] - expected));
        }
        EXPECT_LT(worst, 2e-4) << "level " << k;
    }
}

TEST(MipMapFlt, PaddingReadsZeroAndTinySamplesAreSafe)
{
    struct Case {
        long frames;
        float value;
    };
    for (const Case& c : {Case{1, 0.75f}, Case{3, -0.5f}, Case{777, 1.0f}}) {
        // The sound engine's layout: the channel's frames followed by as many zeros.
        std::vector<float> buffer(2 * c.frames, 0.0f);
        std::fill(buffer.begin(), buffer.begin() + c.frames, c.value);
        rspl::MipMapFlt mm;
        // With 1 frame the sample is 2 frames long, so every level from 1 up holds a single frame.
        ASSERT_TRUE(mm.initSample(2 * c.frames, 80, 80, 12, rspl::kHalfBandCoefs41, 41));
        ASSERT_EQ(mm.fillSample(buffer.data(), 2 * c.frames), 0);
        ASSERT_TRUE(mm.isReady());
        EXPECT_EQ(mm.useTable(0)[0], c.value);
        for (int k = 0; k < 12; ++k) {
            const float* t = mm.useTable(k);
            const long levelLen = mm.getLevelLen(k);
            ASSERT_GE(levelLen, 1) << "frames " << c.frames << " level " << k;
            // The table pointer is indexed below zero. The 80 frames of padding before frame 0 and
            // after the last frame must read zero on every level.
            for (long i = -80; i < 0; ++i) {
                ASSERT_EQ(t[i], 0.0f) << "frames " << c.frames << " level " << k << " index " << i;
            }
            for (long i = levelLen; i < levelLen + 80; ++i) {
                ASSERT_EQ(t[i], 0.0f) << "frames " << c.frames << " level " << k << " index " << i;
            }
            for (long i = 0; i < levelLen; ++i) {
                ASSERT_TRUE(std::isfinite(t[i]));
                // The 1.2 bound leaves room for the filter's overshoot on a step while catching
                // any growth through the levels.
                ASSERT_LE(std::fabs(t[i]), 1.2f * std::fabs(c.value));
            }
        }
    }
}

// The engine's layout: level 0 is the caller's buffer (padding, frames, as many zeros,
// padding) and only the levels above are stored, each as far as it can differ from zero.
// Every level must read exactly as the mip-map that copies the whole buffer, and what the
// trimmed levels leave out must be zero there.
TEST(MipMapFlt, LevelsOverTheCallersFramesMatchACopiedLevelZero)
{
    constexpr long kPad = 80;
    for (const long frames : {1L, 7L, 1000L, 4097L}) {
        // initLevels reads level 0 in place, so the caller's buffer itself must carry both
        // paddings around the frames and the equal zero tail.
        std::vector<float> buffer(static_cast<size_t>(2 * kPad + 2 * frames), 0.0f);
        float* const level0 = buffer.data() + kPad;
        for (long i = 0; i < frames; ++i) {
            level0[i] = static_cast<float>(std::sin(0.37 * i) * 0.5 + ((i * 7919) % 13) * 0.01);
        }
        rspl::MipMapFlt copied;
        ASSERT_TRUE(copied.initSample(2 * frames, kPad, kPad, 12, rspl::kHalfBandCoefs41, 41));
        ASSERT_EQ(copied.fillSample(level0, 2 * frames), 0);
        rspl::MipMapFlt over;
        // The third argument is the count of frames that can differ from zero, given apart from
        // the full length 2 * frames.
        ASSERT_TRUE(over.initLevels(level0, 2 * frames, frames, kPad, kPad, 12, rspl::kHalfBandCoefs41, 41));
        ASSERT_TRUE(over.isReady());
        ASSERT_EQ(over.getNbrTables(), 12);
        EXPECT_EQ(over.useTable(0), level0) << "level 0 is not copied";
        for (int k = 0; k < 12; ++k) {
            const long stored = over.getLevelLen(k);
            ASSERT_LE(stored, copied.getLevelLen(k)) << frames << " level " << k;
            for (long i = -kPad; i < stored + kPad; ++i) {
                // Past the copied level's end plus its padding there is no copied storage, so the
                // expected value there is zero.
                const float expected = i < copied.getLevelLen(k) + kPad ? copied.useTable(k)[i] : 0.0f;
                ASSERT_EQ(over.useTable(k)[i], expected) << frames << " level " << k << " frame " << i;
            }
            for (long i = stored; i < copied.getLevelLen(k); ++i) {
                ASSERT_EQ(copied.useTable(k)[i], 0.0f) << frames << " level " << k << " frame " << i;
            }
        }
    }
}

TEST(MipMapFlt, LevelsOverTheCallersFramesRefuseInvalidArguments)
{
    const std::vector<float> buffer(200, 0.0f);
    rspl::MipMapFlt mm;
    // The cases refuse no buffer, an empty sample and an even filter length; none of them may
    // leave the object ready or with tables.
    EXPECT_FALSE(mm.initLevels(nullptr, 10, 5, 4, 4, 3, rspl::kHalfBandCoefs41, 41));
    EXPECT_FALSE(mm.initLevels(buffer.data() + 80, 0, 0, 80, 80, 3, rspl::kHalfBandCoefs41, 41));
    EXPECT_FALSE(mm.initLevels(buffer.data() + 80, 10, 5, 80, 80, 3, rspl::kHalfBandCoefs41, 40));
    EXPECT_FALSE(mm.isReady());
    EXPECT_EQ(mm.getNbrTables(), 0);
}

}  // namespace
