/*
 * Carries out drawing on a cairo context. A stack of saved states holds the clip in device pixels,
 * a clip limit, the origin offset, the font, colours, line settings and alpha factors. Device
 * coordinates are found as (user + offset) * scale, and the cairo matrix is rebuilt from identity
 * each time the state changes. When integral() holds, shapes and text positions snap to whole
 * device pixels. A single Pango layout, made on first use, is reused for all text. `enterView`
 * narrows the clip limit, so later clip changes cannot reach outside the current view.
 */
#include "platform/vstgui/CDrawContext.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CGradient.h"
#include "platform/vstgui/CGraphicsPath.h"
#include "platform/vstgui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr double kRadiansPerDegree = M_PI / 180.0;

}  // namespace

CDrawContext::CDrawContext(cairo_t* cr, const CRect& deviceClip, double scaleFactor)
    : cr_(cr), scale_(scaleFactor > 0 ? scaleFactor : 1), deviceClip_(deviceClip) {
    state_.clip = deviceClip_;
    // The clip and its limit both start at the device clip, so setClipRect can never widen drawing
    // beyond it.
    state_.clipLimit = deviceClip_;
    state_.font = kNormalFont;
    applyClip();
    applyTransform();
}

CDrawContext::~CDrawContext() {
    // The layout exists only if text was drawn or laid out.
    if (layout_)
        g_object_unref(layout_);
}

void CDrawContext::saveGlobalState() {
    stack_.push_back(state_);
}

void CDrawContext::restoreGlobalState() {
    // A restore without a matching save is ignored.
    if (stack_.empty())
        return;
    // The clip is compared before the state is overwritten. Cairo's clip is rebuilt only when it
    // differs, while the transform is always set again because the offset may have changed.
    const bool clipChanged = stack_.back().clip != state_.clip;
    state_ = stack_.back();
    stack_.pop_back();
    if (clipChanged)
        applyClip();
    applyTransform();
}

void CDrawContext::setFont(const CFontDesc* font) {
    // A null font falls back to kNormalFont.
    state_.font = font ? font : kNormalFont;
}

void CDrawContext::setGlobalAlpha(float alpha) {
    state_.globalAlpha = std::clamp(alpha, 0.f, 1.f);
}

void CDrawContext::applyTransform() const {
    // Starting from identity keeps repeated calls from stacking offsets inside cairo.
    cairo_identity_matrix(cr_);
    cairo_scale(cr_, scale_, scale_);
    cairo_translate(cr_, state_.offset.x, state_.offset.y);
}

void CDrawContext::applyClip() const {
    // The clip is stored in device pixels, so it is set under the identity matrix. Negative sizes
    // become 0, so an inverted clip hides everything.
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    const CRect& c = state_.clip;
    cairo_rectangle(cr_, c.left, c.top, std::max(0.0, c.getWidth()), std::max(0.0, c.getHeight()));
    cairo_clip(cr_);
    applyTransform();
}

void CDrawContext::setClipRect(const CRect& clip) {
    // Whole device pixels, so neighbouring views tile without gaps or overlaps at any zoom.
    CRect device((clip.left + state_.offset.x) * scale_, (clip.top + state_.offset.y) * scale_,
                 (clip.right + state_.offset.x) * scale_, (clip.bottom + state_.offset.y) * scale_);
    // With scale 1.5 and offset 10, an edge at user x = 3 becomes 19.5 and rounds to 20. A
    // neighbour whose edge is also at 3 rounds the same way.
    device =
        CRect(std::round(device.left), std::round(device.top), std::round(device.right), std::round(device.bottom));
    // The clip cannot reach outside the limit set by the enclosing view.
    device.bound(state_.clipLimit);
    state_.clip = device;
    applyClip();
}

void CDrawContext::enterView(const CRect& clip, float alpha) {
    setClipRect(clip);
    // Nested views multiply their alpha into alphaBase: 0.5 inside 0.5 gives 0.25. Each view then
    // starts with its own globalAlpha set to 1.
    state_.clipLimit = state_.clip;
    state_.alphaBase *= std::clamp(alpha, 0.f, 1.f);
    state_.globalAlpha = 1.f;
}

CRect CDrawContext::getClipRect() const {
    const CRect& c = state_.clip;
    // The inverse of setClipRect's mapping, in the current user coordinates, without its rounding.
    return CRect(c.left / scale_ - state_.offset.x, c.top / scale_ - state_.offset.y,
                 c.right / scale_ - state_.offset.x, c.bottom / scale_ - state_.offset.y);
}

