#include "editor/ValueTexts.h"

#include "controls/PercentText.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace skinthunder {

namespace {

// Truncation toward zero that stays defined for values outside int's range and NaN.
long long truncated(double v) {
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
    char text[400];
    const std::to_chars_result result =
        std::to_chars(std::begin(text), std::end(text), v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(text, result.ptr);
}

constexpr const char* kSeparator = " | ";

std::string panText(float x) {
    const double d = (1.0f - x) * 3.14159265358979323846 / 2.0;
    return "L:" + decimal(std::sin(d) * 100.0) + kSeparator + "R:" + decimal(std::cos(d) * 100.0);
}

std::string dryWetText(float x) {
    return "D:" + decimal((1.0f - x) * 100.0f) + kSeparator + "W:" + decimal(x * 100.0f);
}

enum class Text {
    decibels,
    semitones,
    pan,
    percentSign,
    roomSize,
    cutoffHertz,
    chorusDelay,
    chorusRate,
    dryWet,
    flangerDelay,
    delayTime,
    delayTone,
    phaserRate,
};

struct Row {
    int32_t first;
    int32_t last;
    Text text;
};

// Ids in no row (attack, release, modes, zoom, the filter type, ping-pong, sync, ...)
// have no text.
constexpr Row kRows[] = {
    {0, 15, Text::decibels},          // strip volume
    {16, 31, Text::semitones},        // strip pitch
    {32, 47, Text::pan},              // strip pan
    {176, 176, Text::decibels},       // master volume
    {177, 177, Text::semitones},      // master tune
    {182, 182, Text::percentSign},    // velocity sensitivity
    {467, 498, Text::percentSign},    // big reverb dry, wet
    {499, 514, Text::roomSize},       // big reverb size
    {515, 546, Text::cutoffHertz},    // big reverb low and high cut
    {547, 578, Text::percentSign},    // small reverb dry, wet
    {579, 594, Text::roomSize},       // small reverb size
    {595, 754, Text::percentSign},    // small reverb filter, fuzz and clipper drives, chorus mix
    {755, 770, Text::chorusDelay},    // chorus delay
    {771, 786, Text::chorusRate},     // chorus rate
    {787, 818, Text::percentSign},    // chorus depth, spread
    {835, 850, Text::cutoffHertz},    // filter cutoff
    {851, 898, Text::percentSign},    // filter resonance, envelope, overdrive gain
    {899, 930, Text::dryWet},         // overdrive dry/wet, flanger mix
    {931, 946, Text::flangerDelay},   // flanger delay
    {947, 994, Text::percentSign},    // flanger rate, depth, feedback
    {1011, 1026, Text::dryWet},       // delay mix
    {1027, 1042, Text::decibels},     // delay volume
    {1043, 1058, Text::delayTime},    // delay time
    {1059, 1074, Text::percentSign},  // delay feedback
    {1075, 1090, Text::delayTone},    // delay tone
    {1123, 1138, Text::phaserRate},   // phaser rate
    {1139, 1170, Text::percentSign},  // phaser feedback, depth
};

// A strip's delay sync switch lies 64 ids after its delay time.
constexpr int32_t kDelaySyncOffset = 64;

}  // namespace

std::string formatDecibels(float x) {
    if (x <= 0.0f)
        return "-inf dB";
    return fixed(20.0f * std::log10(x), 2) + " dB";
}

std::string formatSemitones(float x) {
    return fixed(x * 24.0f - 12.0f, 2) + " st";
}

std::string formatHertz(float x, int low, int high) {
    const int span = high - low;
    const float v = x * x * static_cast<float>(span) + static_cast<float>(low);
    return (span <= 20 ? fixed(v, 2) : decimal(v)) + " Hz";
}

std::string formatTime(float x, bool synced, int rate) {
    if (synced) {
        static const char* const kBars[] = {"1/128 BAR", "1/64 BAR", "1/32 BAR", "1/16 BAR", "1/8T BAR", "1/8 BAR",
                                            "1/4T BAR",  "1/4 BAR",  "1/2T BAR", "1/2 BAR",  "1 BAR"};
        const long long index = truncated(x * 10.0f);
        return kBars[index < 0 ? 0 : index > 10 ? 10 : index];
    }
    if (rate <= 0)
        return {};
    const double h = static_cast<double>(truncated(rate * 0.0078));
    const float cube = x * x * x;
    const double ms = (cube * (4.0 * rate - h) + h) / rate * 1000.0;
    return fixed(ms, 3) + " ms";
}

std::string formatMilliseconds(float x, int low, int high) {
    return fixed(static_cast<float>(high - low) * x + static_cast<float>(low), 3) + " ms";
}

std::string formatFilter(float x) {
    if (x < 0.5f)
        return "LP:" + decimal((1.0f - 2.0f * x) * 100.0f) + "%";
    if (x > 0.5f)
        return "HP:" + decimal((x - 0.5f) * 200.0f) + "%";
    return "no filter";
}

std::string formatParameterValue(int32_t id, float x, const ParameterReader& readParameter) {
    for (const Row& row : kRows) {
        if (id < row.first || id > row.last)
            continue;
        switch (row.text) {
            case Text::decibels:
                return formatDecibels(x);
            case Text::semitones:
                return formatSemitones(x);
            case Text::pan:
                return panText(x);
            case Text::percentSign:
                return formatPercent(x) + "%";
            case Text::roomSize:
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
                const bool synced = readParameter && readParameter(id + kDelaySyncOffset) >= 0.5;
                return formatTime(x, synced, 44100);
            }
            case Text::delayTone:
                return formatFilter(x);
            case Text::phaserRate:
                return formatHertz(x, 0, 2);
        }
    }
    return {};
}

}  // namespace skinthunder
