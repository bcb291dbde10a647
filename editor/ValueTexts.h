#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The texts that show a parameter's value in the unit a musician thinks in (decibels,
// semitones, pan sides, hertz, milliseconds, bar fractions, room size, dry and wet
// shares, filter shape). Every text is made in the C locale's number format ("." as the
// decimal point) whatever locale the host process runs in. Integer conversions truncate
// toward zero. x is the normalised value 0..1.
namespace skinthunder {

// "-inf dB" for x <= 0, else 20 log10(x) with two decimals and " dB".
std::string formatDecibels(float x);
// x * 24 - 12 with two decimals and " st".
std::string formatSemitones(float x);
// v = x² (high - low) + low; two decimals when the span is 20 or less, else whole
// hertz; followed by " Hz".
std::string formatHertz(float x, int low, int high);
// Synced: one of "1/128 BAR" ... "1 BAR" (int(x * 10)); free: the delay time at the
// given rate in milliseconds with three decimals.
std::string formatTime(float x, bool synced, int rate);
// (high - low) x + low with three decimals and " ms".
std::string formatMilliseconds(float x, int low, int high);
// "LP:n%" below 0.5, "HP:n%" above it, "no filter" at exactly 0.5.
std::string formatFilter(float x);

// Reads another parameter's normalised value by id (the delay time looks at its
// strip's sync switch).
using ParameterReader = std::function<double(int32_t id)>;

// The value text of parameter `id` at the normalised value x; an empty text for ids
// that have none (then no value tooltip is shown). A free delay time always uses 44100
// as the rate, whatever the host's rate.
std::string formatParameterValue(int32_t id, float x, const ParameterReader& readParameter);

}  // namespace skinthunder
