#pragma once

namespace VSTGUI {

// Coordinates of the kit: doubles, in base coordinates (the editor's 932 x 576 layout) unless a
// function says window pixels. Window pixels = base coordinates x the frame's scale factor.
using CCoord = double;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}

    constexpr CPoint& offset(CCoord dx, CCoord dy) {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr CPoint operator*(CCoord f) const { return {x * f, y * f}; }
    constexpr CPoint operator/(CCoord f) const { return {x / f, y / f}; }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
};

}  // namespace VSTGUI