void CDrawContext::offsetOrigin(const CPoint& delta) {
    state_.offset = state_.offset + delta;
    applyTransform();
}

void CDrawContext::setSource(const CColor& color) const {
    // The colour's own alpha is scaled by the context's alpha().
    cairo_set_source_rgba(cr_, color.normRed(), color.normGreen(), color.normBlue(), color.normAlpha() * alpha());
}

CPoint CDrawContext::snap(const CPoint& p, bool forStroke) const {
    if (!integral())
        return p;
    // To device pixels, snap, and back.
    double x = (p.x + state_.offset.x) * scale_;
    double y = (p.y + state_.offset.y) * scale_;
    // The stroke width in device pixels, at least 1.
    const double width = std::max(1.0, std::round(state_.lineWidth * scale_));
    const bool centre = forStroke && (static_cast<int>(width) % 2 == 1);
    // Odd-width strokes are centred on a pixel centre so that they cover whole pixels. Fills and
    // even widths snap to pixel edges. At scale 1 with width 1, x = 5.2 becomes 5.5 for a stroke
    // and 5 for a fill.
    x = centre ? std::floor(x) + 0.5 : std::round(x);
    y = centre ? std::floor(y) + 0.5 : std::round(y);
    return {x / scale_ - state_.offset.x, y / scale_ - state_.offset.y};
}

