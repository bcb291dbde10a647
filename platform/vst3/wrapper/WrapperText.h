#pragma once

// Texts between the VST3 side (UTF-16) and the hosts of other formats (UTF-8 bytes).

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

/** UTF-16 up to its zero (or `maxUnits` units) as UTF-8; unpaired surrogates become U+FFFD. */
std::string toUtf8(const char16* text, size_t maxUnits = 128);

/** UTF-8 as UTF-16; malformed bytes become U+FFFD. */
std::u16string toUtf16(const std::string& text);

/** Copies UTF-8 `text` into a zero-terminated UTF-16 field of `capacity` units, cut to fit. */
void copyToUtf16(const std::string& text, char16* field, size_t capacity);

}  // namespace Vst
}  // namespace Steinberg
