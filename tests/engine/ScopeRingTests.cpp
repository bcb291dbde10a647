#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ScopeRing.h"

namespace skinthunder {
namespace {

// A scope value is the low byte of trunc(x x 127) as a signed byte, 0 for values the
// conversion cannot take; a block converts each of its samples alike, wherever it lands
// in the ring.
TEST(ScopeRing, BlocksConvertEverySampleLikeScopeValue) {
    struct Case {
        float sample;
        int8_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0},       {0.5f, 63},  {-0.5f, -63}, {1.0f, 127}, {-1.0f, -127}, {1.5f, -66},  // 190: low byte 0xBE
        {-1.5f, 66},                                                                          // -190: low byte 0x42
        {300.0f, -44},                                                                        // 38100: low byte 0xD4
        {0.0078125f, 0},                                                                      // 0.99: truncated
        {1e10f, 0},      {-1e10f, 0}, {nan, 0},     {inf, 0},    {-inf, 0},
    };
    for (int offset : {0, 1, 3}) {
        ScopeRing ring;
        std::vector<float> filler(static_cast<size_t>(ScopeRing::kSize - 7 - offset), 0.25f);
        ring.push(filler.data(), static_cast<int32_t>(filler.size()));  // the cases wrap the ring's end
        std::vector<int8_t> out(ScopeRing::kSize);
        ASSERT_EQ(ring.read(out.data()), static_cast<int32_t>(filler.size()));
        EXPECT_EQ(out[5], 31);

        // Three rounds of the cases: runs of 16 and the few left over.
        constexpr size_t kCases = sizeof cases / sizeof cases[0];
        std::vector<float> samples;
        for (int round = 0; round < 3; ++round)
            for (const Case& c : cases)
                samples.push_back(c.sample);
        ring.push(samples.data(), static_cast<int32_t>(samples.size()));
        ASSERT_EQ(ring.read(out.data()), static_cast<int32_t>(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i) {
            const Case& c = cases[i % kCases];
            EXPECT_EQ(out[i], c.expected) << "sample " << c.sample << " at " << i << " offset " << offset;
            EXPECT_EQ(out[i], ScopeRing::scopeValue(c.sample)) << c.sample;
        }
    }
}

// Silent blocks (zeros of either sign) and a block silent but for one late sample.
TEST(ScopeRing, SilentBlocksAndALoneSample) {
    ScopeRing ring;
    std::vector<float> block(256, 0.0f);
    for (size_t i = 0; i < block.size(); i += 3)
        block[i] = -0.0f;
    std::vector<int8_t> out(ScopeRing::kSize, 5);
    ring.push(block.data(), 256);
    ASSERT_EQ(ring.read(out.data()), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], 0) << i;

    block[201] = 0.5f;
    ring.push(block.data(), 256);
    ASSERT_EQ(ring.read(out.data()), 256);
    EXPECT_EQ(out[201], 63);
    EXPECT_EQ(out[200], 0);
    EXPECT_EQ(out[202], 0);
}

TEST(ScopeRing, AFullRingDropsTheRest) {
    ScopeRing ring;
    std::vector<float> samples(ScopeRing::kSize + 100, 1.0f);
    ring.push(samples.data(), static_cast<int32_t>(samples.size()));
    std::vector<int8_t> out(ScopeRing::kSize);
    EXPECT_EQ(ring.read(out.data()), ScopeRing::kSize - 1);
    ring.push(samples.data(), 10);
    EXPECT_EQ(ring.read(out.data()), 10);
    EXPECT_EQ(out[9], 127);
}

}  // namespace
}  // namespace skinthunder
