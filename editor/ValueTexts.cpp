/*
 * Turns a parameter's normalised value (0..1) into its display text. `textOf` picks a text kind
 * from a fixed id table, or else from the effect catalogue, and `formatParameterValue` hands the
 * value to the matching formatter. Numbers are printed with `to_chars` and a saturating
 * truncation, so the text does not depend on the locale and out-of-range doubles never reach a raw
 * cast. Only the delay time reads a second parameter, its sync switch, through the caller's
 * reader.
 */
#include "editor/ValueTexts.h"

#include "controls/PercentText.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "engine/effects/EffectCatalogue.h"

namespace skinthunder {

namespace {

// Truncation toward zero that stays defined for values outside int's range and NaN.
long long truncated(double v) {
    // v == v is false only for NaN, which becomes 0; values beyond ±9e18 saturate before the cast.
    if (!(v == v))
        return 0;
    if (v >= 9.0e18)
        return 9000000000000000000LL;
    if (v <= -9.0e18)
        return -9000000000000000000LL;
    return static_cast<long long>(v);
}

std::string decimal(double v) {
    return std::to_string(truncated(v));
}

// "%.<decimals>f" in the C locale: to_chars never looks at the locale.
std::string fixed(double v, int decimals) {
    // On failure the text is empty rather than partial.
    char text[400];
    const std::to_chars_result result =
        std::to_chars(std::begin(text), std::end(text), v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(text, result.ptr);
}

constexpr const char* kSeparator = " | ";

std::string panText(float x) {
    // An equal-power law: 0 is L:100 | R:0, 1 the reverse, and 0.5 gives sin and cos of π/4, both
    // truncated to 70.
    const double d = (1.0f - x) * 3.14159265358979323846 / 2.0;
    return "L:" + decimal(std::sin(d) * 100.0) + kSeparator + "R:" + decimal(std::cos(d) * 100.0);
}

std::string dryWetText(float x) {
    // E.g. 0.25 gives D:75 | W:25.
    return "D:" + decimal((1.0f - x) * 100.0f) + kSeparator + "W:" + decimal(x * 100.0f);
}

using Text = ValueTextKind;

struct Row {
    int32_t first;
    int32_t last;
    Text text;
};

// The texts of the ids outside the effects; an effect parameter's text is given by its
// catalogue row. Ids in no row and of no effect text (attack, release, modes, zoom, ...)
// have no text.
constexpr Row kRows[] = {
    {0, 15, Text::decibels},      // strip volume
    {16, 31, Text::semitones},    // strip pitch
    {32, 47, Text::pan},          // strip pan
    {176, 176, Text::decibels},   // master volume
    {177, 177, Text::semitones},  // master tune
    {182, 182, Text::percent},    // velocity sensitivity
};

// The fixed rows win over the catalogue; an id found in neither gets `none`, which prints as empty
// text.
Text textOf(int32_t id) {
    for (const Row& row : kRows)
        if (id >= row.first && id <= row.last)
            return row.text;
    const EffectParameter* parameter = findEffectParameter(id);
    return parameter ? parameter->valueText : Text::none;
}

// A strip's delay sync switch, which the delay time's text reads.
constexpr int32_t kDelaySyncOffset = param::kDelaySync - param::kDelayTime;

}  // namespace

std::string formatDecibels(float x) {
    // E.g. 1 gives 0.00 dB and 0.5 gives -6.02 dB.
    if (x <= 0.0f)
        return "-inf dB";
    return fixed(20.0f * std::log10(x), 2) + " dB";
}

std::string formatSemitones(float x) {
    // Linear from -12 to +12; 0.5 gives 0.00 st.
    return fixed(x * 24.0f - 12.0f, 2) + " st";
}

std::string formatHertz(float x, int low, int high) {
    const int span = high - low;
    // Squared curve. E.g. cutoff 0.5 over 5..20000 gives 0.25 * 19995 + 5 = 5003.75, shown as 5003
    // Hz; spans of 20 or less keep two decimals.
    const float v = x * x * static_cast<float>(span) + static_cast<float>(low);
    return (span <= 20 ? fixed(v, 2) : decimal(v)) + " Hz";
}

std::string formatTime(float x, bool synced, int rate) {
    if (synced) {
        static const char* const kBars[] = {"1/128 BAR", "1/64 BAR", "1/32 BAR", "1/16 BAR", "1/8T BAR", "1/8 BAR",
                                            "1/4T BAR",  "1/4 BAR",  "1/2T BAR", "1/2 BAR",  "1 BAR"};
        // E.g. 0.55 gives index 5, "1/8 BAR"; the index is clamped to 0..10.
        const long long index = truncated(x * 10.0f);
        return kBars[index < 0 ? 0 : index > 10 ? 10 : index];
    }
    if (rate <= 0)
        return {};
    // Cubic curve. At 44100, h is 343, so 0 gives 7.778 ms and 1 gives 4000.000 ms.
    const double h = static_cast<double>(truncated(rate * 0.0078));
    const float cube = x * x * x;
    const double ms = (cube * (4.0 * rate - h) + h) / rate * 1000.0;
    return fixed(ms, 3) + " ms";
}

std::string formatMilliseconds(float x, int low, int high) {
    return fixed(static_cast<float>(high - low) * x + static_cast<float>(low), 3) + " ms";
}

std::string formatFilter(float x) {
    // E.g. 0.25 gives LP:50% and 0.75 gives HP:50%; exactly 0.5 is no filter.
    if (x < 0.5f)
        return "LP:" + decimal((1.0f - 2.0f * x) * 100.0f) + "%";
    if (x > 0.5f)
        return "HP:" + decimal((x - 0.5f) * 200.0f) + "%";
    return "no filter";
}

std::string formatParameterValue(int32_t id, float x, const ParameterReader& readParameter) {
    switch (textOf(id)) {
        case Text::none:
            return {};
        case Text::decibels:
            return formatDecibels(x);
        case Text::semitones:
            return formatSemitones(x);
        case Text::pan:
            return panText(x);
        case Text::percent:
            return formatPercent(x) + "%";
        case Text::roomSize:
            // From 1 m at 0 to 800 m at 1, truncated.
            return decimal(x * 799.0f + 1.0f) + " m";
        case Text::cutoffHertz:
            return formatHertz(x, 5, 20000);
        case Text::chorusDelay:
            return formatMilliseconds(x, 10, 125);
        case Text::chorusRate:
            return formatHertz(x, 0, 10);
        case Text::dryWet:
            return dryWetText(x);
        case Text::flangerDelay:
            return formatMilliseconds(x, 5, 100);
        case Text::delayTime: {
            // Without a reader, the time always shows in milliseconds, formatted here for a rate
            // of 44100.
            const bool synced = readParameter && readParameter(id + kDelaySyncOffset) >= 0.5;
            return formatTime(x, synced, 44100);
        }
        case Text::delayTone:
            return formatFilter(x);
        case Text::phaserRate:
            return formatHertz(x, 0, 2);
    }
    return {};
}

}  // namespace skinthunder
