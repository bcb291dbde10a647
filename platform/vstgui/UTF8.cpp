/*
 * Decodes, steps through, encodes and cleans UTF-8 text, with `decode` as the single validator.
 * `next`, `previous`, `sanitize` and `countCodePoints` all rely on its rule that an ill-formed
 * byte is one byte long and decodes to U+FFFD.
 */
#include "platform/vstgui/UTF8.h"

namespace VSTGUI {
namespace UTF8 {

char32_t decode(std::string_view text, size_t pos, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    *length = 1;
    if (lead < 0x80)
        return lead;
    size_t count;
    char32_t cp;
    char32_t minimum;
    // Leads C0 and C1 are left out because they could only start overlong two-byte forms; leads F5
    // and above would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (pos + count > text.size())
        return kReplacement;
    for (size_t i = 1; i < count; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80)
            return kReplacement;
        // Each continuation byte adds six payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong three- and four-byte forms, values past U+10FFFF and surrogates fail here, and
    // still count as one byte.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    *length = count;
    return cp;
}

size_t next(std::string_view text, size_t pos) {
    if (pos >= text.size())
        return text.size();
    size_t length;
    decode(text, pos, &length);
    return pos + length;
}

size_t previous(std::string_view text, size_t pos) {
    if (pos == 0)
        return 0;
    if (pos > text.size())
        pos = text.size();
    // The previous boundary is the start of the last code point that ends exactly at pos.
    const size_t earliest = pos >= 4 ? pos - 4 : 0;
    for (size_t start = earliest; start < pos; ++start) {
        size_t length;
        decode(text, start, &length);
        if (start + length == pos && length > 1)
            return start;
    }
    return pos - 1;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, 0x20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t length;
        const char32_t cp = decode(text, pos, &length);
        // U+FFFD with a length of 1 marks an ill-formed byte; a well-formed encoded U+FFFD has
        // length 3 and is copied as it is.
        if (cp == kReplacement && length == 1)
            append(out, kReplacement);
        else
            out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

size_t countCodePoints(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos = next(text, pos))
        ++count;
    return count;
}

}  // namespace UTF8
}  // namespace VSTGUI
