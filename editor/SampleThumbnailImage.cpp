#include "editor/SampleThumbnailImage.h"

#include "platform/vstgui/CGraphicsPath.h"
#include "platform/vstgui/COffscreenContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr double kMiddle = kSampleThumbnailHeight / 2;  // 32
constexpr CColor kGround(32, 32, 32, 202);

// How far a value reaches from the middle line, in whole pixels towards zero.
double reach(float value) {
    // Truncation toward zero: 0.5 gives 16, -0.3 gives -9.
    return static_cast<double>(static_cast<int64_t>(kMiddle * static_cast<double>(value)));
}

}  // namespace

// Draws a measured thumbnail into an offscreen bitmap: a translucent dark ground, then one
// pixel-wide column per measured column around the middle line at y 32, either stroked as one line
// through each column's low and high or filled as bars above and below the middle.
CBitmap* renderSampleThumbnail(const SampleThumbnail* thumbnail, int32_t waveStyle, const CColor& colour) {
    const CPoint size(kSampleThumbnailWidth, kSampleThumbnailHeight);
    if (!thumbnail || !thumbnail->loaded)
        return new CBitmap(size);
    COffscreenContext* context = COffscreenContext::create(size);
    context->setFillColor(kGround);
    context->drawRect(CRect(0, 0, size.x, size.y), kDrawFilled);
    context->setDrawMode(kAntiAliasing);

    const bool lines = waveStyle == 1 || waveStyle == 2;
    SharedPointer<CGraphicsPath> upper(context->createGraphicsPath(), true);
    SharedPointer<CGraphicsPath> lower(context->createGraphicsPath(), true);
    upper->beginSubpath(CPoint(0, kMiddle));
    lower->beginSubpath(CPoint(0, kMiddle));
    double x = 0;
    for (const ThumbnailColumn& column : thumbnail->columns) {
        if (lines) {
            // Exact zeros are skipped, including a column's untouched -0.f low, so the line does
            // not drop back to the middle for them.
            if (column.low != 0.f)
                upper->addLine(CPoint(x, kMiddle - reach(column.low)));
            if (column.high != 0.f)
                upper->addLine(CPoint(x, kMiddle - reach(column.high)));
        } else {
            // The + 1 keeps at least one pixel above the middle: high 0 gives 1, high 0.5 gives
            // 17, a bar from y 15 to 32.
            const double high = static_cast<double>(static_cast<int64_t>(kMiddle * column.high + 1));
            upper->addRect(CRect(x, kMiddle - high, x + 1, kMiddle));
            lower->addRect(CRect(x, kMiddle, x + 1, kMiddle + reach(-column.low)));
        }
        x += 1;
    }
    context->setFrameColor(colour);
    context->setFillColor(colour);
    if (lines) {
        context->setLineWidth(1);
        context->drawGraphicsPath(upper.get(), CDrawContext::kPathStroked);
    } else {
        context->drawGraphicsPath(upper.get(), CDrawContext::kPathFilled);
        context->drawGraphicsPath(lower.get(), CDrawContext::kPathFilled);
    }
    CBitmap* bitmap = context->getBitmap();
    // The extra reference keeps the bitmap alive after the context is released; it is the one the
    // caller owns.
    bitmap->remember();
    context->forget();
    return bitmap;
}

}  // namespace skinthunder
