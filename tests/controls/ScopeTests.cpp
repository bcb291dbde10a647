// The oscilloscope and the level meter: how scope bytes become columns and the latest block,
// what each look draws where, the meter's bar length over its 30 dB range, its ballistics,
// and that one update dirties only a small part of the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/Oscilloscope.h"
#include "controls/Vumeter.h"
#include "tests/controls/support/ControlFrame.h"
#include "tests/controls/support/PixelMatch.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

constexpr CColor kAccent{28, 172, 245, 255};
constexpr float kScopeAlpha = 0.86f;

// `count` copies of one scope value.
std::vector<int8_t> repeated(int8_t value, size_t count) {
    return std::vector<int8_t>(count, value);
}

// Feeds bytes in chunks of `chunk` (a timer tick's worth), as the controller would.
void feed(Oscilloscope* scope, const std::vector<int8_t>& bytes, size_t chunk) {
    for (size_t at = 0; at < bytes.size(); at += chunk)
        scope->addScopeData(bytes.data() + at, static_cast<int32_t>(std::min(chunk, bytes.size() - at)));
}

class ScopeTest : public ControlFrameTest {
protected:
    ScopeTest() {
        frameWidth = 600;
        frameHeight = 120;
    }
    // A strip scope as the mixer shows it: 42 x 28.
    Oscilloscope* stripScope(double left = 10, double top = 10) {
        auto* scope = add(new Oscilloscope(CRect(left, top, left + 42, top + 28)));
        scope->setTraceColor(kAccent);
        return scope;
    }
    CColor trace() const { return over(kAccent, kBlackCColor, kScopeAlpha); }
};

TEST_F(ScopeTest, AColumnClosesWithTheSampleAfterItsHundredAndThirtySecondAndOldColumnsScrollOut) {
    Oscilloscope* scope = stripScope();
    // Column k of 132 samples all of value k + 1; 44 columns in ticks of 441 samples.
    std::vector<int8_t> bytes;
    for (int k = 0; k < 44; ++k)
        for (int i = 0; i < 132; ++i)
            bytes.push_back(static_cast<int8_t>(k + 1));
    feed(scope, bytes, 441);
    // 43 columns closed (the 44th is still open), 42 fit: the first scrolled out.
    EXPECT_EQ(scope->getColumnCount(), 42);
    EXPECT_FLOAT_EQ(scope->getColumnMax(0), 2 / 128.f);
    EXPECT_FLOAT_EQ(scope->getColumnMax(41), 43 / 128.f);
    for (int j = 0; j < 42; ++j)
        EXPECT_FLOAT_EQ(scope->getColumnMin(j), 0.f) << j;
    // One more sample closes the 44th.
    const int8_t one = 9;
    scope->addScopeData(&one, 1);
    EXPECT_EQ(scope->getColumnCount(), 42);
    EXPECT_FLOAT_EQ(scope->getColumnMax(41), 44 / 128.f);
    EXPECT_FLOAT_EQ(scope->getColumnMax(0), 3 / 128.f);
}

TEST_F(ScopeTest, ColumnsHoldTheirExtremesOverOneHundredTwentyEightAndReachZero) {
    struct Case {
        const char* what;
        std::vector<int8_t> column;
        float max, min;
    };
    std::vector<int8_t> mixed = repeated(0, 132);
    mixed[10] = 64;
    mixed[100] = -32;
    const Case cases[] = {
        {"full positive", repeated(127, 132), 127 / 128.f, 0.f},
        {"full negative", repeated(-128, 132), 0.f, -1.f},
        {"mixed", mixed, 0.5f, -0.25f},
        {"silence", repeated(0, 132), 0.f, 0.f},
    };
    for (const Case& c : cases) {
        Oscilloscope* scope = stripScope();
        scope->addScopeData(c.column.data(), 132);
        EXPECT_EQ(scope->getColumnCount(), 0) << c.what << ": not closed before the next sample";
        const int8_t next = 0;
        scope->addScopeData(&next, 1);
        ASSERT_EQ(scope->getColumnCount(), 1) << c.what;
        EXPECT_FLOAT_EQ(scope->getColumnMax(0), c.max) << c.what;
        EXPECT_FLOAT_EQ(scope->getColumnMin(0), c.min) << c.what;
        frame->removeView(scope);
    }
}

