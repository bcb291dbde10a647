#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CRect.h"

#include <cairo.h>

#include <vector>

namespace VSTGUI {

// A path of lines, arcs and rectangles in the coordinates of the context that draws it.
// Made by CDrawContext::createGraphicsPath (or directly); drawn with drawGraphicsPath (filled or
// stroked) or fillLinearGradient.
class CGraphicsPath : public CBaseObject {
public:
    CGraphicsPath() = default;

    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    void closeSubpath();
    void addRect(const CRect& rect);
    // A rectangle with rounded corners of `radius`; radius 0 or negative gives a plain
    // rectangle; a radius over half the shorter side is cut to it. Empty rectangles add nothing.
    void addRoundRect(const CRect& rect, CCoord radius);
    void addEllipse(const CRect& rect);
    // An arc of the ellipse in `rect` from `startAngle` to `endAngle` (degrees, 0 to the right,
    // clockwise on screen when `clockwise`), joined to the current subpath by a line.
    void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise = true);

    bool isEmpty() const { return elements_.empty(); }

    // Replays the path into a cairo context (current transformation applies).
    void apply(cairo_t* cr) const;

private:
    enum class Kind { Move, Line, Close, Rect, RoundRect, Ellipse, Arc };
    struct Element {
        Kind kind;
        CRect rect;
        CPoint point;
        double a = 0;
        double b = 0;
        bool clockwise = true;
    };
    std::vector<Element> elements_;
};

}  // namespace VSTGUI
