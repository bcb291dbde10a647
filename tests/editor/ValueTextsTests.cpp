// Value texts by parameter id: every row of the id table at its first and last id,
// the formatters' edge values, ids without a text, and the same texts under a
// comma-decimal process locale. Expected texts are worked out by hand:
//   20 log10(0.5) = -6.0206        sin(pi/4) x 100 = 70.71
//   free delay at 0: int(44100 x 0.0078) = 343 samples = 7.7778 ms
//   free delay at 0.5: (0.125 x (176400 - 343) + 343) / 44.1 = 506.8056 ms
//   cutoff at 0.5: 0.25 x 19995 + 5 = 5003.75 Hz

#include "editor/ValueTexts.h"

#include "controls/PercentText.h"

#include "tests/editor/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace skinthunder {
namespace {

struct Case {
    int32_t id;
    float x;
    const char* text;
};

// Read with every strip's delay sync switch off.
const std::vector<Case>& freeCases() {
    static const std::vector<Case> cases = {
        // Strip volume, master volume, delay volume.
        {0, 0.5f, "-6.02 dB"},
        {15, 1.0f, "0.00 dB"},
        {7, 0.0f, "-inf dB"},
        {176, 0.25f, "-12.04 dB"},
        {1027, 0.5f, "-6.02 dB"},
        {1042, 0.0f, "-inf dB"},
        // Strip pitch, master tune.
        {16, 0.5f, "0.00 st"},
        {31, 0.0f, "-12.00 st"},
        {177, 1.0f, "12.00 st"},
        {20, 0.75f, "6.00 st"},
        // Pan.
        {32, 0.5f, "L:70 | R:70"},
        {47, 0.0f, "L:100 | R:0"},
        {40, 1.0f, "L:0 | R:100"},
        {33, 0.25f, "L:92 | R:38"},
        // Percent rows, first and last id of each.
        {182, 0.5f, "50%"},
        {467, 1.0f, "100%"},
        {498, 0.0f, "0%"},
        {547, 0.5f, "50%"},
        {578, 0.333f, "33%"},
        {595, 0.5f, "50%"},
        {754, 0.5f, "50%"},
        {787, 0.5f, "50%"},
        {818, 0.5f, "50%"},
        {851, 0.5f, "50%"},
        {898, 0.5f, "50%"},
        {947, 0.5f, "50%"},
        {994, 0.5f, "50%"},
        {1059, 0.5f, "50%"},
        {1074, 0.5f, "50%"},
        {1139, 0.5f, "50%"},
        {1170, 0.999f, "99%"},
        // Reverb sizes.
        {499, 0.0f, "1 m"},
        {514, 1.0f, "800 m"},
        {579, 0.5f, "400 m"},
        {594, 1.0f, "800 m"},
        // Reverb cuts and the filter cutoff, 5 to 20000 Hz, whole hertz.
        {515, 1.0f, "20000 Hz"},
        {546, 0.0f, "5 Hz"},
        {835, 0.5f, "5003 Hz"},
        {850, 1.0f, "20000 Hz"},
        // Chorus delay 10 to 125 ms, chorus rate 0 to 10 Hz with decimals.
        {755, 0.0f, "10.000 ms"},
        {770, 1.0f, "125.000 ms"},
        {760, 0.5f, "67.500 ms"},
        {771, 1.0f, "10.00 Hz"},
        {786, 0.5f, "2.50 Hz"},
        // Dry and wet shares: overdrive, flanger mix, delay mix.
        {899, 0.25f, "D:75 | W:25"},
        {930, 0.0f, "D:100 | W:0"},
        {1011, 1.0f, "D:0 | W:100"},
        {1026, 0.5f, "D:50 | W:50"},
        // Flanger delay 5 to 100 ms.
        {931, 0.5f, "52.500 ms"},
        {946, 1.0f, "100.000 ms"},
        // Free delay time.
        {1043, 0.0f, "7.778 ms"},
        {1058, 1.0f, "4000.000 ms"},
        {1050, 0.5f, "506.806 ms"},
        // Delay tone.
        {1075, 0.5f, "no filter"},
        {1090, 0.25f, "LP:50%"},
        {1080, 1.0f, "HP:100%"},
        {1081, 0.0f, "LP:100%"},
        {1082, 0.75f, "HP:50%"},
        // Phaser rate 0 to 2 Hz.
        {1123, 1.0f, "2.00 Hz"},
        {1138, 0.5f, "0.50 Hz"},
        // No text: attack, release, mute, modes, zoom, the filter type, ping-pong, sync,
        // gaps between rows, global switches and ids beyond the parameters.
        {48, 0.5f, ""},
        {64, 0.5f, ""},
        {128, 0.5f, ""},
        {175, 0.5f, ""},
        {178, 0.5f, ""},
        {183, 0.5f, ""},
        {188, 0.5f, ""},
        {466, 0.5f, ""},
        {819, 0.5f, ""},
        {834, 0.5f, ""},
        {995, 0.5f, ""},
        {1091, 0.5f, ""},
        {1122, 0.5f, ""},
        {1171, 0.5f, ""},
        {1183, 0.5f, ""},
        {1184, 0.5f, ""},
        {16400, 0.5f, ""},
        {-1, 0.5f, ""},
    };
    return cases;
}

double allSyncOff(int32_t) {
    return 0.0;
}

void expectTable() {
    for (const Case& c : freeCases())
        EXPECT_EQ(formatParameterValue(c.id, c.x, allSyncOff), c.text) << "id " << c.id << " at " << c.x;
}

TEST(ValueTexts, EveryRowOfTheIdTable) {
    expectTable();
}

TEST(ValueTexts, TextsKeepTheDecimalPointUnderACommaLocale) {
    test::CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale could be installed or built";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    expectTable();
    EXPECT_EQ(formatHertz(1.0f, 0, 10), "10.00 Hz");
    EXPECT_EQ(formatTime(0.0f, false, 44100), "7.778 ms");
}

TEST(ValueTexts, SyncedDelayTimeReadsItsOwnStripsSwitch) {
    const char* const bars[] = {"1/128 BAR", "1/64 BAR", "1/32 BAR", "1/16 BAR", "1/8T BAR", "1/8 BAR",
                                "1/4T BAR",  "1/4 BAR",  "1/2T BAR", "1/2 BAR",  "1 BAR"};
    // Strip 3's delay time is 1046; only its switch, 1110, is on.
    const auto strip3Synced = [](int32_t id) { return id == 1110 ? 1.0 : 0.0; };
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(formatParameterValue(1046, 0.05f + 0.1f * k, strip3Synced), bars[k]) << k;
    EXPECT_EQ(formatParameterValue(1046, 1.0f, strip3Synced), "1 BAR");
    EXPECT_EQ(formatParameterValue(1046, 0.95f, strip3Synced), "1/2 BAR");
    EXPECT_EQ(formatParameterValue(1046, 0.0f, strip3Synced), "1/128 BAR");
    // Another strip's switch leaves strip 4 free.
    EXPECT_EQ(formatParameterValue(1047, 0.0f, strip3Synced), "7.778 ms");
    // The switch counts from 0.5.
    EXPECT_EQ(formatParameterValue(1043, 1.0f, [](int32_t id) { return id == 1107 ? 0.5 : 0.0; }), "1 BAR");
    EXPECT_EQ(formatParameterValue(1043, 1.0f, [](int32_t id) { return id == 1107 ? 0.49 : 0.0; }), "4000.000 ms");
    // Without a reader the delay counts as free.
    EXPECT_EQ(formatParameterValue(1043, 0.0f, nullptr), "7.778 ms");
}

TEST(ValueTexts, FormattersAtTheirEdges) {
    EXPECT_EQ(formatPercent(0.0f), "0");
    EXPECT_EQ(formatPercent(1.0f), "100");
    EXPECT_EQ(formatDecibels(-0.5f), "-inf dB");
    EXPECT_EQ(formatSemitones(0.25f), "-6.00 st");
    EXPECT_EQ(formatHertz(0.0f, 5, 25), "5.00 Hz");  // a span of 20 still shows decimals
    EXPECT_EQ(formatHertz(0.0f, 5, 26), "5 Hz");
    EXPECT_EQ(formatTime(1.0f, false, 48000), "4000.000 ms");
    EXPECT_EQ(formatTime(0.0f, false, 48000), "7.792 ms");  // int(374.4) = 374 samples
    EXPECT_EQ(formatFilter(0.4999f), "LP:0%");
    EXPECT_EQ(formatFilter(0.5001f), "HP:0%");
    EXPECT_EQ(formatMilliseconds(0.0f, 5, 100), "5.000 ms");
}

}  // namespace
}  // namespace skinthunder
