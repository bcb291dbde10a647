#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {

// An 8-bit RGBA colour.
struct CColor {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}

    constexpr bool operator==(const CColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }

    constexpr CColor withAlpha(uint8_t a) const { return {red, green, blue, a}; }
    constexpr double normRed() const { return red / 255.0; }
    constexpr double normGreen() const { return green / 255.0; }
    constexpr double normBlue() const { return blue / 255.0; }
    constexpr double normAlpha() const { return alpha / 255.0; }

    // Colour text "#RRGGBBAA": exactly nine characters, '#' then eight hexadecimal digits in either
    // case. Anything else is refused whole: `fromString` answers false and leaves `out` as it was.
    static bool fromString(const std::string& text, CColor& out);
    // "#rrggbbaa", lower-case digits.
    std::string toString() const;
};

constexpr CColor kTransparentCColor{255, 255, 255, 0};
constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kRedCColor{255, 0, 0, 255};
constexpr CColor kGreenCColor{0, 255, 0, 255};
constexpr CColor kBlueCColor{0, 0, 255, 255};

}  // namespace VSTGUI
