/*
 * Draws and edits a colour as four channel rows in the top 60% of the view, with a swatch below
 * them. All geometry is worked out again from the view's size on each call, so resizing needs no
 * extra step. A left press picks a row with `channelAt` and keeps it in `dragging_`. Each move
 * then maps the pointer's x to 0..255 through `setChannel`, which clamps the value, ignores
 * changes that leave the colour as it was, redraws and tells the delegate. The wheel goes through
 * the same `setChannel` path, one step at a time.
 */
#include "platform/vstgui/CColorChooser.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CGradient.h"
#include "platform/vstgui/CGraphicsPath.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

constexpr CCoord kLabelWidth = 16;
constexpr CCoord kValueWidth = 30;
constexpr CCoord kMargin = 6;
// The value column ends this far from the right edge, so that a pop-up holding the chooser
// can put its close button into the top-right corner without covering a value.
constexpr CCoord kRightMargin = 20;
const char* const kChannelNames[] = {"R", "G", "B", "A"};

uint8_t channelOf(const CColor& c, int channel) {
    switch (channel) {
        case 0:
            return c.red;
        case 1:
            return c.green;
        case 2:
            return c.blue;
        default:
            return c.alpha;
    }
}

}  // namespace

CColorChooser::CColorChooser(IColorChooserDelegate* delegate, const CColor& initial, const CRect& size)
    : CView(size), delegate_(delegate), color_(initial) {}

void CColorChooser::setColor(const CColor& color) {
    if (color == color_)
        return;
    color_ = color;
    setDirty();
}

CRect CColorChooser::getSliderRect(int channel) const {
    const CRect& r = getViewSize();
    // Four rows share 60% of the height, with at least one unit per row. For a 180-high view, 180
    // * 0.6 = 108 and 108 / 4 = 27. In a 300-wide view at 0,0, row 0's track runs from x 22 to 250
    // and from y 9 to 30.
    const CCoord rowHeight = std::max<CCoord>(1, std::floor((r.getHeight() * 0.6) / 4));
    const CCoord top = r.top + kMargin + channel * rowHeight;
    return CRect(r.left + kMargin + kLabelWidth, top + 3, r.right - kRightMargin - kValueWidth,
                 top + std::max<CCoord>(4, rowHeight - 3));
}

int CColorChooser::channelAt(const CPoint& where) const {
    for (int c = 0; c < 4; ++c) {
        CRect row = getSliderRect(c);
        // The hit area grows by 3 above and below the track, so the gaps between rows count as
        // well. Where two rows touch, the lower channel wins because the loop tries rows in order.
        row.inset(0, -3);
        if (row.pointInside(where))
            return c;
    }
    return -1;
}

void CColorChooser::setChannel(int channel, int value) {
    // The value is clamped before the cast because the cast alone would wrap. Without the clamp, a
    // wheel step from 255 to 256 would give 0.
    const uint8_t v = static_cast<uint8_t>(std::clamp(value, 0, 255));
    CColor c = color_;
    (channel == 0 ? c.red : channel == 1 ? c.green : channel == 2 ? c.blue : c.alpha) = v;
    // An unchanged colour causes no redraw and no delegate call. A wheel step past either end is
    // silent for this reason.
    if (c == color_)
        return;
    color_ = c;
    setDirty();
    if (delegate_)
        delegate_->colorChanged(this, color_);
}

