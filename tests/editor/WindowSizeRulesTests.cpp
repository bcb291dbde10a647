// The window's size rules as tables: zoomed sizes, the resize grip's constraint, the host
// names that size by zoom and the knobs' drag range. Expected values are worked out by hand
// from the base size 932 x 576, the aspect 1.6180555555555556 and the minimum 699 x 432.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/WindowSizeRules.h"

namespace skinthunder {
namespace {

TEST(WindowSizeRules, ZoomedSizesRoundHalvesAwayFromZero) {
    struct Case {
        double zoom;
        int32_t width, height;
    };
    // 0.6 x 576 = 345.6 -> 346; 0.75 x 932 = 699; 1.125 x 932 = 1048.5 -> 1049, 1.125 x 576 = 648.
    for (const Case& c : {Case{1.0, 932, 576}, Case{1.25, 1165, 720}, Case{1.5, 1398, 864}, Case{2.0, 1864, 1152},
                          Case{0.75, 699, 432}, Case{0.6, 559, 346}, Case{1.125, 1049, 648}}) {
        EXPECT_EQ(zoomedWindowSize(c.zoom), (PixelSize{c.width, c.height})) << c.zoom;
    }
}

TEST(WindowSizeRules, TheGripKeepsTheAspectAndTheMinimum) {
    struct Case {
        double scale, x, y;
        int32_t width, height;
    };
    const Case cases[] = {
        {1.0, 1000, 500, 809, 500},     // wider than the aspect: 500 x 1.618... = 809.03
        {1.0, 1000, 700, 1000, 619},    // taller: 1000 / 1.618... = 618.03, raised to 619
        {1.0, 500, 300, 699, 432},      // below the minimum
        {1.0, 932, 576, 932, 576},      // the base size keeps its aspect: 932 / 1.618... = 576.0
        {1.25, 800, 400, 809, 500},     // the frame's scale first: 1000 x 500
        {1.0, 1000, 0, 1000, 619},      // no height: the height follows the width
        {1.0, 699, 431, 699, 432},      // one pixel short of the minimum height
        {2.0, 699.4, 432.2, 1398, 864}  // 1398.8 x 864.4 rounded to 1399 x 864, then 864 x 1.618... = 1398.0
    };
    for (const Case& c : cases)
        EXPECT_EQ(constrainedWindowSize(c.scale, c.x, c.y), (PixelSize{c.width, c.height}))
            << c.scale << " " << c.x << "x" << c.y;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(constrainedWindowSize(1.0, nan, 500), (PixelSize{699, 432}));
}

TEST(WindowSizeRules, HostsThatSizeByZoomAreFoundByNameInAnyCase) {
    struct Case {
        const char* name;
        bool ableton, renoise;
    };
    for (const Case& c :
         {Case{"Ableton Live 11", true, false}, Case{"ABLETON", true, false}, Case{"Renoise", false, true},
          Case{"RENOISE 3.4", false, true}, Case{"AudioPluginServer64", false, true},
          Case{"audiopluginserver64.exe", false, true}, Case{"AudioPluginServer32", false, false},
          Case{"REAPER", false, false}, Case{"", false, false}}) {
        EXPECT_EQ(isAbletonHost(c.name), c.ableton) << c.name;
        EXPECT_EQ(isRenoiseHost(c.name), c.renoise) << c.name;
        EXPECT_EQ(hostSizesByZoom(c.name), c.ableton || c.renoise) << c.name;
    }
}

TEST(WindowSizeRules, KnobDragRangeRunsFrom512PixelsAtSpeedZeroTo128AtFullSpeed) {
    struct Case {
        double speed;
        int32_t range;
    };
    // int((1 - v) x 384 + 128): 0.5 -> 320, 0.3 -> int(396.8) = 396.
    for (const Case& c : {Case{1.0, 128}, Case{0.0, 512}, Case{0.5, 320}, Case{0.3, 396}, Case{-1.0, 512},
                          Case{2.0, 128}, Case{std::numeric_limits<double>::quiet_NaN(), 128}}) {
        EXPECT_EQ(knobDragRange(c.speed), c.range) << c.speed;
    }
}

}  // namespace
}  // namespace skinthunder
