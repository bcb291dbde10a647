// Which rectangles a frame paints for its dirty region: far-apart rectangles as themselves,
// never as the box around them, unless together they nearly fill it.

#include "platform/vstgui/RepaintPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Rect = cairo_rectangle_int_t;
using Rects = std::vector<Rect>;

bool before(const Rect& a, const Rect& b) {
    return std::tie(a.y, a.x, a.width, a.height) < std::tie(b.y, b.x, b.width, b.height);
}

std::string describe(Rects rects) {
    std::sort(rects.begin(), rects.end(), before);
    std::string text;
    for (const Rect& r : rects)
        text += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                std::to_string(r.height) + ")";
    return text;
}

int64_t areaOf(const Rects& rects) {
    int64_t area = 0;
    for (const Rect& r : rects)
        area += int64_t(r.width) * r.height;
    return area;
}

// The dirty region a frame collects from these invalidations.
cairo_region_t* regionOf(const Rects& rects) {
    cairo_region_t* region = cairo_region_create();
    for (const Rect& r : rects)
        cairo_region_union_rectangle(region, &r);
    return region;
}

// The 16 strip scopes of the mixer, 42 x 28, 53 pixels apart.
Rects stripScopeRow() {
    Rects row;
    for (int k = 0; k < 16; ++k)
        row.push_back({6 + 53 * k, 500, 42, 28});
    return row;
}

Rects with(Rects rects, const Rects& more) {
    rects.insert(rects.end(), more.begin(), more.end());
    return rects;
}

// Points 1 x 1 on a grid, 100 pixels apart.
Rects scatteredPoints(int count) {
    Rects points;
    for (int k = 0; k < count; ++k)
        points.push_back({100 * (k % 9), 100 * (k / 9), 1, 1});
    return points;
}

TEST(RepaintPlanTest, FarApartRectanglesPaintAsThemselvesNearlyFullBoxesAsTheBox) {
    const Rect master{40, 80, 262, 40};
    struct Case {
        const char* name;
        Rects dirty;
        Rects expected;
    };
    const Case cases[] = {
        {"nothing dirty", {}, {}},
        {"one rectangle", {{10, 20, 30, 40}}, {{10, 20, 30, 40}}},
        {"two far apart", {{10, 10, 20, 20}, {500, 400, 20, 20}}, {{10, 10, 20, 20}, {500, 400, 20, 20}}},
        {"two halves of one box", {{0, 0, 50, 40}, {50, 0, 50, 40}}, {{0, 0, 100, 40}}},
        // The region cuts two overlapping rectangles into three bands (2800 of 3600 pixels).
        {"two overlapping", {{0, 0, 40, 40}, {20, 20, 40, 40}}, {{0, 0, 60, 60}}},
        {"a scope row joins into one strip", stripScopeRow(), {{6, 500, 837, 28}}},
        {"the master scope stays apart from the row", with(stripScopeRow(), {master}), {master, {6, 500, 837, 28}}},
        {"the master meters under the master scope join it",
         {master, {40, 124, 262, 10}, {40, 136, 262, 10}},
         {{40, 80, 262, 66}}},
        {"a corner beside a large box joins it", {{0, 0, 100, 100}, {100, 90, 10, 10}}, {{0, 0, 110, 100}}},
        {"four quadrants with gaps of one pixel",
         {{0, 0, 50, 50}, {51, 0, 50, 50}, {0, 51, 50, 50}, {51, 51, 50, 50}},
         {{0, 0, 101, 101}}},
        {"twenty scattered points", scatteredPoints(20), scatteredPoints(20)},
        {"more than 96 pieces paint as their box", scatteredPoints(100), {{0, 0, 801, 1101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_region_t* dirty = regionOf(c.dirty);
        const Rects plan = VSTGUI::planRepaint(dirty);
        EXPECT_EQ(describe(plan), describe(c.expected));

        // Every dirty pixel is painted.
        cairo_region_t* left = cairo_region_copy(dirty);
        for (const Rect& r : plan)
            cairo_region_subtract_rectangle(left, &r);
        EXPECT_TRUE(cairo_region_is_empty(left));
        cairo_region_destroy(left);
        cairo_region_destroy(dirty);
    }
}

TEST(RepaintPlanTest, ScopesAndMetersRepaintWithoutTheKnobsBetweenThem) {
    // The 16 strip scopes along the mixer, the master scope and the two master meters: the box
    // around them is 852 x 376 and holds every knob of the window.
    const Rects dirty =
        with(stripScopeRow(), {{40, 80, 262, 40}, {40, 124, 262, 10}, {40, 136, 262, 10}, {600, 300, 1, 100}});
    cairo_region_t* region = regionOf(dirty);
    const Rects plan = VSTGUI::planRepaint(region);
    cairo_region_destroy(region);
    const int64_t dirtyArea = areaOf(dirty);
    EXPECT_LE(areaOf(plan), dirtyArea * 4 / 3 + 64) << describe(plan);
    EXPECT_GE(plan.size(), 3u) << describe(plan);
}

}  // namespace
