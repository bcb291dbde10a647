/*
 * Converts a colour to and from the "#rrggbbaa" text form, two hexadecimal digits per channel in
 * red, green, blue, alpha order.
 */
#include "platform/vstgui/CColor.h"

#include "platform/os/StringFunctions.h"

namespace VSTGUI {

using skinthunder::os::hexDigitValue;

bool CColor::fromString(const std::string& text, CColor& out) {
    if (text.size() != 9 || text[0] != '#')
        return false;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        const int high = hexDigitValue(text[1 + 2 * i]);
        const int low = hexDigitValue(text[2 + 2 * i]);
        // A negative value marks a character that is not a hex digit; the whole text is refused
        // before `out` is touched.
        if (high < 0 || low < 0)
            return false;
        // For example, "c0" gives high 12 and low 0, so the byte is 12 * 16 + 0 = 192.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = CColor(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

std::string CColor::toString() const {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t b : {red, green, blue, alpha}) {
        // The high nibble comes first, so 192 becomes 'c' then '0'.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace VSTGUI