void CColorChooser::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setFont(kNormalFontSmall);
    for (int c = 0; c < 4; ++c) {
        const CRect track = getSliderRect(c);
        context->setFontColor(CColor(220, 220, 220, 255));
        context->drawString(kChannelNames[c], CRect(r.left + kMargin, track.top, track.left, track.bottom), kLeftText);
        context->drawString(std::to_string(channelOf(color_, c)),
                            CRect(track.right, track.top - 2, r.right - kRightMargin, track.bottom + 2), kRightText);
        // The track shows the colour this channel would give from 0 to 255.
        CColor from = color_, to = color_;
        (c == 0 ? from.red : c == 1 ? from.green : c == 2 ? from.blue : from.alpha) = 0;
        (c == 0 ? to.red : c == 1 ? to.green : c == 2 ? to.blue : to.alpha) = 255;
        // The red, green and blue tracks are drawn opaque so they show only their channel's ramp.
        // The alpha track keeps the colour's RGB and ramps its alpha.
        if (c < 3)
            from.alpha = to.alpha = 255;
        CGraphicsPath path;
        path.addRect(track);
        context->fillLinearGradient(&path, CGradient(0, 1, from, to), track.getTopLeft(),
                                    CPoint(track.right, track.top));
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFrameColor(CColor(90, 90, 90, 255));
        context->drawRect(track, kDrawStroked);
        // The handle's centre maps 0 to the track's first pixel and 255 to its last (width - 1).
        // On the 22..250 track, a value of 128 gives 22 + 227 * 128 / 255, which rounds to 136.
        const CCoord x = std::round(track.left + (track.getWidth() - 1) * channelOf(color_, c) / 255.0);
        context->setFillColor(kWhiteCColor);
        context->setFrameColor(kBlackCColor);
        // The handle is 5 units wide, centred on x, and reaches 2 beyond the track above and
        // below.
        context->drawRect(CRect(x - 2, track.top - 2, x + 3, track.bottom + 2), kDrawFilledAndStroked);
    }
    // Swatch: the colour over a checker, so its alpha shows.
    const CRect last = getSliderRect(3);
    // The swatch fills the space under the alpha track. In a view too short to hold it, the swatch
    // rectangle is empty and is not drawn.
    CRect swatch(r.left + kMargin, last.bottom + kMargin, r.right - kMargin, r.bottom - kMargin);
    if (!swatch.isEmpty()) {
        context->setFillColor(CColor(200, 200, 200, 255));
        context->drawRect(swatch, kDrawFilled);
        context->setFillColor(CColor(130, 130, 130, 255));
        // The checker uses 8-unit squares. Each second band of rows starts one square later, and
        // dark squares repeat every 16 units so the light fill shows between them.
        for (CCoord y = swatch.top; y < swatch.bottom; y += 8)
            for (CCoord x = swatch.left + (static_cast<int>((y - swatch.top) / 8) % 2) * 8; x < swatch.right; x += 16)
                context->drawRect(CRect(x, y, std::min(x + 8, swatch.right), std::min(y + 8, swatch.bottom)),
                                  kDrawFilled);
        // The colour is painted over the checker, so a partly transparent colour shows the pattern
        // through it.
        context->setFillColor(color_);
        context->drawRect(swatch, kDrawFilled);
        context->setFrameColor(CColor(90, 90, 90, 255));
        context->drawRect(swatch, kDrawStroked);
    }
    setDirty(false);
}

CMouseEventResult CColorChooser::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The chosen channel is kept so that later moves keep changing it, even after the pointer
    // leaves that row.
    dragging_ = channelAt(where);
    if (dragging_ < 0)
        return kMouseEventNotHandled;
    // A click moves the channel straight to the pointer's position, in the same way as a drag.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CColorChooser::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (dragging_ < 0 || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CRect track = getSliderRect(dragging_);
    // x at track.left gives 0 and x at track.right - 1 gives 1. The divisor is at least 1, so a
    // very narrow track cannot cause a division by zero. x = 136 on the 22..250 track gives 114 /
    // 227 * 255, which rounds to 128.
    const double fraction = (where.x - track.left) / std::max<CCoord>(1, track.getWidth() - 1);
    setChannel(dragging_, static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255)));
    return kMouseEventHandled;
}

CMouseEventResult CColorChooser::onMouseUp(CPoint&, const CButtonState&) {
    // Any release ends the drag.
    dragging_ = -1;
    return kMouseEventHandled;
}

bool CColorChooser::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    const int channel = channelAt(where);
    // Only the sign of the wheel distance counts: each event steps the channel by exactly one.
    if (channel < 0 || distance == 0)
        return false;
    setChannel(channel, channelOf(color_, channel) + (distance > 0 ? 1 : -1));
    return true;
}

}  // namespace VSTGUI
