// How sounds add up: overlapping hits of one strip in the strip's buffers and scope, strips of
// one bus on the bus, and buses in the master scope. The render writes the first voice of a
// strip, the first strip of a bus and the first bus of a block instead of adding them onto
// zeros, so each case has a first one that must write over what the previous block left and
// later ones that must add to it, on every path a voice reads its sample by.
//
// The strips play constant samples and every smoother has settled before the checked block,
// so each expected value is the constants times the gains: the velocity curve's figures
// (sensitivity 1 plays velocity 127 at 127 and 64 at 35), pan 0.5 (0.70710678 on each side)
// and volumes 1.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScopeRing.h"
#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

constexpr double kPanHalf = 0.70710678;     // sin (pi / 4)
constexpr double kVelocity64 = 35.0 / 127;  // velocity 64 at sensitivity 1
constexpr int kCheckedBlock = 8;            // blocks 0..7 let every smoother settle
constexpr double kTolerance = 1e-5;         // the render computes in single precision

// The scope value of x: trunc(x x 127) (the expected values stay within -1..1).
int8_t scopeOf(double x) {
    return static_cast<int8_t>(std::trunc(x * 127.0));
}

class Mixing : public EngineFixture {
protected:
    // A new engine, prepared for 44100 Hz and 256 frames, at velocity sensitivity 1, with every
    // strip at pan 0.5 and in play mode 1: the cases start alike.
    void startAfresh() {
        engine = std::make_unique<SkinthunderSynth>();
        engine->prepare(44100.0, 256);
        set(param::kVeloSens, 1.0);
        for (int s = 0; s < 16; ++s) {
            set(param::kPan + s, 0.5);
            set(param::kPlayMode + s, 0.5);  // a hit again of the note does not end the one before
        }
    }

    // One block of every bus in `buses`, as the processor renders a block, into outputs that
    // hold 7.0 before.
    std::vector<Block> renderBuses(const std::vector<int>& buses, int channels = 2) {
        std::vector<Block> blocks;
        engine->beginBlock();
        for (int bus : buses) {
            blocks.push_back({std::vector<float>(256, 7.0f), std::vector<float>(256, 7.0f)});
            float* outputs[2] = {blocks.back().left.data(), blocks.back().right.data()};
            engine->setOutputChannels(channels);
            engine->renderBlock(outputs, 256, bus);
        }
        engine->endBlock(256);
        return blocks;
    }

    // What a scope ring received since it was last read.
    std::vector<int8_t> readRing(int ring) {
        std::vector<int8_t> values(ScopeRing::kSize);
        values.resize(static_cast<size_t>(engine->readScopeRing(ring, values.data())));
        return values;
    }
};

