#pragma once

// Which rectangles a platform frame paints for its dirty region.
//
// Every painted rectangle costs a walk of the view tree, a cairo group and the drawing of every
// view it touches, so two costs meet: many small rectangles each pay the walk, and one large
// rectangle around them repaints every view in between (knobs, texts) although nothing there
// changed. The rule: rectangles far apart (the strip scopes of a mixer and the master scope of
// another panel) paint as themselves; rectangles that together nearly fill the box around them
// (the bands a region makes of two overlapping rectangles, scopes side by side in one row) paint
// as that box. "Nearly fill": the dirty pixels cover at least three quarters of the box, or all
// but 64 pixels of it. The region's pieces are joined pairwise while a pair's box passes that
// test (the closest pair first), so a cluster is painted in one go and a far cluster on its
// own. A region of more than 96 pieces is painted as its box: walking the tree for each would
// cost more than the box. Joined boxes may overlap, so a few pixels can be painted twice.
//
// The X11 binding and the offscreen frame follow this one rule.

#include <cairo.h>

#include <vector>

namespace VSTGUI {

// The rectangles (window pixels) to paint for `dirty`; empty for an empty region. Their union
// holds the whole region.
std::vector<cairo_rectangle_int_t> planRepaint(const cairo_region_t* dirty);

// The same for a list of rectangles that do not overlap (a region's own rectangles).
std::vector<cairo_rectangle_int_t> planRepaint(const std::vector<cairo_rectangle_int_t>& disjoint);

}  // namespace VSTGUI