TEST_F(ScopeTest, TheLatestBlockKeepsTheLastSamplesOverOneHundredTwentySeven) {
    Oscilloscope* scope = stripScope();
    EXPECT_EQ(scope->getLatestCount(), 1024);
    const std::vector<int8_t> block = {127, -127, 0, 64, -128};
    scope->addScopeData(block.data(), 5);
    EXPECT_EQ(scope->getLatestCount(), 5);
    const float expected[] = {1.f, -1.f, 0.f, 64 / 127.f, -128 / 127.f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(scope->getLatestSample(i), expected[i]) << i;
    // Counts are kept within 0..16384; null data counts as none.
    const std::vector<int8_t> big = repeated(5, 16384);
    scope->addScopeData(big.data(), 16384);
    EXPECT_EQ(scope->getLatestCount(), 16384);
    scope->addScopeData(nullptr, 100);
    EXPECT_EQ(scope->getLatestCount(), 0);
    scope->addScopeData(big.data(), -3);
    EXPECT_EQ(scope->getLatestCount(), 0);
}

TEST_F(ScopeTest, AViewWiderThanTheColumnArraysShowsAsManyColumnsAsTheyHold) {
    auto* wide = add(new Oscilloscope(CRect(0, 0, 2000, 30)));
    EXPECT_EQ(wide->columnCapacity(), 1600);
    feed(wide, repeated(20, 1700 * 132 + 1), 16384);
    EXPECT_EQ(wide->getColumnCount(), 1600);
    window().paintAll();  // draws 1600 columns without reading past them (sanitizer builds)
    auto* empty = add(new Oscilloscope(CRect(0, 40, 0, 60)));
    feed(empty, repeated(20, 10 * 132), 441);
    EXPECT_EQ(empty->getColumnCount(), 1);
}

TEST_F(ScopeTest, ModesFollowTwiceTheValueTruncatedAndRestartTheColumns) {
    struct Case {
        float value;
        int32_t mode;  // -1: unchanged
    };
    const Case cases[] = {{0.f, 0},   {0.49f, 0}, {0.5f, 0}, {0.99f, 0},  {1.f, 1},
                          {1.49f, 1}, {1.5f, -1}, {2.f, -1}, {-0.6f, -1}, {std::nanf(""), -1}};
    for (const Case& c : cases) {
        Oscilloscope* scope = stripScope();
        scope->setMode(1.f);
        feed(scope, repeated(10, 5 * 132 + 1), 441);
        ASSERT_EQ(scope->getColumnCount(), 5);
        scope->setMode(0.f);
        feed(scope, repeated(10, 5 * 132 + 1), 441);
        const int32_t before = scope->getMode();
        scope->setMode(c.value);
        if (c.mode < 0) {
            EXPECT_EQ(scope->getMode(), before) << c.value;
            EXPECT_EQ(scope->getColumnCount(), 5) << c.value;
        } else {
            EXPECT_EQ(scope->getMode(), c.mode) << c.value;
            EXPECT_EQ(scope->getColumnCount(), 0) << c.value;
        }
        frame->removeView(scope);
    }
}

TEST_F(ScopeTest, ColumnsReachDownForPositiveAndUpForNegativeValuesFromTheCentreLine) {
    Oscilloscope* scope = stripScope(10, 10);  // centre line at 10 + 28 / 2 = 24
    std::vector<int8_t> bytes = repeated(127, 132);
    const std::vector<int8_t> negative = repeated(-128, 132);
    bytes.insert(bytes.end(), negative.begin(), negative.end());
    const std::vector<int8_t> silent = repeated(0, 133);
    bytes.insert(bytes.end(), silent.begin(), silent.end());
    scope->addScopeData(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(scope->getColumnCount(), 3);
    window().paintAll();
    const CColor background = kBlackCColor;
    const auto at = [&](int x, int y) { return window().pixel(x, y); };
    // Column 0 (x = 10): 127/128 x 14 + 1 = 14.9, so 14 pixels from y = 24 down.
    EXPECT_TRUE(near(at(10, 24), trace())) << show(at(10, 24));
    EXPECT_TRUE(near(at(10, 37), trace()));
    EXPECT_EQ(at(10, 38), background);
    EXPECT_EQ(at(10, 23), background);
    // Column 1 (x = 11): -1 x 14 = -14, so 14 pixels up from y = 24 (rows 10..23).
    EXPECT_TRUE(near(at(11, 10), trace()));
    EXPECT_TRUE(near(at(11, 23), trace()));
    EXPECT_EQ(at(11, 9), background);
    // Its maximum of 0 still marks the centre line: 0 x 14 + 1.
    EXPECT_TRUE(near(at(11, 24), trace()));
    EXPECT_EQ(at(11, 25), background);
    // Column 2 (x = 12), silence: the one pixel of the centre line.
    EXPECT_TRUE(near(at(12, 24), trace()));
    EXPECT_EQ(at(12, 25), background);
    EXPECT_EQ(at(12, 23), background);
    // Nothing right of the last column.
    EXPECT_EQ(at(13, 24), background);
}

TEST_F(ScopeTest, TheLatestBlockTraceRunsAcrossTheViewWithPositiveSamplesBelowTheMiddle) {
    auto* scope = add(new Oscilloscope(CRect(100, 20, 362, 60)));  // the master scope, 262 x 40
    scope->setMode(1.0f);
    scope->setTraceColor(kAccent);
    // The first half of the block at +64/127, the second at -64/127: y = 20 + 20 + 20 x s.
    std::vector<int8_t> block = repeated(64, 512);
    const std::vector<int8_t> low = repeated(-64, 512);
    block.insert(block.end(), low.begin(), low.end());
    scope->addScopeData(block.data(), 1024);
    window().paintAll();
    const int below = static_cast<int>(std::floor(40 + 20 * 64 / 127.0));  // 50
    const int above = static_cast<int>(std::floor(40 - 20 * 64 / 127.0));  // 29
    const auto lit = [&](int x, int y) { return window().pixel(x, y).green > 60; };
    for (int x : {110, 150, 200, 225}) {
        EXPECT_TRUE(lit(x, below)) << x;
        EXPECT_FALSE(lit(x, above)) << x;
    }
    for (int x : {240, 300, 350}) {
        EXPECT_TRUE(lit(x, above)) << x;
        EXPECT_FALSE(lit(x, below)) << x;
    }
    // An empty block keeps showing the last one.
    scope->addScopeData(block.data(), 0);
    window().paintAll();
    EXPECT_TRUE(lit(150, below));
}

TEST_F(ScopeTest, AnUpdateDirtiesOnlyTheScopeAndOnlyWhenItsPictureChanged) {
    Oscilloscope* columns = stripScope(200, 50);
    auto* latest = add(new Oscilloscope(CRect(300, 20, 562, 60)));
    latest->setMode(1.0f);
    window().paintAll();
    const std::vector<int8_t> tick = repeated(30, 100);

    columns->addScopeData(tick.data(), 100);  // 100 samples: no column closes
    EXPECT_FALSE(window().hasDirty());
    columns->addScopeData(tick.data(), 100);  // the 133rd closes one
    ASSERT_TRUE(window().hasDirty());
    CRect dirty = window().dirtyBounds();
    EXPECT_TRUE(dirty.left >= 200 && dirty.top >= 50 && dirty.right <= 242 && dirty.bottom <= 78)
        << dirty.left << "," << dirty.top << "," << dirty.right << "," << dirty.bottom;
    window().paintDirty();

    latest->addScopeData(tick.data(), 100);
    ASSERT_TRUE(window().hasDirty());
    dirty = window().dirtyBounds();
    EXPECT_TRUE(dirty.left >= 300 && dirty.top >= 20 && dirty.right <= 562 && dirty.bottom <= 60);
    window().paintDirty();
    latest->addScopeData(tick.data(), 0);
    EXPECT_FALSE(window().hasDirty());
}

TEST_F(ScopeTest, SilenceAfterSilenceAndAnUnchangedPictureDrawNothingNew) {
    // Timer ticks of 441 samples (10 ms at 44.1 kHz), as the controller feeds them.
    const std::vector<int8_t> silence = repeated(0, 441);
    const std::vector<int8_t> loud = repeated(100, 441);
    const std::vector<int8_t> tone = repeated(60, 441);
    struct Step {
        const std::vector<int8_t>* tick;
        int32_t count;
        bool redraws;
    };
    struct Case {
        const char* name;
        float mode;
        std::vector<Step> steps;  // each step: one tick, then whether the window needs a paint
    };
    std::vector<Step> loudThenSilence{{&loud, 441, true}};
    // 42 columns of 132 samples scroll out after 13 ticks of silence; until then they move.
    for (int k = 0; k < 13; ++k)
        loudThenSilence.push_back({&silence, 441, true});
    loudThenSilence.push_back({&silence, 441, false});
    loudThenSilence.push_back({&silence, 441, false});
    // A steady tone: 13 ticks until every column of the view holds it, then nothing moves.
    std::vector<Step> steadyTone(13, Step{&tone, 441, true});
    steadyTone.push_back({&tone, 441, false});
    const Case cases[] = {
        {"columns: silence after silence", 0.0f, {{&silence, 441, false}, {&silence, 441, false}}},
        {"columns: a loud tick, then silence until it has scrolled out", 0.0f, loudThenSilence},
        {"columns: a steady tone fills the view, then every column is alike", 0.0f, steadyTone},
        {"latest block: silence after silence", 1.0f, {{&silence, 441, false}, {&silence, 300, false}}},
        {"latest block: sound, the same sound, silence",
         1.0f,
         {{&loud, 441, true}, {&loud, 441, false}, {&loud, 200, false}, {&silence, 441, true}, {&silence, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Oscilloscope* scope = stripScope(200, 50);
        scope->setMode(c.mode);
        // A silent start: the view shows its columns of silence (or the silent block).
        for (int k = 0; k < 15; ++k)
            scope->addScopeData(silence.data(), 441);
        window().paintAll();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            scope->addScopeData(step.tick->data(), step.count);
            EXPECT_EQ(window().hasDirty(), step.redraws);
            window().paintDirty();
        }
        frame->removeView(scope);
    }
}

// ---- level meter ---------------------------------------------------------------------

class MeterTest : public ControlFrameTest {
protected:
    MeterTest() {
        frameWidth = 500;
        frameHeight = 60;
    }
    void SetUp() override {
        ControlFrameTest::SetUp();
        frame->setBackgroundColor(kWhiteCColor);  // so that a stray shadow would show
        // The master meters: 410 x 10.
        meter = add(new Vumeter(CRect(kL, kT, kL + 410, kT + 10)));
        meter->setBarColor(kAccent);
        window().paintAll();
    }
    // The pixels of the bar's middle row that are in the bar colour (or its brightened one).
    int barPixels() {
        window().paintDirty();
        int n = 0;
        for (int x = 0; x < frameWidth; ++x) {
            const CColor c = window().pixel(x, static_cast<int>(kT + 5));
            n += c == kAccent || c == meter->brightBarColor();
        }
        return n;
    }
    static constexpr double kL = 10, kT = 20;
    Vumeter* meter = nullptr;
};

TEST_F(MeterTest, TheBarGrowsOverThirtyDecibelsToThirtyPixelsBeforeTheRightEdge) {
    // length = 380 + trunc(380 x trunc(20 log10 v) / 30), none below -30 dB.
    struct Case {
        float value;
        int32_t level;
        int length;
    };
    const Case cases[] = {
        {1.0f, 0, 380}, {0.5f, -6, 304}, {0.09f, -20, 127},       {0.0398f, -28, 26}, {0.01f, -31, 0},
        {0.0f, -31, 0}, {-0.5f, -31, 0}, {std::nanf(""), -31, 0}, {1.5f, 3, 410},  // +3 dB: 418, cut at the view's
                                                                                   // right edge
    };
    for (const Case& c : cases) {
        meter->setValue(c.value);
        EXPECT_EQ(meter->getLevel(), c.level) << c.value;
        EXPECT_EQ(meter->barLength(), std::min(c.length, 410)) << c.value;
        EXPECT_EQ(barPixels(), c.length) << c.value;
    }
}

TEST_F(MeterTest, ThePartAboveZeroDecibelsIsBrightenedAndNothingIsDrawnOutsideTheView) {
    meter->setValue(2.0f);  // +6 dB: 380 + 76 = 456 pixels, more than the view holds
    window().paintAll();
    const CColor bright(36, 223, 255, 255);  // (28 x 1.3, 172 x 1.3, 245 x 1.35) cut at 255
    EXPECT_EQ(meter->brightBarColor(), bright);
    const int row = static_cast<int>(kT + 5);
    EXPECT_EQ(window().pixel(static_cast<int>(kL), row), kAccent);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 379), row), kAccent);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 380), row), bright);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 409), row), bright);
    // Right of the view and below it the frame stays as it was.
    for (int x : {0, 9, 420, 421, 470})
        EXPECT_EQ(window().pixel(x, row), kWhiteCColor) << x;
    for (int y : {30, 31, 32})
        EXPECT_EQ(window().pixel(static_cast<int>(kL + 100), y), kWhiteCColor) << y;
    // Bar rows: 2 in from top and bottom; the shadow starts 2 rows down.
    const CColor shadow = over(CColor(30, 30, 30, 64), kWhiteCColor);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 100), static_cast<int>(kT + 1)), kWhiteCColor);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 100), static_cast<int>(kT + 2)), kAccent);
    EXPECT_EQ(window().pixel(static_cast<int>(kL + 100), static_cast<int>(kT + 7)), kAccent);
    EXPECT_TRUE(near(window().pixel(static_cast<int>(kL + 100), static_cast<int>(kT + 8)), shadow));
    EXPECT_TRUE(near(window().pixel(static_cast<int>(kL + 100), static_cast<int>(kT + 9)), shadow));
}

