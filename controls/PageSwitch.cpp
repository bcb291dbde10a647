/*
 * Draws a vertical stack of named segments and maps the control's 0..1 value to one lit segment.
 * getShownSegment rounds value × (count − 1) to an index, and valueOfSegment goes back.
 * segmentRect splits the height into equal boxes less the gaps, and both draw and onMouseDown use
 * it, so hit-testing matches the painted boxes. A left click on an unlit segment sets the value
 * directly and calls valueChanged.
 */
#include "controls/PageSwitch.h"

#include <algorithm>
#include <cmath>

#include "controls/RoundRect.h"
#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CCoord kCornerRadius = 3;
constexpr uint8_t kFaintAlpha = 32;

}  // namespace

PageSwitch::PageSwitch(const CRect& size, IControlListener* listener, int32_t tag, std::vector<std::string> names,
                       CCoord gap)
    : CControl(size, listener, tag), names_(std::move(names)), gap_(gap) {
    // An empty name list gets one unnamed segment, so the count is never zero. That keeps
    // segmentRect from dividing by zero and the clamps from getting an inverted range.
    if (names_.empty())
        names_.emplace_back();
}

int32_t PageSwitch::getShownSegment() const {
    const int32_t last = getSegmentCount() - 1;
    // Example: with 3 segments, last is 2, and value 0.7 gives lround(1.4) = 1. The clamp bounds
    // values outside 0..1.
    return std::clamp(static_cast<int32_t>(std::lround(getValue() * last)), 0, last);
}

float PageSwitch::valueOfSegment(int32_t segment) const {
    const int32_t last = getSegmentCount() - 1;
    // With a single segment, last is 0, and the answer is 0 rather than a division by zero.
    return last > 0 ? static_cast<float>(std::clamp(segment, 0, last)) / static_cast<float>(last) : 0.f;
}

CRect PageSwitch::segmentRect(int32_t segment) const {
    const CRect& r = getViewSize();
    const int32_t count = getSegmentCount();
    // Example: height 100, 3 segments and gap 2 give (100 − 4) / 3 = 32 each, with tops at 0, 34
    // and 68.
    const CCoord height = (r.getHeight() - gap_ * (count - 1)) / count;
    const CCoord top = r.top + segment * (height + gap_);
    return CRect(r.left, top, r.right, top + height);
}

void PageSwitch::setFont(CFontDesc* font) {
    font_ = SharedPointer<CFontDesc>(font);
    invalid();
}

void PageSwitch::setFrameColor(const CColor& colour) {
    frameColour_ = colour;
    invalid();
}

void PageSwitch::setTextColor(const CColor& colour) {
    textColour_ = colour;
    invalid();
}

void PageSwitch::setValue(float value) {
    // NaN and infinite values are dropped here, before they could reach the lround in
    // getShownSegment.
    if (!std::isfinite(value))
        return;
    const float before = getValue();
    CControl::setValue(value);
    if (getValue() != before)
        invalid();
}

void PageSwitch::draw(CDrawContext* context) {
    context->setDrawMode(kAntiAliasing);
    const int32_t shown = getShownSegment();
    if (font_)
        context->setFont(font_.get());
    for (int32_t segment = 0; segment < getSegmentCount(); ++segment) {
        const bool lit = segment == shown;
        const CRect r = segmentRect(segment);
        CRect box = r;
        box.inset(1, 1);
        fillRoundRect(context, box, kCornerRadius, frameColour_.withAlpha(lit ? 255 : kFaintAlpha));
        context->setFontColor(lit ? shownTextColour_ : textColour_);
        context->drawString(names_[static_cast<size_t>(segment)], r, kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult PageSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    for (int32_t segment = 0; segment < getSegmentCount(); ++segment) {
        if (!segmentRect(segment).pointInside(where) || segment == getShownSegment())
            continue;
        CControl::setValue(valueOfSegment(segment));
        invalid();
        valueChanged();
        break;
    }
    return kMouseEventHandled;
}

CMouseEventResult PageSwitch::onMouseUp(CPoint&, const CButtonState&) {
    return kMouseEventHandled;
}

}  // namespace skinthunder
