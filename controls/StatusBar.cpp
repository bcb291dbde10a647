#include "controls/StatusBar.h"

#include <cmath>

#include "controls/WaveformDisplay.h"
#include "controls/WaveformGeometry.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"

namespace skinthunder {

using namespace VSTGUI;
using waveform::truncToInt32;

namespace {

constexpr CColor kTextColour(200, 200, 200, 160);

// Shared by every status bar, made on first drawing, kept for the program's life.
const CFontDesc* textFont() {
    static const CFontDesc* font = new CFontDesc("Tahoma", 11, kNormalFace);
    return font;
}
// The zoom buttons' marks: their middle column this far left of the right edge, their arms
// this long, "+" centred this far below the top, "-" this far.
constexpr CCoord kGlyphRight = 8;
constexpr CCoord kGlyphArm = 3;
constexpr CCoord kPlusCentre = 6;
constexpr CCoord kMinusCentre = 15;

}  // namespace

StatusBar::StatusBar(const CRect& size, WaveformDisplay& display) : CView(size), display_(&display) {
    display.setStatusBar(this);
}

void StatusBar::setFillColor(const CColor& colour) {
    fillColour_ = colour;
    invalid();
}

void StatusBar::setLineColor(const CColor& colour) {
    lineColour_ = colour;
    invalid();
}

std::string StatusBar::cellText(int cell) const {
    const SampleDisplayBlock& b = display_->block();
    const auto frame = [&](int32_t value) { return std::to_string(b.hasSample ? value : 0); };
    switch (cell) {
        case 0:
            return "start:" + frame(b.start);
        case 1:
            return "end:" + frame(b.end);
        case 2:
            return b.loopShown ? "loopS:" + frame(b.loopStart) : std::string();
        case 3:
            return b.loopShown ? "loopE:" + frame(b.loopEnd) : std::string();
        case 4: {
            const double ratio = waveform::viewRatio(display_->getFullViewZoom(), display_->getZoom());
            return std::to_string(truncToInt32(ratio * 100)) + "%";
        }
        default:
            return std::string();
    }
}

void StatusBar::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const int width = truncToInt32(r.getWidth());
    const int height = truncToInt32(r.getHeight());
    const int cell = width / kCellCount;

    context->setDrawMode(kAliasing);
    context->setFillColor(fillColour_);
    context->drawRect(r, kDrawFilled);
    context->setLineWidth(1);
    context->setFrameColor(lineColour_);
    context->drawLine(CPoint(r.left, r.top), CPoint(r.left + width, r.top));
    for (int k = 1; k < kCellCount; ++k)
        context->drawLine(CPoint(r.left + k * cell, r.top), CPoint(r.left + k * cell, r.top + height));

    context->setFontColor(kTextColour);
    context->setFont(textFont());
    for (int k = 0; k < kCellCount; ++k) {
        const std::string text = cellText(k);
        if (!text.empty())
            context->drawString(text, CRect(r.left + 3 + k * cell, r.top, r.left + 103 + k * cell, r.top + 20),
                                kLeftText);
    }

    // "+" and "-" over the zoom buttons at the right end, drawn as whole-pixel strokes in
    // the text colour, each inside the part of its button the bar shows: "+" in the upper
    // one (from the top to 12 pixels down), "-" in the lower one.
    context->setFillColor(kTextColour);
    const CCoord x = r.left + width - kGlyphRight;
    const CCoord plusY = r.top + kPlusCentre;
    const CCoord minusY = r.top + kMinusCentre;
    context->drawRect(CRect(x - kGlyphArm, plusY, x + kGlyphArm + 1, plusY + 1), kDrawFilled);
    context->drawRect(CRect(x, plusY - kGlyphArm, x + 1, plusY), kDrawFilled);
    context->drawRect(CRect(x, plusY + 1, x + 1, plusY + kGlyphArm + 1), kDrawFilled);
    context->drawRect(CRect(x - kGlyphArm, minusY, x + kGlyphArm + 1, minusY + 1), kDrawFilled);
}

CMouseEventResult StatusBar::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    const int width = truncToInt32(r.getWidth());
    const int height = truncToInt32(r.getHeight());
    if (where.x >= r.left + width - 15 && where.x < r.left + width) {
        float distance = 0;
        if (where.y >= r.top - 5 && where.y < r.top + 12)
            distance = 1;  // "+": zoom in
        else if (where.y >= r.top + 12 && where.y < r.top + height)
            distance = -1;  // "-": zoom out
        if (distance != 0) {
            const CPoint point(r.left + width / 2, where.y);
            display_->onWheel(point, kMouseWheelAxisY, distance, buttons);
            invalid();
        }
    }
    return kMouseEventHandled;
}

}  // namespace skinthunder
