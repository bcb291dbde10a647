// The native effect's preset reader on files built byte by byte: what it traces, which
// component states it hands over and in which order, and every damaged file refused before
// anything is handed over.

#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tests/vst2/PresetFixture.h"
#include "vst2/PresetFileImport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using nks::importPresetFile;
using nks::PresetImportResult;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// One import: what was handed over, what was traced, what came back.
struct Import {
    PresetImportResult result;
    std::vector<std::string> handed;  // each state handed over, as text
    std::string trace;
};

Import importFile(const std::string& path, const std::function<bool(const std::string&)>& accept) {
    Import out;
    std::FILE* trace = std::tmpfile();
    // The callback copies each state with its size, so zero bytes inside it are kept, then gives
    // the accept function the copy just stored; its answer is returned to the reader as that
    // state's outcome.
    out.result = importPresetFile(path, kClassId, trace, [&](const uint8_t* bytes, int32_t size) {
        out.handed.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        return accept(out.handed.back());
    });
    // Pushes out what the reader wrote, then rewinds, so the loop below reads the whole trace from
    // its first byte.
    std::fflush(trace);
    std::rewind(trace);
    // Reads byte by byte rather than by lines or C strings, so a zero byte in the trace, as in the
    // "Li\0t" test below, survives into out.trace.
    for (int c; (c = std::fgetc(trace)) != EOF;)
        out.trace.push_back(static_cast<char>(c));
    std::fclose(trace);
    return out;
}

// The bytes go into a file in a fresh temporary folder; the folder lives until this function
// returns, so the import runs while the file still exists.
Import importBytes(const std::string& bytes, const std::function<bool(const std::string&)>& accept) {
    test::TempDir dir;
    const std::string path = dir.file("fixture.vstpreset");
    EXPECT_TRUE(test::writeBytes(path, bytes));
    return importFile(path, accept);
}

bool acceptAll(const std::string&) {
    return true;
}

// A file as this program writes it: the component state, then the controller's 32 bytes.
TEST(PresetFileImportTest, AFileOfThisProgramIsTracedAndItsComponentStateTaken) {
    // buildFixture pads the header to 48 bytes, so "engine state" (12 bytes) starts at 48 and the
    // controller's 32 bytes at 60.
    const PresetFixture file = buildFixture({{"Comp", bytesOf("engine state")}, {"Cont", std::vector<uint8_t>(32, 0)}});
    const Import import = importBytes(file.text(), acceptAll);
    EXPECT_TRUE(import.result.loaded);
    EXPECT_TRUE(import.result.anyApplied);
    EXPECT_EQ(import.handed, std::vector<std::string>{"engine state"});
    // Offsets: the state after the 48-byte header, the controller's block after its 12 bytes,
    // the list after both: 48 + 12 + 32 = 92.
    EXPECT_EQ(import.trace,
              "header ID = VST3 \n"
              "ChUnK List : List \n"
              "entry count = 2 \n"
              "index=0 \n"
              "chunk id = Comp \n"
              "offset to chunk data = 48 \n"
              "chunk size = 12\n"
              "index=1 \n"
              "chunk id = Cont \n"
              "offset to chunk data = 60 \n"
              "chunk size = 32\n");
}

// Every "Comp" entry is handed over in list order and the last one's answer decides; "Cont"
// is never handed over, and a file needs none.
TEST(PresetFileImportTest, EveryComponentStateIsTakenInOrderAndTheLastDecides) {
    // Two component states with a controller entry between them, to show that "Cont" is skipped
    // and does not break the order.
    const std::string file =
        buildFixture({{"Comp", bytesOf("first")}, {"Cont", bytesOf("controller")}, {"Comp", bytesOf("second")}}).text();
    // loaded follows the answer to the last "Comp" handed over; anyApplied is true once any answer
    // was true, so "second refused" gives false and true.
    const struct {
        const char* what;
        std::function<bool(const std::string&)> accept;
        bool loaded;
        bool anyApplied;
    } cases[] = {
        {"both taken", acceptAll, true, true},
        {"second refused", [](const std::string& s) { return s == "first"; }, false, true},
        {"first refused", [](const std::string& s) { return s == "second"; }, true, true},
        {"both refused", [](const std::string&) { return false; }, false, false},
    };
    for (const auto& c : cases) {
        const Import import = importBytes(file, c.accept);
        // Both states are handed over in every case, so a refused state does not stop the reader
        // from offering the next.
        EXPECT_EQ(import.handed, (std::vector<std::string>{"first", "second"})) << c.what;
        EXPECT_EQ(import.result.loaded, c.loaded) << c.what;
        EXPECT_EQ(import.result.anyApplied, c.anyApplied) << c.what;
    }
    const Import noState = importBytes(buildFixture({{"Cont", bytesOf("controller")}}).text(), acceptAll);
    EXPECT_FALSE(noState.result.loaded) << "without a component state nothing loads";
    EXPECT_TRUE(noState.handed.empty());
}

