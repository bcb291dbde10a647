/*
 * Turns a linear amplitude into whole decibels (levelOf), and those decibels into a bar length
 * (barLengthOf). setValue stores the level and repaints only the changed span. draw paints from
 * the stored level, and the MeterBallistics state in meter_ is updated before each value is shown.
 */
#include "controls/Vumeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace skinthunder {
namespace {

constexpr CColor kShadow{30, 30, 30, 64};
constexpr CCoord kShadowDrop = 2;
// The bar stops 2 pixels short of the view's top and bottom, leaving the shadow visible below it.
constexpr CCoord kBarInset = 2;
// Far above any level a float can reach (about +770 dB); keeps the conversion defined for
// an infinite value.
constexpr double kLevelCeiling = 1000;

}  // namespace

Vumeter::Vumeter(const CRect& size) : CView(size), horizontal_(size.getWidth() > size.getHeight()) {
    if (size.getWidth() == size.getHeight())
        std::fputs("what a ugly vumeter \n", stdout);
}

int32_t Vumeter::levelOf(float value) {
    if (!(value > 0))  // 0, negative or not a number: no logarithm of it
        return -(kRange + 1);
    // Truncation goes toward zero: 0.5 gives -6.02, hence -6, while 2 gives +6.02, hence 6.
    const double level = 20.0 * std::log10(static_cast<double>(value));
    if (level < -kRange)
        return -(kRange + 1);
    return static_cast<int32_t>(std::trunc(std::min(level, kLevelCeiling)));
}

int32_t Vumeter::barLengthOf(int32_t level, int32_t width) {
    // Width 130 gives scale 100, so -6 dB becomes 100 + (-600 / 30) = 80. +30 dB would give 200
    // and is clamped to 130, while -31 dB gives -3 and is clamped to 0. The upper bound is kept at
    // 0 or more so that clamp gets lo <= hi.
    const int64_t scale = width - kHeadroomPixels;
    const int64_t length = scale + scale * level / kRange;  // integer division truncates
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, std::max(width, 0)));
}

int32_t Vumeter::wholeWidth() const {
    return static_cast<int32_t>(std::trunc(getWidth()));
}

int32_t Vumeter::barLength() const {
    // A vertical meter reports 0 before and after any change, so setValue never repaints it.
    return horizontal_ ? barLengthOf(level_, wholeWidth()) : 0;
}

void Vumeter::setValue(float value) {
    meter_.value = value;
    const int32_t oldLength = barLength();
    level_ = levelOf(value);
    const int32_t newLength = barLength();
    if (oldLength == newLength)
        return;
    // Only the pixels between the two ends change.
    const CRect& r = getViewSize();
    // One extra pixel is taken on each side: old end 80 and new end 100 repaint from left + 79 to
    // left + 101.
    invalidRect(CRect(r.left + std::min(oldLength, newLength) - 1, r.top, r.left + std::max(oldLength, newLength) + 1,
                      r.bottom));
}

void Vumeter::addPeak(float peak) {
    applyMeterPeak(meter_, peak);
    setValue(meter_.value);
}

void Vumeter::setMeterState(const MeterState& state) {
    meter_ = state;
    setValue(state.value);
}

void Vumeter::setBarColor(const CColor& colour) {
    if (colour == barColour_)
        return;
    barColour_ = colour;
    invalid();
}

CColor Vumeter::brightBarColor() const {
    const auto brighten = [](uint8_t channel, double factor) {
        // Red 190 becomes 247 and blue 30 becomes trunc(40.5) = 40, capped at 255.
        return static_cast<uint8_t>(std::min(255.0, std::trunc(channel * factor)));
    };
    return CColor(brighten(barColour_.red, 1.3), brighten(barColour_.green, 1.3), brighten(barColour_.blue, 1.35),
                  barColour_.alpha);
}

void Vumeter::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    context->setDrawMode(kAliasing);
    context->setFillColor(kShadow);
    context->drawRect(CRect(r.left, r.top + kShadowDrop, r.right, r.bottom), kDrawFilled);
    if (horizontal_) {
        const int32_t width = wholeWidth();
        const double height = std::trunc(r.getHeight());
        const int32_t length = barLengthOf(level_, width);
        const CCoord top = r.top + kBarInset;
        const CCoord bottom = r.top + height - kBarInset;
        if (length > 0) {
            context->setFillColor(barColour_);
            context->drawRect(CRect(r.left, top, r.left + length, bottom), kDrawFilled);
        }
        // At +6 dB on width 130, the bright part runs from 100 to 120.
        if (level_ > 0) {
            context->setFillColor(brightBarColor());
            context->drawRect(CRect(r.left + width - kHeadroomPixels, top, r.left + length, bottom), kDrawFilled);
        }
    }
    setDirty(false);
}

}  // namespace skinthunder