TEST_F(MeterTest, AMeterNotWiderThanHighDrawsOnlyItsShadow) {
    auto* upright = add(new Vumeter(CRect(450, 5, 460, 55)));
    upright->setBarColor(kAccent);
    upright->setValue(1.0f);
    EXPECT_FALSE(upright->isHorizontal());
    EXPECT_EQ(upright->barLength(), 0);
    window().paintAll();
    const CColor shadow = over(CColor(30, 30, 30, 64), kWhiteCColor);
    for (int y : {7, 20, 54})
        EXPECT_TRUE(near(window().pixel(455, y), shadow)) << y;
    EXPECT_EQ(window().pixel(455, 6), kWhiteCColor);
}

TEST_F(MeterTest, OnlyASquareMeterReportsItself) {
    struct Case {
        CRect size;
        const char* output;
    };
    const Case cases[] = {{CRect(0, 0, 10, 10), "what a ugly vumeter \n"},
                          {CRect(5, 5, 45, 45), "what a ugly vumeter \n"},
                          {CRect(0, 0, 410, 10), ""},
                          {CRect(0, 0, 10, 410), ""}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        SharedPointer<Vumeter> made(new Vumeter(c.size), true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
}

TEST_F(MeterTest, PeaksRiseAtOnceAndFallByTheDecayFactorPerReport) {
    struct Step {
        float peak;
        float value;
    };
    // 0.707 x peak replaces a lower held peak; otherwise the held peak falls by 0.85.
    const Step steps[] = {{1.0f, 0.707f},        {0.0f, 0.707f * 0.85f}, {0.0f, 0.707f * 0.85f * 0.85f},
                          {0.8f, 0.8f * 0.707f}, {0.9f, 0.9f * 0.707f},  {0.1f, 0.9f * 0.707f * 0.85f}};
    for (const Step& s : steps) {
        meter->addPeak(s.peak);
        EXPECT_NEAR(meter->getValue(), s.value, 1e-6) << s.peak;
        EXPECT_EQ(meter->getLevel(), static_cast<int32_t>(std::trunc(20 * std::log10(s.value)))) << s.peak;
    }
    // A held peak below 1e-30 falls to 0.
    MeterState tiny;
    tiny.peakState = 1e-30f;
    tiny.value = 1e-30f;
    meter->setMeterState(tiny);
    meter->addPeak(0.0f);
    EXPECT_EQ(meter->getMeterState().peakState, 0.0f);
    EXPECT_EQ(meter->getValue(), 0.0f);
    EXPECT_EQ(barPixels(), 0);
}

TEST_F(MeterTest, AChangeRedrawsOnlyThePartBetweenTheOldAndNewEnds) {
    meter->setValue(0.5f);
    window().paintAll();
    meter->setValue(1.0f);  // 304 -> 380
    ASSERT_TRUE(window().hasDirty());
    const CRect dirty = window().dirtyBounds();
    EXPECT_GE(dirty.left, kL + 304 - 2);
    EXPECT_LE(dirty.right, kL + 380 + 2);
    EXPECT_GE(dirty.top, kT);
    EXPECT_LE(dirty.bottom, kT + 10);
    // The partly repainted window equals a full repaint.
    window().paintDirty();
    std::vector<CColor> partial;
    for (int x = 0; x < frameWidth; ++x)
        for (int y = 18; y < 34; ++y)
            partial.push_back(window().pixel(x, y));
    window().paintAll();
    size_t i = 0;
    for (int x = 0; x < frameWidth; ++x)
        for (int y = 18; y < 34; ++y)
            EXPECT_EQ(partial[i++], window().pixel(x, y)) << x << "," << y;
    // The same whole-decibel level dirties nothing.
    meter->setValue(1.01f);
    EXPECT_FALSE(window().hasDirty());
}

}  // namespace
}  // namespace skinthunder::test
