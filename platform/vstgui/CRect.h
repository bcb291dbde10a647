#pragma once

#include "platform/vstgui/CPoint.h"

#include <algorithm>

namespace VSTGUI {

// A rectangle of four doubles, left/top inclusive and right/bottom exclusive: a point is inside
// when left <= x < right and top <= y < bottom. A rectangle whose right is not greater than its
// left (or bottom not greater than top) is empty: it contains no point, draws nothing and
// intersects nothing. Such rectangles are kept as given (never silently swapped), so callers
// see what they set; `normalize` is there for whoever wants the swap.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getSize() const { return {right - left, bottom - top}; }
    constexpr CPoint getCenter() const { return {(left + right) / 2, (top + bottom) / 2}; }

    constexpr bool isEmpty() const { return !(right > left) || !(bottom > top); }

    constexpr CRect& setWidth(CCoord w) {
        right = left + w;
        return *this;
    }
    constexpr CRect& setHeight(CCoord h) {
        bottom = top + h;
        return *this;
    }
    constexpr CRect& setTopLeft(const CPoint& p) {
        const CPoint size = getSize();
        left = p.x;
        top = p.y;
        right = p.x + size.x;
        bottom = p.y + size.y;
        return *this;
    }
    constexpr CRect& offset(CCoord dx, CCoord dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& d) { return offset(d.x, d.y); }
    constexpr CRect& moveTo(CCoord x, CCoord y) { return setTopLeft({x, y}); }
    constexpr CRect& inset(CCoord dx, CCoord dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    constexpr CRect& scale(CCoord f) {
        left *= f;
        top *= f;
        right *= f;
        bottom *= f;
        return *this;
    }
    constexpr CRect& normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }

    // Half-open hit test.
    constexpr bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& o) const {
        return !isEmpty() && !o.isEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // Makes this the overlap of both; an empty result keeps right = left / bottom = top.
    constexpr CRect& bound(const CRect& o) {
        left = std::max(left, o.left);
        top = std::max(top, o.top);
        right = std::max(left, std::min(right, o.right));
        bottom = std::max(top, std::min(bottom, o.bottom));
        return *this;
    }
    // Makes this the smallest rectangle holding both; an empty operand adds nothing.
    constexpr CRect& unite(const CRect& o) {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return *this = o;
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
        return *this;
    }

    constexpr bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

}  // namespace VSTGUI
