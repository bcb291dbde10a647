#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/effects/FadeTable.h"

namespace skinthunder {
namespace {

// A fade from (vL, vR): at point i the new value y becomes r_i (1 - w_i) + w_i y with
// w_i = sqrt(i / 441) and r_i the ramp falling from v by repeated single-precision
// subtraction of v / 441; it runs over points 0 to 439 (the last point is never used) and
// can start again from new values at any time. Both channels follow their own ramp.
TEST(FadeTable, BlendsEachPointFromTheFallingRampToTheNewValue) {
    struct Case {
        float left;
        float right;
        double y;
    };
    const Case cases[] = {{0.8f, -0.3f, 0.25}, {1.0e-3f, 2.5f, -1.0}, {-0.61f, 0.0f, 0.0}};
    FadeTable fade;
    EXPECT_FALSE(fade.running()) << "a fade runs only once started";
    for (const Case& c : cases) {
        fade.start(c.left, c.right);
        const float from[2] = {c.left, c.right};
        float ramp[2] = {c.left, c.right};
        int points = 0;
        for (int i = 0; fade.running(); ++i, ++points) {
            const double w = std::sqrt(static_cast<double>(i) / FadeTable::kPoints);
            for (int channel = 0; channel < 2; ++channel) {
                const double expected = static_cast<double>(ramp[channel]) * (1.0 - w) + w * c.y;
                ASSERT_EQ(fade.blend(channel, c.y), expected) << "point " << i << " channel " << channel;
                ramp[channel] -= from[channel] / static_cast<float>(FadeTable::kPoints);
            }
            fade.advance();
        }
        EXPECT_EQ(points, FadeTable::kPoints - 1);
    }
}

// A block blended in place takes the same values point by point, and frames after the
// fade's end pass unchanged.
TEST(FadeTable, ABlockIsBlendedAsItsPointsAre) {
    FadeTable byPoint, byBlock;
    byPoint.start(0.9f, -0.4f);
    byBlock.start(0.9f, -0.4f);
    std::vector<float> left(600), right(600);
    for (size_t k = 0; k < left.size(); ++k) {
        left[k] = std::sin(0.05f * static_cast<float>(k));
        right[k] = std::cos(0.07f * static_cast<float>(k));
    }
    std::vector<float> expectedLeft = left, expectedRight = right;
    for (size_t k = 0; k < left.size() && byPoint.running(); ++k) {
        expectedLeft[k] = static_cast<float>(byPoint.blend(0, left[k]));
        expectedRight[k] = static_cast<float>(byPoint.blend(1, right[k]));
        byPoint.advance();
    }
    byBlock.blendBlock(left.data(), right.data(), 256);  // in two blocks
    byBlock.blendBlock(left.data() + 256, right.data() + 256, 344);
    EXPECT_EQ(left, expectedLeft);
    EXPECT_EQ(right, expectedRight);
    EXPECT_FALSE(byBlock.running());
}

}  // namespace
}  // namespace skinthunder
