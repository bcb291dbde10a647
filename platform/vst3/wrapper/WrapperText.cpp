/*
 * Converts text between UTF-16 and UTF-8 by decoding each side to code points and re-encoding
 * them, with U+FFFD for anything that does not form a valid code point.
 */
#include "platform/vst3/wrapper/WrapperText.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point in 1 to 4 bytes by its size; 0x1F600 gives F0 9F 98 80.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000)
    {
        out += static_cast<char16_t>(c);
        return;
    }
    // Above the 16-bit range the value is split into two surrogates: 0x1F600 becomes 0xF600,
    // giving D83D and DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::string toUtf8(const char16* text, size_t maxUnits)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        const char32_t unit = static_cast<char16_t>(text[i]);
        // A high surrogate is joined with the next unit only if that unit is still within maxUnits
        // and is a low surrogate; D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < maxUnits)
        {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000)
            {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone high or low surrogate becomes U+FFFD.
        appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return out;
}

std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an invalid
        // lead.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms, values past U+10FFFF and encoded surrogates are rejected; C0 80 decodes
        // to 0, below the 0x80 minimum for two bytes.
        if (!valid || c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        {
            // Only one byte is skipped on failure, so the bytes after it are read again as new
            // leads: C3 28 gives U+FFFD and then '('.
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += static_cast<size_t>(length);
    }
    return out;
}

void copyToUtf16(const std::string& text, char16* field, size_t capacity)
{
    if (!field || capacity == 0)
        return;
    const std::u16string wide = toUtf16(text);
    // One unit is kept for the terminating zero; capacity 4 with "ab" plus a surrogate pair gives
    // length 3, then 2 after the check below, so the field holds "ab".
    size_t length = std::min(wide.size(), capacity - 1);
    // Never cut a surrogate pair in half.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] < 0xDC00)
        --length;
    for (size_t i = 0; i < length; ++i)
        field[i] = static_cast<char16>(wide[i]);
    field[length] = 0;
}

}  // namespace Vst
}  // namespace Steinberg