void CDrawContext::prepareStroke() const {
    cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    double width = state_.lineWidth;
    if (integral())
        width = std::max(1.0, std::round(width * scale_)) / scale_;
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    if (state_.lineStyle == kLineOnOffDash) {
        // Dash and gap lengths are each three line widths.
        const double dash[] = {3 * width, 3 * width};
        cairo_set_dash(cr_, dash, 2, 0);
    } else {
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    setSource(state_.frameColor);
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end) {
    // A line width of zero or less draws nothing.
    if (state_.lineWidth <= 0)
        return;
    prepareStroke();
    CPoint a = start;
    CPoint b = end;
    if (integral()) {
        // Horizontal and vertical lines cover the pixels from start up to (not including) end.
        if (a.y == b.y) {
            // The cross axis is snapped like a stroke and the ends like edges. With butt caps, a
            // width-1 line from (0,5) to (4,5) covers pixels 0..3 of row 5.
            const CPoint ca = snap(a, true);
            a = {snap(a, false).x, ca.y};
            b = {snap(b, false).x, ca.y};
        } else if (a.x == b.x) {
            const CPoint ca = snap(a, true);
            a = {ca.x, snap(a, false).y};
            b = {ca.x, snap(b, false).y};
        } else {
            a = snap(a, true);
            b = snap(b, true);
        }
    }
    cairo_new_path(cr_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_stroke(cr_);
}

void CDrawContext::drawLines(const std::vector<std::pair<CPoint, CPoint>>& lines) {
    for (const auto& line : lines)
        drawLine(line.first, line.second);
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    if (points.size() < 2)
        return;
    // Each pass snaps the points again because fill and stroke snap differently.
    const auto trace = [&](bool forStroke) {
        cairo_new_path(cr_);
        bool first = true;
        for (const CPoint& raw : points) {
            const CPoint p = snap(raw, forStroke);
            if (first)
                cairo_move_to(cr_, p.x, p.y);
            else
                cairo_line_to(cr_, p.x, p.y);
            first = false;
        }
        // The polygon is always closed back to its first point.
        cairo_close_path(cr_);
    };
    if (style != kDrawStroked) {
        cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        setSource(state_.fillColor);
        trace(false);
        cairo_fill(cr_);
    }
    if (style != kDrawFilled && state_.lineWidth > 0) {
        prepareStroke();
        trace(true);
        cairo_stroke(cr_);
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    if (rect.isEmpty())
        return;
    // The corners snap to pixel edges, so a fill covers exactly the rect's device pixels.
    const CPoint tl = snap(rect.getTopLeft(), false);
    const CPoint br = snap(rect.getBottomRight(), false);
    if (style != kDrawStroked) {
        cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        setSource(state_.fillColor);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, tl.x, tl.y, br.x - tl.x, br.y - tl.y);
        cairo_fill(cr_);
    }
    if (style != kDrawFilled && state_.lineWidth > 0) {
        prepareStroke();
        // The border is inset by half the line width so it lies wholly inside the rect. For rect
        // 0..10 with width 1, the path runs 0.5..9.5 and covers pixels 0..9.
        const double half = cairo_get_line_width(cr_) / 2;
        const double w = br.x - tl.x - 2 * half;
        const double h = br.y - tl.y - 2 * half;
        // A rect narrower or shorter than two half-widths cannot hold an inset border, so it is
        // filled solid in the frame colour.
        if (w < 0 || h < 0) {
            // Thinner than the line: fill what there is.
            setSource(state_.frameColor);
            cairo_new_path(cr_);
            cairo_rectangle(cr_, tl.x, tl.y, br.x - tl.x, br.y - tl.y);
            cairo_fill(cr_);
            return;
        }
        cairo_new_path(cr_);
        cairo_rectangle(cr_, tl.x + half, tl.y + half, w, h);
        cairo_stroke(cr_);
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    drawArc(rect, 0, 360, style);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style) {
    if (rect.isEmpty())
        return;
    // A span of 360 degrees or more draws a closed full ellipse.
    const bool full = std::fabs(endAngle - startAngle) >= 360.f;
    const auto trace = [&](const CRect& r, bool pie) {
        cairo_new_path(cr_);
        const double w = r.getWidth();
        const double h = r.getHeight();
        if (!(w > 0) || !(h > 0))
            return false;
        cairo_save(cr_);
        // A unit circle is scaled into the rect to form the ellipse. The restore comes before the
        // fill or stroke, so the line width is not distorted by this scaling.
        cairo_translate(cr_, r.left + w / 2, r.top + h / 2);
        cairo_scale(cr_, w / 2, h / 2);
        // A partial pie starts at the centre, so filling it gives a wedge.
        if (pie && !full)
            cairo_move_to(cr_, 0, 0);
        // Angles are in degrees from the +x axis. Positive angles turn toward +y, which points
        // down.
        cairo_arc(cr_, 0, 0, 1, startAngle * kRadiansPerDegree,
                  full ? startAngle * kRadiansPerDegree + 2 * M_PI : endAngle * kRadiansPerDegree);
        if (pie || full)
            cairo_close_path(cr_);
        cairo_restore(cr_);
        return true;
    };
    const CRect r(snap(rect.getTopLeft(), false), snap(rect.getBottomRight(), false) - snap(rect.getTopLeft(), false));
    if (style != kDrawStroked) {
        cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        setSource(state_.fillColor);
        if (trace(r, true))
            cairo_fill(cr_);
    }
    if (style != kDrawFilled && state_.lineWidth > 0) {
        prepareStroke();
        const double half = cairo_get_line_width(cr_) / 2;
        CRect inner = r;
        // The outline is inset by half the line width so it stays inside the rect.
        inner.inset(half, half);
        if (trace(inner, false))
            cairo_stroke(cr_);
    }
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
    const CPoint p = snap(point, false);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    setSource(color);
    cairo_new_path(cr_);
    // The point covers exactly one device pixel.
    cairo_rectangle(cr_, p.x, p.y, 1 / scale_, 1 / scale_);
    cairo_fill(cr_);
}

void CDrawContext::clearRect(const CRect& rect) {
    if (rect.isEmpty())
        return;
    cairo_save(cr_);
    // The CLEAR operator makes the pixels transparent. save/restore keeps this operator change
    // from affecting later drawing.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    const CPoint tl = snap(rect.getTopLeft(), false);
    const CPoint br = snap(rect.getBottomRight(), false);
    cairo_rectangle(cr_, tl.x, tl.y, br.x - tl.x, br.y - tl.y);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

CGraphicsPath* CDrawContext::createGraphicsPath() {
    return new CGraphicsPath();
}

CGraphicsPath* CDrawContext::createRoundRectGraphicsPath(const CRect& rect, CCoord radius) {
    auto* path = new CGraphicsPath();
    path->addRoundRect(rect, radius);
    return path;
}

void CDrawContext::drawGraphicsPath(const CGraphicsPath* path, PathDrawMode mode) {
    if (!path || path->isEmpty())
        return;
    cairo_new_path(cr_);
    path->apply(cr_);
    if (mode == kPathStroked) {
        if (state_.lineWidth <= 0)
            return;
        prepareStroke();
        cairo_stroke(cr_);
    } else {
        cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        // Even-odd leaves the overlaps of sub-paths unfilled, while winding fills them.
        cairo_set_fill_rule(cr_, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setSource(state_.fillColor);
        cairo_fill(cr_);
        // The fill rule is set back to winding so later fills are not affected.
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    }
}

void CDrawContext::fillLinearGradient(const CGraphicsPath* path, const CGradient& gradient, const CPoint& start,
                                      const CPoint& end, bool evenOdd) {
    if (!path || path->isEmpty() || gradient.getColorStops().empty())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& stop : gradient.getColorStops()) {
        const CColor& c = stop.second;
        // Each stop's alpha is scaled by the context's alpha().
        cairo_pattern_add_color_stop_rgba(pattern, stop.first, c.normRed(), c.normGreen(), c.normBlue(),
                                          c.normAlpha() * alpha());
    }
    cairo_new_path(cr_);
    path->apply(cr_);
    cairo_set_antialias(cr_, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    // Cairo keeps its own reference to a source it is using, so the pattern can be released here.
    cairo_pattern_destroy(pattern);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha) {
    if (!bitmap || dest.isEmpty())
        return;
    double imageScale = 1;
    // The bitmap supplies a surface for this scale and reports that image's own scale in
    // imageScale.
    cairo_surface_t* surface = bitmap->getSurface(scale_, &imageScale);
    if (!surface)
        return;
    const CPoint tl = snap(dest.getTopLeft(), false);
    const CPoint br = snap(dest.getBottomRight(), false);
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, tl.x, tl.y, br.x - tl.x, br.y - tl.y);
    cairo_clip(cr_);
    // The offset shifts which part of the image shows in dest. Scaling by 1/imageScale turns image
    // pixels into user units. A 2x image at scale 2 lands one image pixel per device pixel.
    cairo_translate(cr_, tl.x - offset.x, tl.y - offset.y);
    cairo_scale(cr_, 1 / imageScale, 1 / imageScale);
    cairo_set_source_surface(cr_, surface, 0, 0);
    // One image pixel per device pixel: copy exactly; otherwise smooth.
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             std::fabs(imageScale - scale_) < 1e-9 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // The caller's alpha is clamped and then multiplied by the context's alpha().
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.f, 1.f) * this->alpha());
    cairo_restore(cr_);
}

PangoLayout* CDrawContext::layout() {
    if (!layout_) {
        layout_ = pango_cairo_create_layout(cr_);
        // After the context's font options change, pango_layout_context_changed must be called for
        // the layout to use them.
        TextLayout::applyFontOptions(pango_layout_get_context(layout_));
        pango_layout_context_changed(layout_);
    }
    return layout_;
}

void CDrawContext::drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align, bool antialias) {
    if (text.empty() || rect.isEmpty())
        return;
    PangoLayout* l = layout();
    TextLayout::setup(l, text, state_.font);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    // Pango's extents are in PANGO_SCALE units, so they are converted to user units.
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - width) / 2;
    else if (align == kRightText)
        x = rect.right - width;
    // Subtracting logical.x lines up the text's logical left edge with x. The text is centred
    // vertically by its logical height.
    showLayout(CPoint(x - static_cast<double>(logical.x) / PANGO_SCALE, rect.top + (rect.getHeight() - height) / 2),
               antialias);
}

