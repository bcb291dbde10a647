// Names typed by the user and paths shown in labels, cut to their sizes: never inside a
// character.

#include "editor/TextCuts.h"

#include <gtest/gtest.h>

#include <string>

namespace skinthunder {
namespace {

std::string bytesAsText(const std::array<std::uint8_t, kPresetNameBytes>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(TextCuts, CutsFallBetweenCharacters) {
    struct Case {
        const char* text;
        std::size_t maxBytes;
        const char* expected;
    };
    // "é" is 2 bytes (C3 A9), "€" 3 (E2 82 AC), "🥁" 4 (F0 9F A5 81).
    const Case cases[] = {
        {"KICK", 5, "KICK"},
        {"SNARES", 5, "SNARE"},
        {"Caf\xC3\xA9", 5, "Caf\xC3\xA9"},  // exactly five bytes
        {"Caf\xC3\xA9s", 4, "Caf"},         // the cut would split é
        {"ab\xE2\x82\xAC", 4, "ab"},        // ... or €
        {"\xF0\x9F\xA5\x81\xF0\x9F\xA5\x81", 5, "\xF0\x9F\xA5\x81"},
        {"\xF0\x9F\xA5\x81", 3, ""},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutAtCodePoint(c.text, c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
    EXPECT_EQ(stripNameFromEdit("Hi\xE2\x82\xAC!"), "Hi\xE2\x82\xAC");
    EXPECT_EQ(stripNameFromEdit("HiH\xE2\x82\xAC!"), "HiH");
}

TEST(TextCuts, PresetNamesAreTwentyFourBytesWithoutFileNameCharacters) {
    struct Case {
        const char* typed;
        const char* current;
        std::string expected;  // 24 bytes
    };
    const Case cases[] = {
        {"a/b:c", "Old", std::string("a b c") + std::string(19, '\0')},
        {"\"*/:<>?\\|", "Old", std::string(9, ' ') + std::string(15, '\0')},
        {"", "Dusty Breaks", std::string("Dusty Breaks") + std::string(12, '\0')},
        {"abcdefghijklmnopqrstuvwxyz", "", "abcdefghijklmnopqrstuvwx"},
        // 23 ASCII bytes and a two-byte character: the character does not fit.
        {"abcdefghijklmnopqrstuvw\xC3\xA9", "", std::string("abcdefghijklmnopqrstuvw") + '\0'},
        {"abcdefghijklmnopqrstuv\xC3\xA9", "", "abcdefghijklmnopqrstuv\xC3\xA9"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.expected.size(), kPresetNameBytes);
        EXPECT_EQ(bytesAsText(presetNameFromEdit(c.typed, c.current)), c.expected) << c.typed;
    }
}

TEST(TextCuts, LongPathsShowTheirEndsByCharacter) {
    const std::string sixtyFour = "/" + std::string(57, 'a') + "/b.wav";
    EXPECT_EQ(shortenedForDisplay(sixtyFour), sixtyFour);
    const std::string sixtyFive = "/x" + sixtyFour.substr(1);
    EXPECT_EQ(shortenedForDisplay(sixtyFive), sixtyFive.substr(0, 30) + "..." + sixtyFive.substr(35));

    // 64 characters of which two are "é" (66 bytes): shown whole.
    const std::string accented = "/k/" + std::string(29, 'a') + "\xC3\xA9\xC3\xA9" + std::string(26, 'b') + ".wav";
    EXPECT_EQ(shortenedForDisplay(accented), accented);
    // 65 characters with "é" at characters 30 and 31: the head holds 29 a's and one é, the
    // tail starts one character after the second é.
    const std::string longer = "/" + std::string(28, 'a') + "\xC3\xA9\xC3\xA9" + std::string(34, 'c');
    EXPECT_EQ(shortenedForDisplay(longer), "/" + std::string(28, 'a') + "\xC3\xA9" + "..." + std::string(30, 'c'));
}

}  // namespace
}  // namespace skinthunder
