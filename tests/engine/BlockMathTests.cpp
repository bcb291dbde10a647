#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/BlockMath.h"

namespace skinthunder::block {
namespace {

// One value placed at each frame of a block in turn, in either channel, among values at
// the bound: the block is within the bound exactly when that value is. Blocks of 1, 4,
// 7 and 256 frames put it in the four-frame steps and in the frames after them.
TEST(BlockMath, WithinBoundFindsEveryValueBeyondItOrNaN) {
    constexpr float kBound = 1.0e6f;
    struct Case {
        float value;
        bool within;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, true},           {-kBound, true}, {kBound, true}, {1.0000001e6f, false},
        {-1.0000001e6f, false}, {inf, false},    {-inf, false},  {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const int count : {1, 4, 7, 256}) {
        for (const Case& c : cases) {
            for (int channel = 0; channel < 2; ++channel) {
                for (int at = 0; at < count; ++at) {
                    std::vector<float> left(count, kBound), right(count, -kBound);
                    (channel == 0 ? left : right)[at] = c.value;
                    ASSERT_EQ(withinBound(left.data(), right.data(), count, kBound), c.within)
                        << c.value << " at frame " << at << " of " << count << ", channel " << channel;
                }
            }
        }
    }
    EXPECT_TRUE(withinBound(nullptr, nullptr, 0, kBound)) << "an empty block";
}

}  // namespace
}  // namespace skinthunder::block