// Hits of strip 1 (note 37, a constant 0.3) at frames of blocks; the checked block shows how
// much of the constant sounds at each checked frame (the sum of the sounding hits' velocity
// gains), on the bus, in the strip's scope and in the master scope. Voices are taken in voice
// order and the first one of the strip writes: the earlier hit holds voice 0 and the later one
// voice 1, unless a short hit of strip 2 holds voice 0 at the start and leaves it to the later
// hit of strip 1, which then writes zeros before its frame.
TEST_F(Mixing, OverlappingHitsOfOneStripAddUpOnEveryPath) {
    struct Hit {
        int block;
        int frame;
        int velocity;
    };
    struct Check {
        int frame;
        double hits;  // the velocity gains sounding there
    };
    struct Case {
        const char* what;
        double resampleMode;
        double pitch;  // 0.5 plays the sample at its own speed
        int channels;
        int sampleFrames;
        bool laterHitInVoiceZero;
        std::vector<Hit> hits;
        std::vector<Check> checks;
    };
    const double both = 1.0 + kVelocity64;
    const std::vector<Hit> lateSecondHit{{0, 0, 127}, {kCheckedBlock, 100, 64}};
    // Frames 100 and 101 are the second hit's first frames, taken one by one; from 102 on it
    // plays whole stretches.
    const std::vector<Check> fromFrame100{{0, 1.0}, {99, 1.0}, {100, both}, {101, both}, {180, both}, {255, both}};
    // Through the interpolating resampler a hit rises with a ripple over its first frames.
    const std::vector<Check> wellAfterFrame100{{0, 1.0}, {99, 1.0}, {110, both}, {180, both}, {255, both}};
    // The first hit's sample ends at frame 150 of the checked block (its last frame, 149,
    // starts its release); the second hit, a block earlier, plays on.
    const int endsAt150 = kCheckedBlock * 256 + 150;
    const std::vector<Hit> secondHitABlockEarlier{{0, 0, 127}, {kCheckedBlock - 1, 50, 64}};
    const std::vector<Check> firstEndsAt150{{0, both}, {148, both}, {150, kVelocity64}, {255, kVelocity64}};
    const Case cases[] = {
        {"direct read", 0.0, 0.5, 2, 100000, false, lateSecondHit, fromFrame100},
        {"direct read, the later hit in the lower voice", 0.0, 0.5, 2, 100000, true, lateSecondHit, fromFrame100},
        {"direct read an octave down (positions between frames)", 0.0, 0.0, 2, 100000, false, lateSecondHit,
         fromFrame100},
        {"direct read on a mono bus", 0.0, 0.5, 1, 100000, false, lateSecondHit, fromFrame100},
        {"resampler at the sample's own speed", 1.0, 0.5, 2, 100000, false, lateSecondHit, fromFrame100},
        {"resampler at the sample's own speed, the later hit in the lower voice", 1.0, 0.5, 2, 100000, true,
         lateSecondHit, fromFrame100},
        {"resampler half an octave up", 1.0, 0.75, 2, 100000, false, lateSecondHit, wellAfterFrame100},
        {"resampler half an octave up on a mono bus", 1.0, 0.75, 1, 100000, false, lateSecondHit, wellAfterFrame100},
        {"the first voice ends inside the block", 0.0, 0.5, 2, endsAt150, false, secondHitABlockEarlier,
         firstEndsAt150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        loadStrip(1, c.sampleFrames, [](int) { return 0.3f; });
        set(param::kResampleMode + 1, c.resampleMode);
        set(param::kPitch + 1, c.pitch);
        if (c.laterHitInVoiceZero) {
            loadStrip(2, 300, [](int) { return 0.5f; });
            engine->noteOn(38, 127, 0, 0);
        }
        Block checked;
        for (int b = 0; b <= kCheckedBlock; ++b) {
            for (const Hit& hit : c.hits)
                if (hit.block == b)
                    engine->noteOn(37, hit.velocity, hit.frame, 0);
            if (b == kCheckedBlock) {
                // Both hits play into the checked block, in the voices the case names.
                const Voice& first = engine->voice(0);
                const Voice& second = engine->voice(1);
                ASSERT_TRUE(first.isActive() && first.currentNote() == 37);
                ASSERT_TRUE(second.isActive() && second.currentNote() == 37);
                ASSERT_EQ(first.playPosition() < second.playPosition(), c.laterHitInVoiceZero);
                readRing(1);
                readRing(-1);
            }
            checked = renderBuses({0}, c.channels)[0];
        }

        const std::vector<int8_t> stripScope = readRing(1);
        const std::vector<int8_t> masterScope = readRing(-1);
        ASSERT_EQ(stripScope.size(), 256u);
        ASSERT_EQ(masterScope.size(), 256u);
        const double pan = c.channels == 2 ? kPanHalf : 1.0;
        for (const Check& check : c.checks) {
            SCOPED_TRACE("frame " + std::to_string(check.frame));
            const auto k = static_cast<size_t>(check.frame);
            const double strip = 0.3 * check.hits;
            EXPECT_NEAR(checked.left[k], strip * pan, kTolerance);
            if (c.channels == 2) {
                EXPECT_NEAR(checked.right[k], strip * pan, kTolerance);
            }
            EXPECT_EQ(stripScope[k], scopeOf(strip)) << "the strip's scope";
            EXPECT_EQ(masterScope[k], scopeOf(strip * pan)) << "the master scope";
        }
    }
}

// Strips playing constants, each hit once at velocity 127 in block 0, routed to buses that
// are all rendered in every block (in bus order); the checked block shows each bus as the sum
// of its sounding strips, and the master scope as the sum of the buses' halves of left and
// right. The first strip of a bus that sounds writes the bus, the first bus of the block that
// sounds writes the master mix, the others add.
TEST_F(Mixing, TheFirstStripOfABusAndTheFirstBusOfABlockWriteTheRestAdd) {
    struct Strip {
        int strip;
        float value;
        int frames;  // of its sample
        int bus;
    };
    struct Case {
        const char* what;
        int channels;
        std::vector<Strip> strips;
        std::vector<int> buses;
        std::vector<double> expected;  // each bus's left (and right) output
    };
    constexpr int kLong = 100000;
    constexpr int kShort = 300;  // falls silent in block 1
    const Case cases[] = {
        {"two strips on one bus", 2, {{1, 0.3f, kLong, 0}, {2, 0.2f, kLong, 0}}, {0}, {kPanHalf * 0.5}},
        {"two strips on a mono bus", 1, {{1, 0.3f, kLong, 0}, {2, 0.2f, kLong, 0}}, {0}, {0.5}},
        {"the first strip silent", 2, {{1, 0.3f, kShort, 0}, {2, 0.2f, kLong, 0}}, {0}, {kPanHalf * 0.2}},
        {"the middle strip silent",
         2,
         {{1, 0.3f, kLong, 0}, {2, 0.25f, kShort, 0}, {3, 0.2f, kLong, 0}},
         {0},
         {kPanHalf * 0.5}},
        {"two buses", 2, {{1, 0.3f, kLong, 0}, {2, 0.2f, kLong, 1}}, {0, 1}, {kPanHalf * 0.3, kPanHalf * 0.2}},
        {"two mono buses", 1, {{1, 0.3f, kLong, 0}, {2, 0.2f, kLong, 1}}, {0, 1}, {0.3, 0.2}},
        {"two buses after one nothing reaches",
         2,
         {{1, 0.3f, kLong, 1}, {2, 0.2f, kLong, 2}},
         {0, 1, 2},
         {0.0, kPanHalf * 0.3, kPanHalf * 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        for (const Strip& strip : c.strips) {
            loadStrip(strip.strip, strip.frames, [value = strip.value](int) { return value; });
            set(param::kOutIndex + strip.strip, strip.bus / 15.0);
            engine->noteOn(36 + strip.strip, 127, 0, 0);
        }
        std::vector<Block> checked;
        for (int b = 0; b <= kCheckedBlock; ++b) {
            if (b == kCheckedBlock)
                readRing(-1);
            checked = renderBuses(c.buses, c.channels);
        }
        const std::vector<int8_t> masterScope = readRing(-1);
        ASSERT_EQ(masterScope.size(), 256u);
        double master = 0.0;
        for (size_t i = 0; i < c.buses.size(); ++i) {
            SCOPED_TRACE("bus " + std::to_string(c.buses[i]));
            for (int k : {0, 100, 255}) {
                EXPECT_NEAR(checked[i].left[static_cast<size_t>(k)], c.expected[i], kTolerance) << "frame " << k;
                if (c.channels == 2) {
                    EXPECT_NEAR(checked[i].right[static_cast<size_t>(k)], c.expected[i], kTolerance) << "frame " << k;
                }
            }
            master += c.expected[i];  // (left + right) / 2, and left = right
        }
        for (int k : {0, 100, 255})
            EXPECT_EQ(masterScope[static_cast<size_t>(k)], scopeOf(master)) << "frame " << k;
    }
}

}  // namespace
}  // namespace skinthunder::test