// Damaged files: each refused with nothing handed over; the trace shows how far the reader got.
TEST(PresetFileImportTest, DamagedFilesAreRefusedBeforeAnyStateIsTaken) {
    // Built afresh for each case, so one case's spoilt field never carries into the next.
    const auto good = [] { return buildFixture({{"Comp", bytesOf("state")}, {"Cont", bytesOf("ctrl")}}); };
    const std::string header = "header ID = VST3 \n";
    const std::string listLines = header + "ChUnK List : List \n";
    // Entries of good(): "state" at 48 (5 bytes), "ctrl" at 53 (4 bytes).
    const auto entryLines = [](int index, const std::string& id, const std::string& offset, const std::string& size) {
        // Every field line of an entry ends in a space before its newline, except the size line.
        return "index=" + std::to_string(index) + " \nchunk id = " + id + " \noffset to chunk data = " + offset +
               " \nchunk size = " + size + "\n";
    };
    // The "Comp" entry with the given offset and size, followed by the unchanged "Cont" entry.
    const auto withEntries = [&](const std::string& compOffset, const std::string& compSize) {
        return listLines + "entry count = 2 \n" + entryLines(0, "Comp", compOffset, compSize) +
               entryLines(1, "Cont", "53", "4");
    };

    struct Case {
        const char* what;
        std::function<std::string()> file;
        std::string trace;
    };
    // The expected trace shows how far the reader got: empty when not even the four-byte id could
    // be read, the header line alone when the reader stopped inside or after the header.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, ""},
        {"three bytes", [] { return std::string("VST"); }, ""},
        {"another header",
         [&] {
             std::string f = good().text();
             // The fourth byte of "VST3", so the file begins "VST2"; the reader still prints that
             // id before refusing.
             f[3] = '2';
             return f;
         },
         "header ID = VST2 \n"},
        {"cut inside the class id", [&] { return good().text().substr(0, 30); }, header},
        {"cut before the list offset's end", [&] { return good().text().substr(0, 44); }, header},
        {"class id in lower case",
         [&] {
             // The same id in lower case is refused, so the comparison takes case into account.
             std::string lower = kClassId;
             for (char& c : lower)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return buildFixture({{"Comp", bytesOf("state")}}, lower).text();
         },
         header},
        {"another plug-in's class id",
         [&] {
             // Differs from kClassId only in its last character.
             return buildFixture({{"Comp", bytesOf("state")}}, "565354736B6E74536B696E7468756E65").text();
         },
         header},
        {"list offset past the end",
         [&] {
             PresetFixture f = good();
             // Leaves 7 bytes from the list offset to the end, one short of "List" and its count.
             f.putInt64(40, static_cast<int64_t>(f.bytes.size()) - 7);
             return f.text();
         },
         header},
        {"negative list offset",
         [&] {
             PresetFixture f = good();
             f.putInt64(40, -8);
             return f.text();
         },
         header},
        {"more entries than the list holds",
         [&] {
             PresetFixture f = good();
             // listOffset + 4 is the entry count; three entries need 60 bytes where the list holds
             // 40.
             f.putInt32(static_cast<size_t>(f.listOffset) + 4, 3);
             return f.text();
         },
         listLines + "entry count = 3 \n"},
        {"a huge entry count",
         [&] {
             PresetFixture f = good();
             f.putInt32(static_cast<size_t>(f.listOffset) + 4, 0x7FFFFFFF);
             return f.text();
         },
         listLines + "entry count = 2147483647 \n"},
        {"negative entry count",
         [&] {
             PresetFixture f = good();
             f.putInt32(static_cast<size_t>(f.listOffset) + 4, -1);
             return f.text();
         },
         listLines + "entry count = -1 \n"},
        {"more entries than a preset names",
         [&] {
             // 65 entries in a file that is otherwise well formed: the count is printed, then the
             // reader stops.
             return buildFixture(std::vector<FixtureChunk>(65, {"Comp", bytesOf("s")})).text();
         },
         listLines + "entry count = 65 \n"},
        {"two states sharing bytes",
         [&] {
             PresetFixture f = buildFixture({{"Comp", bytesOf("state")}, {"Comp", bytesOf("other")}});
             // The second state's offset becomes 50 while the first spans 48 to 53; both entries
             // are traced in full before the refusal, so overlap is judged after the list is read.
             f.putInt64(f.entryAt(1) + 4, 50);
             return f.text();
         },
         listLines + "entry count = 2 \n" + entryLines(0, "Comp", "48", "5") + entryLines(1, "Comp", "50", "5")},
        {"state past the end",
         [&] {
             PresetFixture f = good();
             f.putInt64(f.entryAt(0) + 12, 1000);
             return f.text();
         },
         withEntries("48", "1000")},
        {"state starting past the end",
         [&] {
             PresetFixture f = good();
             // 2 to the 33rd, 8589934592, far beyond the file.
             f.putInt64(f.entryAt(0) + 4, int64_t{1} << 33);
             return f.text();
         },
         withEntries("8589934592", "5")},
        {"state with a negative offset",
         [&] {
             PresetFixture f = good();
             f.putInt64(f.entryAt(0) + 4, -5);
             return f.text();
         },
         withEntries("-5", "5")},
        {"state of a negative size",
         [&] {
             PresetFixture f = good();
             f.putInt64(f.entryAt(0) + 12, -1);
             return f.text();
         },
         withEntries("48", "-1")},
        {"offset and size that wrap around",
         [&] {
             PresetFixture f = good();
             f.putInt64(f.entryAt(0) + 4, 48);
             // 48 plus INT64_MAX overflows a signed 64-bit sum; the file must be refused, not read
             // at a wrapped end.
             f.putInt64(f.entryAt(0) + 12, INT64_MAX);
             return f.text();
         },
         withEntries("48", "9223372036854775807")},
    };
    // For every case: not loaded, nothing handed over, and exactly the expected trace.
    for (const Case& c : cases) {
        const Import import = importBytes(c.file(), acceptAll);
        EXPECT_FALSE(import.result.loaded) << c.what;
        EXPECT_TRUE(import.handed.empty()) << c.what;
        EXPECT_EQ(import.trace, c.trace) << c.what;
    }
}

