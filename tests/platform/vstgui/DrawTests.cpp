// Pixel checks of the drawing context at chosen points: geometry of fills and frames, arc
// direction, rounded rectangles, gradients, clipping, alpha, bitmaps with offsets, text
// alignment by measured width.
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CGradient.h"
#include "platform/vstgui/CGraphicsPath.h"
#include "platform/vstgui/COffscreenContext.h"
#include "tests/platform/vstgui/KitFixture.h"

#include <cmath>
#include <functional>

using namespace kit_test;

namespace {

// Draws whatever the test gives it, in its own rectangle.
class PaintView : public CView {
public:
    PaintView(const CRect& r, std::function<void(CDrawContext*, const CRect&)> paint) : CView(r), paint_(paint) {}
    // The callback gets the view's own rectangle from getViewSize, so tests draw in the
    // coordinates they placed the view at.
    void draw(CDrawContext* context) override { paint_(context, getViewSize()); }

private:
    std::function<void(CDrawContext*, const CRect&)> paint_;
};

// Channel-wise compare including alpha; the default tolerance of 2 absorbs rounding in blending.
bool near(const CColor& a, const CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

}  // namespace

class DrawTest : public KitFixture {
protected:
    void paintWith(const CRect& r, std::function<void(CDrawContext*, const CRect&)> paint) {
        // The view goes into the fixture's frame and the whole window is repainted at once, so
        // pixels can be read straight after.
        frame->addView(new PaintView(r, std::move(paint)));
        paint_();
    }
    void paint_() { window().paintAll(); }
    // Horizontal extent of non-white pixels on row y within [x0, x1).
    std::pair<int, int> inkSpan(int y, int x0, int x1) {
        // Ink is any channel below 200, so faint antialiased fringes do not count; (-1, -1) means
        // the row has none.
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x) {
            const CColor c = window().pixel(x, y);
            if (c.red < 200 || c.green < 200 || c.blue < 200) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }
    std::pair<int, int> inkColumns(int x0, int y0, int x1, int y1) {
        // Union over rows y0..y1-1: the leftmost first and the rightmost last; -1 spans never
        // raise last, so it stays -1 when nothing is found.
        int first = -1, last = -1;
        for (int y = y0; y < y1; ++y) {
            const auto span = inkSpan(y, x0, x1);
            if (span.first >= 0 && (first < 0 || span.first < first))
                first = span.first;
            if (span.second > last)
                last = span.second;
        }
        return {first, last};
    }
};

TEST_F(DrawTest, FilledRectangleCoversItsPixelsAndAFrameStaysInside) {
    paintWith(CRect(10, 10, 30, 20), [](CDrawContext* c, const CRect& r) {
        c->setFillColor(kBlueCColor);
        c->drawRect(r, kDrawFilled);
        c->setFrameColor(kRedCColor);
        c->drawRect(r, kDrawStroked);
    });
    struct Case {
        int x, y;
        CColor expected;
    };
    // Rectangles are half-open: the frame lands on columns 10 and 29 and rows 10 and 19, the fill
    // lies inside, and column 30, row 20 and column 9 stay white.
    const Case cases[] = {{10, 10, kRedCColor},  {29, 19, kRedCColor},   {29, 10, kRedCColor},   {11, 11, kBlueCColor},
                          {28, 18, kBlueCColor}, {30, 15, kWhiteCColor}, {20, 20, kWhiteCColor}, {9, 15, kWhiteCColor}};
    for (const Case& c : cases)
        EXPECT_EQ(window().pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(DrawTest, ArcsRunClockwiseFromTheRight) {
    // A filled quarter from 0 to 90 degrees: the lower right quadrant on screen.
    paintWith(CRect(0, 0, 100, 100), [](CDrawContext* c, const CRect&) {
        c->setDrawMode(kAntiAliasing);
        c->setFillColor(kBlackCColor);
        // Angles grow clockwise on screen, so 0 to 90 fills from the right towards the bottom.
        c->drawArc(CRect(10, 10, 90, 90), 0, 90, kDrawFilled);
    });
    EXPECT_EQ(window().pixel(70, 70), kBlackCColor);  // below right of the centre (50, 50)
    EXPECT_EQ(window().pixel(70, 30), kWhiteCColor);  // above right
    EXPECT_EQ(window().pixel(30, 70), kWhiteCColor);  // below left
    EXPECT_EQ(window().pixel(30, 30), kWhiteCColor);
}

TEST_F(DrawTest, StrokedArcFromTheTopClockwiseToTheRight) {
    paintWith(CRect(0, 0, 100, 100), [](CDrawContext* c, const CRect&) {
        c->setDrawMode(kAntiAliasing);
        c->setFrameColor(kBlackCColor);
        c->setLineWidth(4);
        c->drawArc(CRect(10, 10, 90, 90), 270, 360, kDrawStroked);  // top to right
    });
    // On the circle of radius ~38 around (50, 50): 45 degrees up-right has ink, down-right none.
    const int d = static_cast<int>(std::lround(38 / std::sqrt(2.0)));
    // Tolerance 60 allows for antialiasing of the 4-pixel stroke.
    EXPECT_TRUE(near(window().pixel(50 + d, 50 - d), kBlackCColor, 60));
    EXPECT_EQ(window().pixel(50 + d, 50 + d), kWhiteCColor);
    EXPECT_EQ(window().pixel(50 - d, 50 - d), kWhiteCColor);
}

TEST_F(DrawTest, RoundedRectanglesClampTheirRadius) {
    struct Case {
        CCoord radius;
        bool cornerFilled;  // pixel (1, 1) inside the rectangle's top-left corner
        bool edgeMiddleFilled;
    };
    // Zero and negative radii give square corners that cover (1, 1); 10 and 1000 round the corner
    // away from it, with 1000 cut down to 20.
    const Case cases[] = {{0, true, true}, {-5, true, true}, {10, false, true}, {1000, false, true}};
    for (const Case& k : cases) {
        // Each case starts from an empty frame so earlier shapes do not show through.
        frame->removeAll();
        paintWith(CRect(0, 0, 60, 40), [&](CDrawContext* c, const CRect&) {
            c->setDrawMode(kAntiAliasing);
            c->setFillColor(kBlackCColor);
            CGraphicsPath* path = c->createRoundRectGraphicsPath(CRect(0, 0, 60, 40), k.radius);
            c->drawGraphicsPath(path, CDrawContext::kPathFilled);
            path->forget();
        });
        EXPECT_EQ(window().pixel(1, 1) == kBlackCColor, k.cornerFilled) << k.radius;
        EXPECT_EQ(window().pixel(30, 1) == kBlackCColor, k.edgeMiddleFilled) << k.radius;
        // The radius is cut to half the height (20): the left edge's middle is still reached.
        EXPECT_TRUE(near(window().pixel(0, 20), kBlackCColor, 10)) << k.radius;
    }
}

TEST_F(DrawTest, LinearGradientRunsFromStartToEnd) {
    paintWith(CRect(0, 0, 101, 10), [](CDrawContext* c, const CRect& r) {
        CGraphicsPath path;
        path.addRect(r);
        // Red climbs from 0 at x 0 to 255 at x 101; pixel centres 0.5, 50.5 and 100.5 give about
        // 1, 128 and 254.
        c->fillLinearGradient(&path, CGradient(0, 1, kBlackCColor, kRedCColor), CPoint(0, 0), CPoint(101, 0));
    });
    EXPECT_TRUE(near(window().pixel(0, 5), CColor(1, 0, 0, 255), 3));
    EXPECT_TRUE(near(window().pixel(50, 5), CColor(128, 0, 0, 255), 3));
    EXPECT_TRUE(near(window().pixel(100, 5), CColor(254, 0, 0, 255), 3));
}

TEST_F(DrawTest, AViewNeverDrawsOutsideItsRectangle) {
    paintWith(CRect(20, 20, 40, 40), [](CDrawContext* c, const CRect&) {
        c->setFillColor(kRedCColor);
        // The fill is clipped to the view's 20 x 20 rectangle, so only columns and rows 20 to 39
        // turn red.
        c->drawRect(CRect(-100, -100, 500, 500), kDrawFilled);  // far too big
        c->setClipRect(CRect(0, 0, 1000, 1000));                // and a clip cannot widen it
        c->drawRect(CRect(-100, -100, 500, 500), kDrawFilled);
    });
    EXPECT_EQ(window().pixel(20, 20), kRedCColor);
    EXPECT_EQ(window().pixel(39, 39), kRedCColor);
    EXPECT_EQ(window().pixel(19, 30), kWhiteCColor);
    EXPECT_EQ(window().pixel(40, 30), kWhiteCColor);
    EXPECT_EQ(window().pixel(30, 40), kWhiteCColor);
}

TEST_F(DrawTest, GlobalAlphaAndViewAlphaMultiply) {
    auto* view = new PaintView(CRect(0, 0, 20, 20), [](CDrawContext* c, const CRect& r) {
        c->setGlobalAlpha(0.5f);
        c->setFillColor(kBlackCColor);
        c->drawRect(r, kDrawFilled);
    });
    frame->addView(view);
    window().paintAll();
    // Black at 0.5 over white gives 128.
    EXPECT_TRUE(near(window().pixel(5, 5), CColor(128, 128, 128, 255)));
    // View alpha multiplies in: 0.5 x 0.5 is 0.25 coverage, so 255 x 0.75 is about 191.
    view->setAlphaValue(0.5f);
    window().paintDirty();
    EXPECT_TRUE(near(window().pixel(5, 5), CColor(191, 191, 191, 255)));  // 255 x (1 - 0.25)
}

TEST_F(DrawTest, BitmapDrawsFromItsSourceOffsetAndZeroSizeDrawsNothing) {
    // A 20 x 20 bitmap with four 10 x 10 quadrants: red, green / blue, black.
    COffscreenContext* offscreen = COffscreenContext::create(CPoint(20, 20));
    offscreen->setFillColor(kRedCColor);
    offscreen->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    offscreen->setFillColor(kGreenCColor);
    offscreen->drawRect(CRect(10, 0, 20, 10), kDrawFilled);
    offscreen->setFillColor(kBlueCColor);
    offscreen->drawRect(CRect(0, 10, 10, 20), kDrawFilled);
    offscreen->setFillColor(kBlackCColor);
    offscreen->drawRect(CRect(10, 10, 20, 20), kDrawFilled);
    // The bitmap is taken before the offscreen is forgotten; the shared pointer keeps it alive.
    SharedPointer<CBitmap> bitmap(offscreen->getBitmap());
    offscreen->forget();
    SharedPointer<CBitmap> missing(new CBitmap("no-such-image.png"), true);
    // A file that cannot be loaded leaves a bitmap of size zero, whose draw later leaves (5, 5)
    // white.
    EXPECT_EQ(missing->getSize(), CPoint(0, 0));

    paintWith(CRect(0, 0, 200, 100), [&](CDrawContext* c, const CRect&) {
        c->drawBitmap(bitmap.get(), CRect(50, 50, 70, 70));                    // whole
        // A source offset of (10, 10) into a 10 x 10 destination shows only the black quadrant;
        // column 110 is outside it.
        c->drawBitmap(bitmap.get(), CRect(100, 50, 110, 60), CPoint(10, 10));  // black quadrant only
        // Red at alpha 0.5 over white gives about (255, 128, 128).
        c->drawBitmap(bitmap.get(), CRect(150, 50, 170, 70), CPoint(0, 0), 0.5f);
        c->drawBitmap(missing.get(), CRect(0, 0, 40, 40));
    });
    struct Case {
        int x, y;
        CColor expected;
    };
    const Case cases[] = {{50, 50, kRedCColor},    {69, 50, kGreenCColor},  {50, 69, kBlueCColor},
                          {69, 69, kBlackCColor},  {100, 50, kBlackCColor}, {109, 59, kBlackCColor},
                          {110, 50, kWhiteCColor}, {5, 5, kWhiteCColor}};
    for (const Case& c : cases)
        EXPECT_EQ(window().pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_TRUE(near(window().pixel(155, 55), CColor(255, 128, 128, 255)));
}

TEST_F(DrawTest, TextIsAlignedByItsMeasuredWidth) {
    const std::string text = "KICK 01";
    // With a measured width of 60, the expected left edge is 0, 50 or 100 for left, centre and
    // right.
    const CCoord width = kNormalFont->getStringWidth(text);
    ASSERT_GT(width, 20);
    ASSERT_LT(width, 90);
    const CRect box(0, 0, 160, 30);
    for (CHoriTxtAlign align : {kLeftText, kCenterText, kRightText}) {
        frame->removeAll();
        paintWith(box, [&](CDrawContext* c, const CRect& r) {
            c->setFontColor(kBlackCColor);
            c->drawString(text, r, align);
        });
        const auto ink = inkColumns(0, 0, 160, 30);
        ASSERT_GE(ink.first, 0) << "no text drawn";
        // Ink lies within the measured advance (side bearings are a pixel or two).
        double expectedLeft = 0;
        if (align == kCenterText)
            expectedLeft = (160 - width) / 2;
        if (align == kRightText)
            expectedLeft = 160 - width;
        EXPECT_NEAR(ink.first, expectedLeft, 2.5) << align;
        // last is the index of the last inked column, so adding 1 gives the right edge to compare
        // with left plus width.
        EXPECT_NEAR(ink.second + 1, expectedLeft + width, 2.5) << align;
        // Vertically centred: as much room above the ink as below, within the font's own
        // ascent/descent imbalance.
        int top = -1, bottom = -1;
        for (int y = 0; y < 30; ++y)
            if (inkSpan(y, 0, 160).first >= 0) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        // Rows above the ink, top, should match rows below it, 29 - bottom.
        EXPECT_NEAR(top, 29 - bottom, 5);
    }
}

TEST_F(DrawTest, ZoomedFrameDrawsTheSameSceneScaled) {
    // At zoom 1.5 the view's 10..30 spans device pixels 15 up to, but not including, 45.
    frame->setZoom(1.5);
    paintWith(CRect(10, 10, 30, 30), [](CDrawContext* c, const CRect& r) {
        c->setFillColor(kRedCColor);
        c->drawRect(r, kDrawFilled);
    });
    EXPECT_EQ(window().pixel(15, 15), kRedCColor);  // 10 x 1.5
    EXPECT_EQ(window().pixel(44, 44), kRedCColor);  // just inside 30 x 1.5 = 45
    EXPECT_EQ(window().pixel(45, 44), kWhiteCColor);
    EXPECT_EQ(window().pixel(14, 20), kWhiteCColor);
}

TEST_F(DrawTest, ZeroSizeAndNegativeRectanglesDrawNothing) {
    // A zero-width, an inverted and an empty rectangle; none of the calls may put ink anywhere in
    // the window.
    for (const CRect& r : {CRect(50, 50, 50, 80), CRect(60, 60, 40, 40), CRect(0, 0, 0, 0)}) {
        frame->addView(new PaintView(r, [](CDrawContext* c, const CRect& own) {
            c->setFillColor(kRedCColor);
            c->drawRect(own, kDrawFilledAndStroked);
            c->drawEllipse(own, kDrawFilled);
            c->drawArc(own, 0, 180, kDrawFilled);
            c->drawString("x", own);
            CGraphicsPath* path = c->createRoundRectGraphicsPath(own, 5);
            c->drawGraphicsPath(path);
            path->forget();
        }));
    }
    paint_();
    for (int y = 0; y < 100; y += 5)
        for (int x = 0; x < 200; x += 5)
            ASSERT_EQ(window().pixel(x, y), kWhiteCColor) << x << "," << y;
    // setSize refuses a zero width and a negative height, and the window keeps its 200 x 100.
    EXPECT_FALSE(frame->setSize(0, 100));
    EXPECT_FALSE(frame->setSize(100, -1));
    EXPECT_EQ(window().getSize(), CPoint(200, 100));
}

TEST_F(DrawTest, AViewInsideAHiddenContainerAsksForNoRepaintUntilTheContainerShows) {
    auto* outer = new CViewContainer(CRect(10, 10, 110, 60));
    auto* inner = new CViewContainer(CRect(0, 0, 100, 50));
    auto* view = new PaintView(CRect(5, 5, 25, 25), [](CDrawContext* c, const CRect& r) {
        c->setFillColor(kRedCColor);
        c->drawRect(r, kDrawFilled);
    });
    inner->addView(view);
    outer->addView(inner);
    frame->addView(outer);
    window().paintAll();

    outer->setVisible(false);
    // Hiding repaints, so the check below starts from no dirty area.
    paint();
    view->invalid();
    view->setDirty(true);
    // Neither invalid nor setDirty on a view two levels under a hidden container marks anything
    // dirty.
    EXPECT_FALSE(window().hasDirty()) << "two levels under a hidden container";
    outer->setVisible(true);
    // Showing the container dirties its whole rectangle in window coordinates.
    EXPECT_EQ(window().dirtyBounds(), CRect(10, 10, 110, 60)) << "shown: the whole container";
    paint();
    view->invalid();
    // The view's 5..25 is offset by the containers' 10 and 0, giving 15..35.
    EXPECT_EQ(window().dirtyBounds(), CRect(15, 15, 35, 35));
}
