/*
 * Chooses the rectangles to paint for a dirty region by greedy clustering. The region's disjoint
 * rectangles become clusters, each holding a bounding box and an exact count of dirty pixels. If
 * the box around all of them nearly fills, or there are more than `kMaxPieces`, that single box is
 * the plan. Otherwise the pair whose joined box wastes the fewest clean pixels is merged, again
 * and again, until no pair's box passes `nearlyFills`, and the remaining boxes are returned.
 */
#include "platform/vstgui/RepaintPlan.h"

#include <algorithm>
#include <cstdint>

namespace VSTGUI {
namespace {

constexpr int64_t kSlackPixels = 64;
constexpr size_t kMaxPieces = 96;

struct Cluster {
    cairo_rectangle_int_t box;
    int64_t dirty;  // dirty pixels inside, counted once
};

int64_t area(const cairo_rectangle_int_t& r) {
    return int64_t(r.width) * int64_t(r.height);
}

cairo_rectangle_int_t boxOf(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Whether `dirty` pixels nearly fill `box` (see the header).
bool nearlyFills(const cairo_rectangle_int_t& box, int64_t dirty) {
    const int64_t boxArea = area(box);
    // Three quarters in integers: a 100×10 box with 760 dirty pixels passes since 3040 ≥ 3000. The
    // slack lets small boxes pass: a 10×10 box with 40 dirty pixels fails the ratio but wastes
    // only 60 ≤ 64 pixels.
    return dirty * 4 >= boxArea * 3 || boxArea - dirty <= kSlackPixels;
}

}  // namespace

std::vector<cairo_rectangle_int_t> planRepaint(const std::vector<cairo_rectangle_int_t>& disjoint) {
    std::vector<Cluster> clusters;
    clusters.reserve(disjoint.size());
    // Empty rectangles are skipped, so they neither count nor widen any box.
    for (const cairo_rectangle_int_t& r : disjoint)
        if (r.width > 0 && r.height > 0)
            clusters.push_back({r, area(r)});
    if (clusters.empty())
        return {};

    Cluster all = clusters.front();
    for (size_t i = 1; i < clusters.size(); ++i)
        all = {boxOf(all.box, clusters[i].box), all.dirty + clusters[i].dirty};
    if (nearlyFills(all.box, all.dirty) || clusters.size() > kMaxPieces)
        return {all.box};

    // Join the pair whose box wastes the fewest pixels, while one passes.
    for (;;) {
        size_t bestA = 0, bestB = 0;
        int64_t bestWaste = -1;
        for (size_t a = 0; a < clusters.size(); ++a) {
            for (size_t b = a + 1; b < clusters.size(); ++b) {
                const cairo_rectangle_int_t box = boxOf(clusters[a].box, clusters[b].box);
                // The sum stays exact because the input pieces are disjoint, even once joined
                // boxes overlap.
                const int64_t dirty = clusters[a].dirty + clusters[b].dirty;
                if (!nearlyFills(box, dirty))
                    continue;
                const int64_t waste = area(box) - dirty;
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        if (bestWaste < 0)
            break;
        clusters[bestA] = {boxOf(clusters[bestA].box, clusters[bestB].box),
                           clusters[bestA].dirty + clusters[bestB].dirty};
        // `bestA` is below `bestB`, so erasing `bestB` leaves the merged cluster's index valid for
        // the next pass.
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(bestB));
    }

    std::vector<cairo_rectangle_int_t> plan;
    plan.reserve(clusters.size());
    for (const Cluster& c : clusters)
        plan.push_back(c.box);
    return plan;
}

std::vector<cairo_rectangle_int_t> planRepaint(const cairo_region_t* dirty) {
    std::vector<cairo_rectangle_int_t> pieces;
    if (!dirty)
        return pieces;
    const int count = cairo_region_num_rectangles(dirty);
    // Clamped to zero so the resize never sees a negative size.
    pieces.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        cairo_region_get_rectangle(dirty, i, &pieces[static_cast<size_t>(i)]);
    return planRepaint(pieces);
}

}  // namespace VSTGUI
