#include "platform/os/StringFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace skinthunder::os {
namespace {

TEST(ContainsNoCase, ComparesAsciiLettersWithoutCase) {
    struct Case {
        std::string text;
        std::string needle;
        bool found;
    };
    const Case cases[] = {
        {"Ableton Live", "ABLETON", true},
        {"Ableton Live", "live", true},
        {"REAPER", "reaper", true},
        {"Renoise", "renoise", true},
        {"x64 AudioPluginServer64.exe", "AudioPluginServer64", true},
        {"abc", "abcd", false},  // needle longer than the text
        {"abc", "bd", false},
        {"", "x", false},  // empty text, non-empty needle
        {"", "", true},    // an empty needle is always found
        {"anything", "", true},
        {"a_b", "A_B", true},   // non-letters compare exactly
        {"a[b", "A{B", false},  // '[' and '{' differ by the case bit but are no letters
        {"Kl\xC3\xA4nge", "\xC3\xA4", true},
        {"Kl\xC3\xA4nge", "\xC3\x84", false},  // no case folding beyond ASCII
        {"mississippi", "SSIP", true},         // match after a false start
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsNoCase(c.text, c.needle), c.found) << '"' << c.text << "\" / \"" << c.needle << '"';
}

TEST(FileStem, DropsFolderAndLastExtension) {
    struct Case {
        std::string path;
        std::string stem;
    };
    const Case cases[] = {
        {"C:\\kits\\snare.01.wav", "snare.01"},
        {"C:\\a\\b.c.wav", "b.c"},
        {"/home/me/Samples/Kick.WAV", "Kick"},
        {"kick", "kick"},  // no folder, no dot
        {"/a/b/kick", "kick"},
        {".hidden", ""},  // the only dot starts the name
        {"/a/b/", ""},    // ends in a separator
        {"C:\\kits\\", ""},
        {"", ""},
        {"/a.b/c", "c"},  // a dot in a folder name does not count
        {"mixed/sep\\name.vstpreset", "name"},
        {"trailing.", "trailing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileStem(c.path), c.stem) << c.path;
}

}  // namespace
}  // namespace skinthunder::os
