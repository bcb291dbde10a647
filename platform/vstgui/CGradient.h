#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CColor.h"

#include <utility>
#include <vector>

namespace VSTGUI {

// Colour stops of a linear gradient, offsets 0..1 (kept sorted; offsets outside are clamped).
class CGradient : public CBaseObject {
public:
    CGradient() = default;
    CGradient(double offset1, double offset2, const CColor& color1, const CColor& color2);

    void addColorStop(double offset, const CColor& color);
    const std::vector<std::pair<double, CColor>>& getColorStops() const { return stops_; }

private:
    std::vector<std::pair<double, CColor>> stops_;
};

}  // namespace VSTGUI
