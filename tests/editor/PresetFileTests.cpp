// Preset files: the writer against a hand-built fixture, the extension rule, saving
// through a temporary file, the reader's refusals of damaged files, and a fuzz of
// truncations and byte flips.

#include "editor/PresetFileFormat.h"
#include "editor/PresetTree.h"

#include "platform/os/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {
namespace {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

// Thirty-two hexadecimal characters naming the class id's 16 bytes. A 31-character substring of it
// is refused as malformed, and a lower-case spelling of the same value still counts as the same
// plug-in.
constexpr std::string_view kClassId = "565354736B6E74536B696E7468756E64";

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The file for the five state bytes 1..5, byte by byte: N = 5, 133 bytes.
Bytes handBuiltFixture() {
    // The trailing sv suffix keeps the full literal, embedded zero bytes included. A plain const
    // char* would end at the first zero byte, inside the version field. Layout: a 48-byte header
    // of id, version, class id and list offset, then the state at 48, the 32-byte controller state
    // at 53, and the list at 85. Each list entry is a 4-byte id, an 8-byte offset and an 8-byte
    // size, so the total is 85 + 8 + 2 × 20 = 133.
    return bytesOf(
        "VST3"
        "\x01\x00\x00\x00"                  // version 1
        "565354736B6E74536B696E7468756E64"  // class id
        "\x55\x00\x00\x00\x00\x00\x00\x00"  // list offset 85 = N + 80
        "\x01\x02\x03\x04\x05"              // component state
        "\x03\x00\x00\x00\x00\x00\x00\x00"  // controller state: int64 3 ...
        "\x00\x00\x00\x00\x00\x00\x00\x00"  // ... and 24 zero bytes
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00"
        "List"
        "\x02\x00\x00\x00"  // two entries
        "Comp"
        "\x30\x00\x00\x00\x00\x00\x00\x00"  // offset 48
        "\x05\x00\x00\x00\x00\x00\x00\x00"  // size 5
        "Cont"
        "\x35\x00\x00\x00\x00\x00\x00\x00"      // offset 53
        "\x20\x00\x00\x00\x00\x00\x00\x00"sv);  // size 32
}

// Fills n bytes with (i × 7 + 3) mod 251: 3, 10, 17, and so on. Neighbouring bytes differ, so a
// state copied from the wrong offset fails the comparison.
Bytes pattern(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
    return out;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of this statement, so the bytes are on disk before the
// next read.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes v least significant byte first into b[at..at+7]. The cast to unsigned gives negative
// values their two's-complement bytes: -8 becomes F8 followed by seven FF bytes.
void putInt64(Bytes& b, std::size_t at, std::int64_t v) {
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

// Same little-endian rule for four bytes: -1 becomes four FF bytes. The caller must leave at + 4
// within b.
void putInt32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Only the error code is checked; the layout is thrown away.
PresetFileError parse(const Bytes& b) {
    PresetFileLayout layout;
    return parsePresetFile(b.data(), b.size(), layout);
}

TEST(PresetFileWriter, MatchesTheHandBuiltFixtureByteForByte) {
    const Bytes state = {1, 2, 3, 4, 5};
    EXPECT_EQ(buildPresetFile(kClassId, state.data(), state.size()), handBuiltFixture());
}

// For every n the file is n + 128 bytes, with the list at n + 80, the state at 48 and the 32-byte
// controller state at 48 + n. For n = 37 that is 165 bytes, with the list at 117 and the
// controller at 85.
TEST(PresetFileWriter, LayoutHoldsForOtherSizes) {
    for (std::size_t n : {1u, 37u, 4096u}) {
        const Bytes state = pattern(n);
        const Bytes file = buildPresetFile(kClassId, state.data(), n);
        ASSERT_EQ(file.size(), n + 128) << n;
        PresetFileLayout layout;
        ASSERT_EQ(parsePresetFile(file.data(), file.size(), layout), PresetFileError::none) << n;
        EXPECT_EQ(layout.chunkListOffset, static_cast<std::int64_t>(n + 80));
        ASSERT_EQ(layout.entries.size(), 2u);
        EXPECT_TRUE(layout.entries[0].is("Comp"));
        EXPECT_EQ(layout.entries[0].offset, 48);
        EXPECT_EQ(layout.entries[0].size, static_cast<std::int64_t>(n));
        EXPECT_TRUE(layout.entries[1].is("Cont"));
        EXPECT_EQ(layout.entries[1].offset, static_cast<std::int64_t>(48 + n));
        EXPECT_EQ(layout.entries[1].size, 32);
        EXPECT_TRUE(std::equal(state.begin(), state.end(), file.begin() + 48));
    }
}

// Each bad input yields an empty vector: a zero size, a null pointer with size 1, and a
// 31-character class id.
TEST(PresetFileWriter, RefusesAnEmptyStateOrAMalformedClassId) {
    const Bytes state = {1};
    EXPECT_TRUE(buildPresetFile(kClassId, state.data(), 0).empty());
    EXPECT_TRUE(buildPresetFile(kClassId, nullptr, 1).empty());
    EXPECT_TRUE(buildPresetFile(kClassId.substr(1), state.data(), 1).empty());
}

// Only an exact lower-case ".vstpreset" at the end of the last path component is kept. Any other
// ending, an upper-case one included, gets the extension appended.
TEST(PresetFileSave, ExtensionRule) {
    struct Case {
        std::string path;
        std::string saved;
    };
    const Case cases[] = {
        {"/p/kit", "/p/kit.vstpreset"},
        {"/p/kit.vstpreset", "/p/kit.vstpreset"},
        {"/p/kit.VSTPRESET", "/p/kit.VSTPRESET.vstpreset"},  // case counts
        {"/p/kit.fxp", "/p/kit.fxp.vstpreset"},
        {"/p/kit.", "/p/kit..vstpreset"},
        {"/p.vstpreset/kit", "/p.vstpreset/kit.vstpreset"},  // the last "." is in a folder
        {"kit.old.vstpreset", "kit.old.vstpreset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presetPathWithExtension(c.path), c.saved) << c.path;
}

TEST(PresetFileSave, WritesTheFileAndReadsItBack) {
    test::TempDir dir;
    const Bytes state = pattern(3000);
    std::string saved;
    // Zero means success, and the last argument receives the path actually written, with the
    // extension added.
    ASSERT_EQ(savePresetFile(dir.file("My Kit"), kClassId, state.data(), state.size(), &saved), 0);
    EXPECT_EQ(saved, dir.file("My Kit.vstpreset"));
    EXPECT_EQ(fileBytes(saved), buildPresetFile(kClassId, state.data(), state.size()));

    Bytes read;
    ASSERT_EQ(readPresetFile(saved, kClassId, read), PresetFileError::none);
    EXPECT_EQ(read, state);

    // Saving again replaces the file whole and leaves no temporary file behind.
    const Bytes smaller = pattern(10);
    // The 10-byte state gives a 138-byte file. A size of exactly 138 shows that nothing of the
    // earlier 3128-byte file remains at its end.
    ASSERT_EQ(savePresetFile(saved, kClassId, smaller.data(), smaller.size()), 0);
    EXPECT_EQ(fileBytes(saved).size(), 138u);
    ASSERT_EQ(readPresetFile(saved, kClassId, read), PresetFileError::none);
    EXPECT_EQ(read, smaller);
    std::vector<os::DirectoryEntry> entries;
    ASSERT_TRUE(os::listDirectory(dir.path(), entries));
    // A single directory entry means only the preset is left, with no temporary file beside it.
    EXPECT_EQ(entries.size(), 1u);
}

TEST(PresetFileSave, FailuresAreReportedAndKeepTheOldFile) {
    test::TempDir dir;
    const Bytes state = pattern(64);
    const std::string existing = dir.file("keep.vstpreset");
    ASSERT_EQ(savePresetFile(existing, kClassId, state.data(), state.size()), 0);
    const Bytes before = fileBytes(existing);

    // Argument errors return EINVAL and leave the existing file byte for byte as it was.
    EXPECT_EQ(savePresetFile("", kClassId, state.data(), state.size()), EINVAL);
    EXPECT_EQ(savePresetFile(existing, kClassId, state.data(), 0), EINVAL);  // empty state
    EXPECT_EQ(savePresetFile(existing, "ABC", state.data(), state.size()), EINVAL);
    EXPECT_EQ(fileBytes(existing), before);

    // savePresetFile creates no parent folder, so a missing one gives ENOENT. saveDefaultPreset,
    // by contrast, creates its folders.
    EXPECT_EQ(savePresetFile(dir.file("missing/kit"), kClassId, state.data(), state.size()), ENOENT);
    // A directory already holds the name the save would use. The save must fail and leave the
    // directory in place.
    ASSERT_EQ(::mkdir(dir.file("taken.vstpreset").c_str(), 0700), 0);
    EXPECT_NE(savePresetFile(dir.file("taken"), kClassId, state.data(), state.size()), 0);
    EXPECT_TRUE(os::isDirectory(dir.file("taken.vstpreset")));
}

TEST(PresetFileSave, DefaultPresetCreatesItsFolders) {
    test::TempDir dir;
    const std::string settings = dir.file("Settings");
    const Bytes state = pattern(20);
    ASSERT_EQ(saveDefaultPreset(settings, kClassId, state.data(), state.size()), 0);
    // The default preset always sits at Presets/Default/userpreset.vstpreset under the settings
    // folder.
    const std::string path = settings + "/Presets/Default/userpreset.vstpreset";
    EXPECT_EQ(defaultPresetPath(settings), path);
    Bytes read;
    ASSERT_EQ(readPresetFile(path, kClassId, read), PresetFileError::none);
    EXPECT_EQ(read, state);
    EXPECT_EQ(saveDefaultPreset("", kClassId, state.data(), state.size()), ENOENT);
    // A file where the Default folder must go: refused, reported.
    ASSERT_EQ(::mkdir(dir.file("Other").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("Other/Presets").c_str(), 0700), 0);
    // A regular file where the Default folder must be created makes the save fail.
    writeFile(dir.file("Other/Presets/Default"), {1});
    EXPECT_NE(saveDefaultPreset(dir.file("Other"), kClassId, state.data(), state.size()), 0);
}

TEST(PresetFileReader, RefusesDamagedFiles) {
    // Each case damages the N = 5 fixture (list at 85, entries at 93 and 113).
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
        PresetFileError error;
    };
    // Offsets in the 133-byte fixture: list offset at 40, count at 89, the Comp entry's offset and
    // size at 97 and 105, and the Cont entry's id at 113 with its size at 125. The data area ends
    // at the list, offset 85.
    const Case cases[] = {
        {"header id", [](Bytes& b) { b[0] = 'X'; }, PresetFileError::notAPresetFile},
        {"shorter than the layout", [](Bytes& b) { b.resize(127); }, PresetFileError::notAPresetFile},
        {"list offset past the end", [](Bytes& b) { putInt64(b, 40, 130); }, PresetFileError::badChunkList},
        {"list offset negative", [](Bytes& b) { putInt64(b, 40, -8); }, PresetFileError::badChunkList},
        {"list offset in the header", [](Bytes& b) { putInt64(b, 40, 8); }, PresetFileError::badChunkList},
        {"list offset huge", [](Bytes& b) { putInt64(b, 40, INT64_MAX); }, PresetFileError::badChunkList},
        {"list id", [](Bytes& b) { b[85] = 'l'; }, PresetFileError::badChunkList},
        {"no entries", [](Bytes& b) { putInt32(b, 89, 0); }, PresetFileError::badChunkList},
        {"negative count", [](Bytes& b) { putInt32(b, 89, -1); }, PresetFileError::badChunkList},
        {"more entries than bytes", [](Bytes& b) { putInt32(b, 89, 3); }, PresetFileError::badChunkList},
        {"huge count", [](Bytes& b) { putInt32(b, 89, INT32_MAX); }, PresetFileError::badChunkList},
        {"more entries than a preset names",
         [](Bytes& b) {
             // Adds 63 more 20-byte entries, so 65 fit inside the file. The refusal therefore
             // comes from a limit on the count, not from the file's size.
             b.resize(b.size() + 63 * 20);  // room for 65 entries
             putInt32(b, 89, 65);
         },
         PresetFileError::badChunkList},
        {"two component states sharing bytes",
         [](Bytes& b) {
             std::memcpy(&b[113], "Comp", 4);
             // The second component spans 50 to 52, inside the first one's 48 to 52.
             putInt64(b, 117, 50);  // inside the first state (48, 5 bytes)
             putInt64(b, 125, 2);
         },
         PresetFileError::badChunkList},
        {"component past the list", [](Bytes& b) { putInt64(b, 105, 6 + 32); }, PresetFileError::chunkOutsideFile},
        {"component size negative", [](Bytes& b) { putInt64(b, 105, -1); }, PresetFileError::chunkOutsideFile},
        {"component size huge", [](Bytes& b) { putInt64(b, 105, INT64_MAX); }, PresetFileError::chunkOutsideFile},
        {"component in the header", [](Bytes& b) { putInt64(b, 97, 40); }, PresetFileError::chunkOutsideFile},
        {"controller past the list", [](Bytes& b) { putInt64(b, 125, 33); }, PresetFileError::chunkOutsideFile},
        // The component swallows the controller state: inside the data area, but
        // N + 128 is more than the file.
        {"component larger than N + 128 allows", [](Bytes& b) { putInt64(b, 105, 37); },
         PresetFileError::chunkOutsideFile},
        {"no component entry", [](Bytes& b) { b[93] = 'X'; }, PresetFileError::missingComponentState},
        {"empty component", [](Bytes& b) { putInt64(b, 105, 0); }, PresetFileError::missingComponentState},
        {"no controller entry", [](Bytes& b) { b[113] = 'X'; }, PresetFileError::missingControllerState},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        // Each case is checked twice, in memory and through a file. The state starts as {9}, so a
        // reader that failed without clearing its output would leave that byte behind and fail the
        // check.
        Bytes file = handBuiltFixture();
        c.damage(file);
        EXPECT_EQ(parse(file), c.error) << c.what;
        writeFile(dir.file("damaged.vstpreset"), file);
        Bytes state = {9};
        EXPECT_EQ(readPresetFile(dir.file("damaged.vstpreset"), kClassId, state), c.error) << c.what;
        EXPECT_TRUE(state.empty()) << c.what;
    }
}

TEST(PresetFileReader, ChecksTheClassIdAndWhatItOpens) {
    test::TempDir dir;
    Bytes file = handBuiltFixture();
    Bytes state;

    Bytes other = file;
    // Byte 39 holds the class id's last hexadecimal digit, so changing it changes the id's value.
    other[39] = '5';  // ...6E65: another plug-in
    writeFile(dir.file("other.vstpreset"), other);
    EXPECT_EQ(readPresetFile(dir.file("other.vstpreset"), kClassId, state), PresetFileError::otherPlugin);

    // Lower-case hexadecimal names the same 16 bytes: the same plug-in by value, not by text.
    Bytes lower = file;
    // Bytes 8 to 39 are the class id. tolower changes only its letters; digits stay as they are.
    for (std::size_t i = 8; i < 40; ++i)
        lower[i] = static_cast<std::uint8_t>(std::tolower(lower[i]));
    writeFile(dir.file("lower.vstpreset"), lower);
    EXPECT_EQ(readPresetFile(dir.file("lower.vstpreset"), kClassId, state), PresetFileError::none);
    EXPECT_EQ(state, (Bytes{1, 2, 3, 4, 5}));
    PresetFileLayout layout;
    ASSERT_EQ(parsePresetFile(lower.data(), lower.size(), layout), PresetFileError::none);
    EXPECT_TRUE(presetClassIdMatches(layout.classId, kClassId, ClassIdMatch::sameValue));
    EXPECT_FALSE(presetClassIdMatches(layout.classId, kClassId, ClassIdMatch::sameText));
    // Identical texts that are not hexadecimal do not match by value.
    EXPECT_FALSE(presetClassIdMatches("zz5354736B6E74536B696E7468756E64", "zz5354736B6E74536B696E7468756E64",
                                      ClassIdMatch::sameValue));

    // A missing file, a directory and a named pipe each count as unreadable, and the state is left
    // empty.
    EXPECT_EQ(readPresetFile(dir.file("absent.vstpreset"), kClassId, state), PresetFileError::unreadable);
    EXPECT_EQ(readPresetFile(dir.path(), kClassId, state), PresetFileError::unreadable);
    ASSERT_EQ(::mkfifo(dir.file("pipe.vstpreset").c_str(), 0600), 0);
    EXPECT_EQ(readPresetFile(dir.file("pipe.vstpreset"), kClassId, state), PresetFileError::unreadable);
    EXPECT_TRUE(state.empty());
}

TEST(PresetFileReader, AcceptsFurtherChunksAndExposesEveryEntry) {
    // A host-style file: an extra "Info" chunk and a second "Comp"; the first "Comp" is
    // the state, and every entry stays visible to readers that want them all.
    const Bytes state = {1, 2, 3, 4, 5};
    Bytes file = buildPresetFile(kClassId, state.data(), state.size());
    const Bytes info = bytesOf("<xml/>");
    // 85 is where the list starts in a 5-byte-state file. The 6 Info bytes go there, after the
    // controller state, and the list moves to 91.
    const std::size_t list = 85;
    Bytes grown(file.begin(), file.begin() + list);
    grown.insert(grown.end(), info.begin(), info.end());
    const Bytes tail(file.begin() + list, file.end());
    grown.insert(grown.end(), tail.begin(), tail.end());
    putInt64(grown, 40, list + info.size());
    // The count sits 4 bytes into the moved list, at 95. Four entries make the file 91 + 8 + 80 =
    // 179 bytes.
    putInt32(grown, list + info.size() + 4, 4);
    // Info covers 85 to 90, and the second Comp covers 89 and 90, inside Info. find still returns
    // the first Comp, the one at 48.
    const Bytes extra = bytesOf(
        "Info\x55\0\0\0\0\0\0\0\x06\0\0\0\0\0\0\0"
        "Comp\x59\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0"sv);
    grown.insert(grown.end(), extra.begin(), extra.end());

    PresetFileLayout layout;
    ASSERT_EQ(parsePresetFile(grown.data(), grown.size(), layout), PresetFileError::none);
    ASSERT_EQ(layout.entries.size(), 4u);
    EXPECT_TRUE(layout.entries[2].is("Info"));
    EXPECT_TRUE(layout.entries[3].is("Comp"));
    EXPECT_EQ(layout.find("Comp"), &layout.entries[0]);
    EXPECT_EQ(layout.find("Info")->size, 6);
}

// Invariants of any accepted file: every entry inside the data area, the state within
// N + 128 of the file; copying it from an exactly sized buffer lets the sanitizer see
// any read past the end.
void expectSoundIfAccepted(const Bytes& file) {
    PresetFileLayout layout;
    if (parsePresetFile(file.data(), file.size(), layout) != PresetFileError::none)
        return;
    const auto size = static_cast<std::int64_t>(file.size());
    // The list's id and count must lie inside the file.
    ASSERT_LE(layout.chunkListOffset + 8, size);
    for (const PresetChunkEntry& entry : layout.entries) {
        ASSERT_GE(entry.offset, 48);
        ASSERT_GE(entry.size, 0);
        // Every entry ends at or before the list, so no chunk overlaps the list or runs past it.
        ASSERT_LE(entry.offset + entry.size, layout.chunkListOffset);
    }
    const PresetChunkEntry* component = layout.find("Comp");
    ASSERT_NE(component, nullptr);
    ASSERT_LE(component->size + 128, size);
    // This builds the copy over exactly the entry's bytes. An out-of-range offset or size would
    // read past the file's buffer.
    const Bytes copy(file.begin() + component->offset, file.begin() + component->offset + component->size);
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(component->size));
}

TEST(PresetFileReader, FuzzTruncationsAndByteFlips) {
    const std::size_t n = 40;
    const Bytes state = pattern(n);
    const Bytes file = buildPresetFile(kClassId, state.data(), n);
    // 40 + 128 = 168: the state at 48 to 87, the controller at 88 to 119, the list at 120, the
    // Comp entry at 128 and the Cont entry at 148.
    ASSERT_EQ(file.size(), 168u);

    // Every truncation loses at least part of the chunk list.
    for (std::size_t length = 0; length < file.size(); ++length) {
        // The list fills the file's last 48 bytes, so every length from 0 to 167 cuts into it.
        const Bytes cut(file.begin(), file.begin() + length);
        EXPECT_NE(parse(cut), PresetFileError::none) << length;
    }

    // Single bit flips at every position. Regions that carry the structure's ids and
    // counts refuse every flip; the state, version and controller bytes carry no
    // structure; flips in offsets and sizes may land on another sound layout.
    const auto region = [&](std::size_t at) {
        // The refused regions are bytes 0–3, the list offset at 40–47, "List" and the count at
        // 120–127, and the Comp id at 128–131 and Cont id at 148–151. The entries' offset and size
        // fields at 132–147 and 152–167 fall to '?', with no expected result.
        if (at < 4 || (at >= 40 && at < 48) || (at >= 120 && at < 132) || (at >= 148 && at < 152))
            return 'r';  // refused: header id, list offset, "List", count, "Comp", "Cont"
        // Bytes 4 to 47 and the data area at 48 to 119 take any flip. The class id is among them,
        // so the parser does not judge its text.
        if (at < 48 || (at >= 48 && at < 48 + n + 32))
            return 'a';  // accepted: version, class id, state, controller state
        return '?';
    };
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = file;
            flipped[at] ^= static_cast<std::uint8_t>(1u << bit);
            const PresetFileError error = parse(flipped);
            if (region(at) == 'r') {
                EXPECT_NE(error, PresetFileError::none) << at << ':' << bit;
            } else if (region(at) == 'a') {
                EXPECT_EQ(error, PresetFileError::none) << at << ':' << bit;
            }
            // Whatever the expected result, any accepted flip must still describe a sound layout.
            expectSoundIfAccepted(flipped);
        }
    }

    // Random damage of several bytes at once, and random lengths.
    std::mt19937 random(20240611);
    // The fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    for (int round = 0; round < 20000; ++round) {
        Bytes damaged = file;
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        // In a quarter of the rounds the damaged file is also cut to a random length from 0 up to
        // its full size.
        if (random() % 4 == 0)
            damaged.resize(random() % (damaged.size() + 1));
        expectSoundIfAccepted(damaged);
    }
}

}  // namespace
}  // namespace skinthunder