void CDrawContext::drawString(const std::string& text, const CPoint& point, bool antialias) {
    if (text.empty())
        return;
    PangoLayout* l = layout();
    TextLayout::setup(l, text, state_.font);
    // point is the baseline, so the layout's top sits one baseline height above it.
    const double baseline = static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE;
    showLayout(CPoint(point.x, point.y - baseline), antialias);
}

void CDrawContext::showLayout(const CPoint& topLeft, bool antialias) {
    PangoLayout* l = layout();
    const CPoint at = snap(topLeft, false);
    // Antialiasing is turned off only for this draw. The shared layout's normal options are put
    // back after it.
    if (!antialias) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pango_layout_get_context(l), options);
        cairo_font_options_destroy(options);
        pango_layout_context_changed(l);
    }
    setSource(state_.fontColor);
    cairo_new_path(cr_);
    cairo_move_to(cr_, at.x, at.y);
    // The layout is updated to the current transform before it is shown.
    pango_cairo_update_layout(cr_, l);
    pango_cairo_show_layout(cr_, l);
    // Clearing the path drops the current point that the move before showing left behind.
    cairo_new_path(cr_);
    if (!antialias) {
        TextLayout::applyFontOptions(pango_layout_get_context(l));
        pango_layout_context_changed(l);
    }
}

CCoord CDrawContext::getStringWidth(const std::string& text) {
    double width = 0;
    // The text is measured with the current font through TextLayout, without touching this
    // context's layout.
    TextLayout::measure(text, state_.font, &width, nullptr);
    return width;
}

}  // namespace VSTGUI
