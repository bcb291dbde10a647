#include "controls/PlayHead.h"

#include <cmath>

#include "platform/vstgui/CDrawContext.h"

namespace skinthunder {

using namespace VSTGUI;

PlayHead::PlayHead(const CRect& size) : CView(size) {
    setMouseEnabled(false);
    setTransparency(true);
}

CRect PlayHead::lineRect(double position) const {
    const CRect& r = getViewSize();
    const double x = r.left + std::trunc(std::round(r.getWidth() * position) - 1);
    if (!(x >= r.left && x < r.right))  // outside the view, or no number
        return CRect();
    return CRect(x, r.top, x + 1, r.bottom);
}

bool PlayHead::setPosition(double position) {
    if (position == position_)
        return false;
    const CRect before = lineRect(position_);
    position_ = position;
    const CRect after = lineRect(position_);
    // Only the old and the new line are repainted, not the waveform under the whole view; a
    // move within the same pixel column repaints nothing.
    if (after != before) {
        invalidRect(before);
        invalidRect(after);
    }
    return true;
}

void PlayHead::draw(CDrawContext* context) {
    const CRect line = lineRect(position_);
    if (line.isEmpty())
        return;
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(kWhiteCColor);
    context->drawLine(CPoint(line.left, line.top), CPoint(line.left, line.bottom));
}

}  // namespace skinthunder
