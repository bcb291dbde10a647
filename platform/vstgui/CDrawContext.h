#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"

#include <cairo.h>

#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace VSTGUI {

class CBitmap;
class CFontDesc;
class CGradient;
class CGraphicsPath;

// Drawing modes: aliased (whole pixels, no smoothing), anti-aliased; either may add
// kNonIntegralMode, which keeps coordinates as given instead of snapping them to whole pixels.
enum CDrawModeFlags : int32_t { kAliasing = 0, kAntiAliasing = 1, kNonIntegralMode = 0xF000 };

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

enum CLineStyle { kLineSolid = 0, kLineOnOffDash };

// A drawing surface of the kit on cairo. Coordinates are those of the view being drawn (the
// frame moves the origin for each container and scales by its zoom). State (colours, font,
// line width and style, draw mode, global alpha, clip) is saved and restored as a whole.
//
// Geometry: a filled rectangle covers exactly the pixels of left <= x < right,
// top <= y < bottom; a stroked one of line width 1 outlines the pixels just inside that
// rectangle, so a view's frame stays inside the view. Lines run between pixel centres in
// aliased mode. Angles are degrees, 0 to the right, growing clockwise on screen.
class CDrawContext : public CBaseObject {
public:
    // Draws into `cr` (device pixels, not owned); `scaleFactor` maps our coordinates to device
    // pixels. `deviceClip` (device pixels) bounds every clip set later.
    CDrawContext(cairo_t* cr, const CRect& deviceClip, double scaleFactor);

    cairo_t* getCairo() const { return cr_; }
    double getScaleFactor() const { return scale_; }

    // State.
    void saveGlobalState();
    void restoreGlobalState();
    void setDrawMode(int32_t mode) { state_.drawMode = mode; }
    int32_t getDrawMode() const { return state_.drawMode; }
    void setLineWidth(CCoord width) { state_.lineWidth = width < 0 ? 0 : width; }
    CCoord getLineWidth() const { return state_.lineWidth; }
    void setLineStyle(CLineStyle style) { state_.lineStyle = style; }
    void setFillColor(const CColor& color) { state_.fillColor = color; }
    const CColor& getFillColor() const { return state_.fillColor; }
    void setFrameColor(const CColor& color) { state_.frameColor = color; }
    const CColor& getFrameColor() const { return state_.frameColor; }
    void setFontColor(const CColor& color) { state_.fontColor = color; }
    const CColor& getFontColor() const { return state_.fontColor; }
    void setFont(const CFontDesc* font);
    const CFontDesc* getFont() const { return state_.font; }
    // Alpha (0..1) of everything drawn from now on, on top of the alpha of the views this
    // one is nested in.
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return state_.globalAlpha; }

    // The clip, in current coordinates; never larger than the paint's own dirty area.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;
    // Moves the origin (the frame does this for each container).
    void offsetOrigin(const CPoint& delta);
    // Used by containers before drawing a child: clips to `clip` for good (a later
    // setClipRect cannot leave it until the state is restored) and multiplies the child's alpha
    // into everything it draws.
    void enterView(const CRect& clip, float alpha);
    CPoint getOffset() const { return state_.offset; }

    // Shapes.
    void drawLine(const CPoint& start, const CPoint& end);
    void drawLines(const std::vector<std::pair<CPoint, CPoint>>& lines);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // The pie segment (filled) or arc (stroked) of the ellipse in `rect` from `startAngle` to
    // `endAngle`, clockwise.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);
    // Fills the whole clip with transparency (offscreen contexts start from a clear surface).
    void clearRect(const CRect& rect);

    // Paths.
    CGraphicsPath* createGraphicsPath();  // caller owns one reference
    CGraphicsPath* createRoundRectGraphicsPath(const CRect& rect, CCoord radius);
    enum PathDrawMode { kPathFilled = 0, kPathFilledEvenOdd, kPathStroked };
    void drawGraphicsPath(const CGraphicsPath* path, PathDrawMode mode = kPathFilled);
    // Fills `path` with a linear gradient running from `start` to `end`.
    void fillLinearGradient(const CGraphicsPath* path, const CGradient& gradient, const CPoint& start,
                            const CPoint& end, bool evenOdd = false);

    // Images: the part of `bitmap` from `offset` (bitmap coordinates) drawn into `dest`,
    // unscaled, at `alpha` times the global alpha. A 0 x 0 bitmap draws nothing.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);

    // Text (UTF-8) in the font and font colour: one line aligned in `rect` and centred
    // vertically; or with its baseline starting at `point`.
    void drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    void drawString(const std::string& text, const CPoint& point, bool antialias = true);
    CCoord getStringWidth(const std::string& text);

protected:
    ~CDrawContext() override;

private:
    struct State {
        CColor fillColor{255, 255, 255, 255};
        CColor frameColor{0, 0, 0, 255};
        CColor fontColor{0, 0, 0, 255};
        const CFontDesc* font = nullptr;
        CCoord lineWidth = 1;
        CLineStyle lineStyle = kLineSolid;
        int32_t drawMode = kAliasing;
        float globalAlpha = 1.f;
        float alphaBase = 1.f;  // product of the alphas of the views we are nested in
        CPoint offset;
        CRect clip;       // device pixels
        CRect clipLimit;  // device pixels: no clip is ever larger
    };
    cairo_t* cr_;
    double scale_;
    CRect deviceClip_;
    State state_;
    std::vector<State> stack_;
    PangoLayout* layout_ = nullptr;

    void applyTransform() const;
    void applyClip() const;
    void setSource(const CColor& color) const;
    float alpha() const { return state_.globalAlpha * state_.alphaBase; }
    void prepareStroke() const;
    bool integral() const { return (state_.drawMode & kNonIntegralMode) == 0; }
    bool antialiased() const { return (state_.drawMode & kAntiAliasing) != 0; }
    // Snaps a point to the device pixel grid (to pixel centres for odd stroke widths).
    CPoint snap(const CPoint& p, bool forStroke) const;
    PangoLayout* layout();
    void showLayout(const CPoint& topLeft, bool antialias);
};

}  // namespace VSTGUI
