#include "controls/PlayHead.h"

#include <cmath>

#include "platform/vstgui/CDrawContext.h"

namespace skinthunder {

using namespace VSTGUI;

PlayHead::PlayHead(const CRect& size) : CView(size) {
    setMouseEnabled(false);
    setTransparency(true);
}

bool PlayHead::setPosition(double position) {
    if (position == position_)
        return false;
    position_ = position;
    invalid();
    return true;
}

void PlayHead::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const double x = r.left + std::trunc(std::round(r.getWidth() * position_) - 1);
    if (!(x >= r.left && x < r.right))  // outside the view, or no number
        return;
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(kWhiteCColor);
    context->drawLine(CPoint(x, r.top), CPoint(x, r.top + r.getHeight()));
}

}  // namespace skinthunder