// Ids are printed as their four bytes, whatever they hold; an unknown entry, or a controller
// block reaching outside the file, is listed and left alone.
TEST(PresetFileImportTest, IdsPrintAsTheirFourBytesAndOtherEntriesAreLeftAlone) {
    // "Info" is an entry the reader knows nothing of; it is still listed.
    PresetFixture f = buildFixture({{"Comp", bytesOf("state")}, {"Cont", bytesOf("ctrl")}, {"Info", bytesOf("x")}});
    f.bytes[static_cast<size_t>(f.listOffset) + 2] = 0;  // "Li\0t"
    f.putInt64(f.entryAt(1) + 12, 1 << 30);              // the controller block reaches far out
    // The controller entry now reaches far past the end, yet the file loads because that block is
    // never read.
    const Import import = importBytes(f.text(), acceptAll);
    EXPECT_TRUE(import.result.loaded);
    EXPECT_EQ(import.handed, std::vector<std::string>{"state"});
    // Built with its length, 19, so the zero byte stays in the string; from a C string it would
    // end at "Li".
    const std::string listLine("ChUnK List : Li\0t \n", 19);
    EXPECT_NE(import.trace.find(listLine), std::string::npos) << import.trace;
    // "state" ends at 53 and "ctrl" at 57, so "x" starts at 57.
    EXPECT_NE(import.trace.find("chunk id = Info \noffset to chunk data = 57 \nchunk size = 1\n"), std::string::npos);
    // 1 << 30 is 1073741824, printed as stored.
    EXPECT_NE(import.trace.find("chunk size = 1073741824\n"), std::string::npos);
}

TEST(PresetFileImportTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    test::TempDir dir;
    // A missing file gives an empty trace: the reader stops before it prints the header.
    const Import missing = importFile(dir.file("missing.vstpreset"), acceptAll);
    EXPECT_FALSE(missing.result.loaded);
    EXPECT_EQ(missing.trace, "");
    EXPECT_FALSE(importFile(dir.path(), acceptAll).result.loaded) << "a folder";
    // Opening a pipe for reading would wait for a writer.
    ASSERT_EQ(::mkfifo(dir.file("pipe.vstpreset").c_str(), 0600), 0);
    // The call returning at all shows the reader did not block on the pipe; the empty trace shows
    // it read nothing from it.
    const Import pipe = importFile(dir.file("pipe.vstpreset"), acceptAll);
    EXPECT_FALSE(pipe.result.loaded);
    EXPECT_EQ(pipe.trace, "");
}

}  // namespace
}  // namespace skinthunder::nkstest
