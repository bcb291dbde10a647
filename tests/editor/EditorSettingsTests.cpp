// The editor's keys of the settings file: colour and zoom texts, reading what the
// editor needs at open, writing at close without disturbing anything else (also while
// another writer works on the file), all under a comma-decimal process locale too.

#include "editor/EditorSettings.h"
#include "editor/ImageScale.h"

#include "engine/settings/SettingsFile.h"
#include "tests/editor/CommaDecimalLocale.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

namespace skinthunder {
namespace {

// Reads the file byte for byte in binary mode, so the line endings and the leading comment can be
// checked unchanged.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the file through the same parser the editor uses; "<missing>" marks an absent section or
// key, so it is not confused with an empty value.
std::string valueIn(const std::string& path, const char* section, const std::string& key) {
    SettingsData data;
    SettingsFile(path).read(data);
    const SettingsSection* found = data.find(section);
    const SettingsEntry* entry = found ? found->find(key) : nullptr;
    return entry ? entry->value : "<missing>";
}

TEST(EditorSettings, ColourTexts) {
    struct Case {
        const char* text;
        Rgba color;
    };
    // A colour is accepted only as "#" followed by exactly eight hex digits in red, green, blue,
    // alpha order, in either case; anything else gives opaque white.
    const Case cases[] = {
        {"#1CACF5FF", {28, 172, 245, 255}},
        {"#1cacf5ff", {28, 172, 245, 255}},
        {"#00000000", {0, 0, 0, 0}},
        // Nine characters with a digit missing anywhere: refused whole, never read in part.
        {"#1G2233FF", {255, 255, 255, 255}},
        {"#G1223344", {255, 255, 255, 255}},
        {"#112233F ", {255, 255, 255, 255}},
        {"# 1223344", {255, 255, 255, 255}},
        {"#-1223344", {255, 255, 255, 255}},
        {"#1CACF5", {255, 255, 255, 255}},     // too short
        {"#1CACF5FF0", {255, 255, 255, 255}},  // too long
        {"11CACF5FF", {255, 255, 255, 255}},   // no "#"
        {"red", {255, 255, 255, 255}},
        {"", {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseColorText(c.text), c.color) << c.text;
    // Formatting always writes uppercase hex, so a lowercase text that was read is written back in
    // uppercase.
    EXPECT_EQ(formatColorText({28, 172, 245, 255}), "#1CACF5FF");
    EXPECT_EQ(formatColorText({0, 1, 0xAB, 0x0F}), "#0001AB0F");
}

// Shared by the plain test and the comma-locale test, so both must give the same results whatever
// the process locale is.
void expectZoomTexts() {
    struct Case {
        const char* text;
        double zoom;  // 0: no zoom
    };
    // Accepted zooms lie from 0.75 to 2.0 inclusive; a leading number is read and text after it
    // ignored ("1.5x" gives 1.5, "1,250000" gives 1.0); a leading space, infinite, NaN or
    // out-of-range value gives no zoom.
    const Case cases[] = {
        {"1.250000", 1.25}, {"0.75", 0.75},    {"2", 2.0},      {"2.000000", 2.0},
        {"1.5x", 1.5},      {"1,250000", 1.0},  // a comma ends the number
        {"0.6", 0},         {"0.749999", 0},   {"2.000001", 0}, {"inf", 0},
        {"-inf", 0},        {"nan", 0},        {"1e9", 0},      {"1e999", 0},
        {"-1", 0},          {"", 0},           {"abc", 0},      {" 1.25", 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> zoom = parseZoomText(c.text);
        if (c.zoom == 0) {
            EXPECT_FALSE(zoom.has_value()) << c.text;
        } else {
            ASSERT_TRUE(zoom.has_value()) << c.text;
            EXPECT_EQ(*zoom, c.zoom) << c.text;
        }
    }
    // Zoom is always written with six decimals and a point, and infinite or NaN values give an
    // empty text.
    EXPECT_EQ(formatZoomText(1.25), "1.250000");
    EXPECT_EQ(formatZoomText(0.75), "0.750000");
    EXPECT_EQ(formatZoomText(2.0), "2.000000");
    EXPECT_EQ(formatZoomText(1.0 / 3.0), "0.333333");
    EXPECT_EQ(formatZoomText(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(formatZoomText(std::nan("")), "");
}

TEST(EditorSettings, ZoomTexts) {
    expectZoomTexts();
}

TEST(EditorSettings, ZoomTextsUnderACommaLocale) {
    test::CommaDecimalLocale comma;
    // Skipping here, instead of running under the default locale, keeps this test from passing
    // without a comma locale in force.
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale could be installed or built";
    expectZoomTexts();
}

TEST(EditorSettings, FolderNameLists) {
    // Each name is followed by a comma, so the list ends with one; splitting drops empty pieces,
    // wherever they are.
    EXPECT_EQ(joinFolderNames({"a", "b"}), "a,b,");
    EXPECT_EQ(joinFolderNames({}), "");
    EXPECT_EQ(splitFolderNames("a,b,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitFolderNames(",,a,,b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(splitFolderNames("").empty());
}

TEST(EditorSettings, ReadsWhatTheEditorNeedsAtOpen) {
    test::TempDir dir;
    const std::string path = dir.file("Skinthunder.conf");
    // The file mixes the three sections the editor reads with a comment and keys it does not use.
    std::ofstream(path) << "; user settings\n"
                           "[Plugin]\nrandom=0\nsamplepath0=/s/kick.wav\n"
                           "[PluginUI]\nresize=1.250000\nresizer=0\n"
                           "stripcolor3=#FF000080\nstripcolor4=blue\nstripcolor5=\nsequencerpage=1\n"
                           "[Settings]\nexpandedfoldernames=Deep,Kicks,SAMPLE BROWSER,\n";
    const EditorSettings settings = loadEditorSettings(path);
    ASSERT_TRUE(settings.zoom.has_value());
    EXPECT_EQ(*settings.zoom, 1.25);
    // These flags are true for any non-empty value, so "0" turns them on too.
    EXPECT_TRUE(settings.resizeGrip);        // any non-empty text, even "0"
    EXPECT_TRUE(settings.randomButtonMode);  // likewise
    EXPECT_EQ(settings.stripColors[3], (Rgba{255, 0, 0, 128}));
    // A malformed colour gives white, while an empty or absent key gives the default strip colour.
    EXPECT_EQ(settings.stripColors[4], kWhite);              // malformed
    EXPECT_EQ(settings.stripColors[5], kDefaultStripColor);  // empty
    EXPECT_EQ(settings.stripColors[0], kDefaultStripColor);  // missing
    EXPECT_EQ(settings.stripColors[15], kDefaultStripColor);
    EXPECT_EQ(settings.expandedFolders, (std::vector<std::string>{"Deep", "Kicks", "SAMPLE BROWSER"}));
    EXPECT_TRUE(settings.sampleRowsShown);

    // A file that does not exist gives the defaults: no zoom, both flags off, default colours, no
    // folders.
    const EditorSettings none = loadEditorSettings(dir.file("missing.conf"));
    EXPECT_FALSE(none.zoom.has_value());
    EXPECT_FALSE(none.resizeGrip);
    EXPECT_FALSE(none.randomButtonMode);
    EXPECT_EQ(none.stripColors[7], kDefaultStripColor);
    EXPECT_TRUE(none.expandedFolders.empty());
    EXPECT_FALSE(none.sampleRowsShown);

    // "inf" is refused as a zoom, an empty resizer value is false, and only "1" turns the sample
    // rows on.
    std::ofstream(path) << "[PluginUI]\nresize=inf\nresizer=\nsequencerpage=yes\n";
    const EditorSettings broken = loadEditorSettings(path);
    EXPECT_FALSE(broken.zoom.has_value());
    EXPECT_FALSE(broken.resizeGrip);
    EXPECT_FALSE(broken.sampleRowsShown) << "only \"1\" shows the rows";
}

TEST(EditorSettings, WritesItsKeysAndKeepsEverythingElse) {
    // Runs under a comma locale when one can be installed, so the written texts are checked to
    // keep a decimal point.
    test::CommaDecimalLocale comma;  // the texts must not follow it; runs in C without one
    test::TempDir dir;
    const std::string path = dir.file("Skinthunder.conf");
    std::ofstream(path) << "; kept comment\n[Plugin]\nsamplepath0=/s/kick.wav\nisrandom1=1\n"
                           "[PluginUI]\nresize=1.000000\nstripcolor2=#11223344\n";
    // One random flag per strip; each one is written as israndomN set to "1" or "0".
    std::array<int32_t, kEditorStripCount> flags{};
    flags[0] = 1;
    flags[2] = 1;
    // Zoom, random flags and page are written in one call; the comment, the sample path and the
    // stripcolor2 key already in the file are kept.
    ASSERT_TRUE(saveUiSettings(path, 1.25, flags, true));
    ASSERT_TRUE(saveBrowserSettings(path, {"Deep", "Kicks", "SAMPLE BROWSER"}));

    EXPECT_EQ(valueIn(path, "PluginUI", "resize"), "1.250000");
    EXPECT_EQ(valueIn(path, "PluginUI", "sequencerpage"), "1");
    EXPECT_EQ(valueIn(path, "Plugin", "israndom0"), "1");
    EXPECT_EQ(valueIn(path, "Plugin", "israndom1"), "0");
    EXPECT_EQ(valueIn(path, "Plugin", "israndom2"), "1");
    EXPECT_EQ(valueIn(path, "Plugin", "israndom15"), "0");
    EXPECT_EQ(valueIn(path, "Plugin", "samplepath0"), "/s/kick.wav");
    EXPECT_EQ(valueIn(path, "PluginUI", "stripcolor2"), "#11223344");
    EXPECT_EQ(valueIn(path, "Settings", "expandedfoldernames"), "Deep,Kicks,SAMPLE BROWSER,");
    EXPECT_EQ(fileText(path).rfind("; kept comment", 0), 0u);

    // Without random flags and page only the zoom is written; an empty name list writes empty.
    ASSERT_TRUE(saveUiSettings(path, 0.75, std::nullopt));
    EXPECT_EQ(valueIn(path, "PluginUI", "sequencerpage"), "1");
    ASSERT_TRUE(saveUiSettings(path, 0.75, std::nullopt, false));
    EXPECT_EQ(valueIn(path, "PluginUI", "sequencerpage"), "0");
    EXPECT_EQ(valueIn(path, "PluginUI", "resize"), "0.750000");
    EXPECT_EQ(valueIn(path, "Plugin", "israndom0"), "1");
    // An empty list still writes the key, with an empty value.
    ASSERT_TRUE(saveBrowserSettings(path, {}));
    EXPECT_EQ(valueIn(path, "Settings", "expandedfoldernames"), "");
    // What was written reads back as the zoom.
    EXPECT_EQ(loadEditorSettings(path).zoom, std::optional<double>(0.75));

    // An empty path or a folder that does not exist makes both writers report failure.
    EXPECT_FALSE(saveUiSettings("", 1.0, std::nullopt));
    EXPECT_FALSE(saveBrowserSettings(dir.file("no/such/folder.conf"), {"a"}));
}

TEST(EditorSettings, WritesDoNotLoseAConcurrentWriterOfTheEngine) {
    test::TempDir dir;
    const std::string path = dir.file("Skinthunder.conf");
    // Enough rounds for the two writers' read-modify-write cycles to overlap on the same file.
    constexpr int kRounds = 150;
    // The engine thread rewrites only samplepath0, with the round number, each time.
    std::thread engine([&] {
        for (int i = 1; i <= kRounds; ++i)
            SettingsFile(path).modify(
                [&](SettingsData& data) { data.get("Plugin").get("samplepath0") = std::to_string(i); });
    });
    // The editor writes its own keys in between: the zoom 1 + i/1000 and a one-name folder list.
    for (int i = 1; i <= kRounds; ++i) {
        ASSERT_TRUE(saveUiSettings(path, 1.0 + i / 1000.0, std::nullopt));
        ASSERT_TRUE(saveBrowserSettings(path, {std::to_string(i)}));
    }
    engine.join();
    // Each writer's last value must survive: sample path "150", zoom 1 + 150/1000 written as
    // "1.150000", and the list "150,".
    EXPECT_EQ(valueIn(path, "Plugin", "samplepath0"), std::to_string(kRounds));
    EXPECT_EQ(valueIn(path, "PluginUI", "resize"), "1.150000");
    EXPECT_EQ(valueIn(path, "Settings", "expandedfoldernames"), std::to_string(kRounds) + ",");
}

TEST(ImageScale, VariantFactors) {
    struct Case {
        int variant;
        int first;
        double firstScale;
        double factor;  // 0: refused
    };
    // The factor is variant / first × firstScale: 44/22 × 1 = 2, 33/22 = 1.5, and 88/44 × 2 = 4; a
    // first size of zero or below, a variant of zero or a first scale of zero give no factor.
    const Case cases[] = {
        {44, 22, 1.0, 2.0}, {33, 22, 1.0, 1.5}, {22, 22, 1.0, 1.0},
        {88, 44, 2.0, 4.0}, {44, 0, 1.0, 0},  // the first image is missing: no division by zero
        {0, 22, 1.0, 0},                      // the variant is missing
        {44, 22, 0.0, 0},   {44, -22, 1.0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> factor = scaledImageFactor(c.variant, c.first, c.firstScale);
        if (c.factor == 0) {
            EXPECT_FALSE(factor.has_value()) << c.variant << '/' << c.first;
        } else {
            ASSERT_TRUE(factor.has_value()) << c.variant << '/' << c.first;
            EXPECT_DOUBLE_EQ(*factor, c.factor);
        }
    }
}

}  // namespace
}  // namespace skinthunder
