/*
 * Records path elements as a list and replays them into a cairo context only when drawn, so one
 * path can be drawn into several contexts or under different transformations. The add methods drop
 * empty rectangles and clamp round-rect radii as they record. `apply` turns each recorded element
 * into the matching cairo calls in order. CGradient's colour stops are also kept here, sorted by
 * offset.
 */
#include "platform/vstgui/CGraphicsPath.h"

#include "platform/vstgui/CGradient.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr double kRadiansPerDegree = M_PI / 180.0;

// Cairo's angles already run clockwise on screen (y down), 0 to the right.
void ellipseArc(cairo_t* cr, const CRect& r, double startDegrees, double endDegrees, bool clockwise) {
    const double w = r.getWidth();
    const double h = r.getHeight();
    if (!(w > 0) || !(h > 0))
        return;
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    // When the context has a current point, cairo first draws a line from it to the arc's start;
    // this is how an Arc element joins the subpath.
    if (clockwise)
        cairo_arc(cr, 0, 0, 1, startDegrees * kRadiansPerDegree, endDegrees * kRadiansPerDegree);
    else
        cairo_arc_negative(cr, 0, 0, 1, startDegrees * kRadiansPerDegree, endDegrees * kRadiansPerDegree);
    cairo_restore(cr);
}

}  // namespace

void CGraphicsPath::beginSubpath(const CPoint& start) {
    elements_.push_back({Kind::Move, {}, start});
}
void CGraphicsPath::addLine(const CPoint& to) {
    elements_.push_back({Kind::Line, {}, to});
}
void CGraphicsPath::closeSubpath() {
    elements_.push_back({Kind::Close, {}, {}});
}

void CGraphicsPath::addRect(const CRect& rect) {
    if (!rect.isEmpty())
        elements_.push_back({Kind::Rect, rect, {}});
}

void CGraphicsPath::addRoundRect(const CRect& rect, CCoord radius) {
    if (rect.isEmpty())
        return;
    // For example, a 10 x 4 rectangle with radius 5 gets min(5, 5, 2) = 2, and a negative radius
    // becomes 0, which falls through to a plain rectangle.
    radius = std::min({std::max<CCoord>(radius, 0), rect.getWidth() / 2, rect.getHeight() / 2});
    if (!(radius > 0)) {
        addRect(rect);
        return;
    }
    Element e{Kind::RoundRect, rect, {}};
    e.a = radius;
    elements_.push_back(e);
}

void CGraphicsPath::addEllipse(const CRect& rect) {
    if (!rect.isEmpty())
        elements_.push_back({Kind::Ellipse, rect, {}});
}

void CGraphicsPath::addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise) {
    if (rect.isEmpty())
        return;
    Element e{Kind::Arc, rect, {}};
    e.a = startAngle;
    e.b = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
}

void CGraphicsPath::apply(cairo_t* cr) const {
    for (const Element& e : elements_) {
        const CRect& r = e.rect;
        switch (e.kind) {
            case Kind::Move:
                cairo_move_to(cr, e.point.x, e.point.y);
                break;
            case Kind::Line:
                // A line with no current point before it starts a new subpath at its point
                // instead.
                if (cairo_has_current_point(cr))
                    cairo_line_to(cr, e.point.x, e.point.y);
                else
                    cairo_move_to(cr, e.point.x, e.point.y);
                break;
            case Kind::Close:
                cairo_close_path(cr);
                break;
            case Kind::Rect:
                cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
                break;
            case Kind::RoundRect: {
                const double rad = e.a;
                // Starts a new subpath so no line joins the previous point; the four corner arcs
                // run clockwise from the top-right, and cairo joins them with the straight sides.
                cairo_new_sub_path(cr);
                cairo_arc(cr, r.right - rad, r.top + rad, rad, -M_PI / 2, 0);
                cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0, M_PI / 2);
                cairo_arc(cr, r.left + rad, r.bottom - rad, rad, M_PI / 2, M_PI);
                cairo_arc(cr, r.left + rad, r.top + rad, rad, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                break;
            }
            case Kind::Ellipse:
                cairo_new_sub_path(cr);
                ellipseArc(cr, r, 0, 360, true);
                cairo_close_path(cr);
                break;
            // No new subpath here, unlike Ellipse, so the arc stays joined by a line to the
            // current subpath.
            case Kind::Arc:
                ellipseArc(cr, r, e.a, e.b, e.clockwise);
                break;
        }
    }
}

CGradient::CGradient(double offset1, double offset2, const CColor& color1, const CColor& color2) {
    addColorStop(offset1, color1);
    addColorStop(offset2, color2);
}

void CGradient::addColorStop(double offset, const CColor& color) {
    // An offset of 1.3 is stored as 1.0.
    offset = std::clamp(offset, 0.0, 1.0);
    // upper_bound puts a new stop after any stops with an equal offset, so stops sharing an offset
    // keep the order they were added in.
    const auto at = std::upper_bound(stops_.begin(), stops_.end(), offset,
                                     [](double o, const std::pair<double, CColor>& s) { return o < s.first; });
    stops_.insert(at, {offset, color});
}

}  // namespace VSTGUI
