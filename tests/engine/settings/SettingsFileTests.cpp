/*
 * Exercises the settings file on disk through SettingsFile. read() fills a SettingsData from the
 * file's text. write() either merges the data into the existing file's lines or writes fresh text.
 * modify() runs a read, a caller's change and a write as one step under a lock file. The fixture
 * points the object at a file in a fresh temporary folder and uses put() and contents() to set and
 * inspect the raw bytes, so every case compares exact bytes, line breaks included. Later groups
 * check that a write replaces the file instead of truncating it, and that a file it cannot read or
 * one over the size bound is never overwritten.
 */
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsLine.h"
#include "engine/settings/SettingsTextWriter.h"
#include "platform/os/FileSystem.h"

#include "tests/support/HostileTrees.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {
namespace {

// These bytes may open a file; a read skips them and an update puts them back in front.
const std::string kBom = "\xEF\xBB\xBF";

// Members are initialised in declaration order, so dir exists before path is built from it, and
// file is then given that path.
class SettingsFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("Skinthunder.conf");
    SettingsFile file{path};

    // Writes bytes straight through the OS layer, bypassing SettingsFile, so a test can set up any
    // text, malformed lines included.
    void put(const std::string& bytes) { ASSERT_EQ(os::replaceFileContents(path, bytes.data(), bytes.size()), 0); }
    std::string contents() const {
        std::string bytes;
        EXPECT_EQ(os::readFile(path, bytes), 0);
        return bytes;
    }
    // Lists everything in the temporary folder, so a test can prove that no temporary file or
    // other stray file was left behind.
    std::set<std::string> folderNames() const {
        std::vector<os::DirectoryEntry> entries;
        os::listDirectory(dir.path(), entries);
        std::set<std::string> names;
        for (const auto& entry : entries)
            names.insert(entry.name);
        return names;
    }
};

// ---- reading ----

TEST_F(SettingsFileTest, ReadsSectionsKeysAndTheirQuirks) {
    struct Lookup {
        std::string section, key, value;
    };
    // present lists lookups that must succeed; sections is the exact order expected after the
    // read, so an extra or missing section fails the comparison.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Lookup> present;
        std::vector<std::string> sections;  // in order
    };
    // The NUL case builds its string with an explicit length of 25 so that the zero byte after "o"
    // is kept: "[Plugin]" and LF are 9 bytes, "random=o" reaches 17, the zero byte 18, then n, CR,
    // LF, "x=", CR and "1" end at 25. A string built from a plain literal would stop at the zero
    // byte.
    const Case cases[] = {
        {"byte-order mark and CR LF", kBom + "[Plugin]\r\nsamplepath0=/a b\r\n",
         {{"Plugin", "samplepath0", "/a b"}}, {"Plugin"}},
        {"LF only, CR and NUL dropped anywhere", std::string("[Plugin]\nrandom=o\0n\r\nx=\r1", 25),
         {{"Plugin", "random", "on"}, {"Plugin", "x", "1"}}, {"Plugin"}},
        {"keys before the first section are ignored", "orphan=1\n[Plugin]\nrandom=1",
         {{"Plugin", "random", "1"}}, {"Plugin"}},
        {"duplicate sections merge, later keys win", "[Plugin]\na=1\nb=1\n[Other]\n[Plugin]\nb=2\nc=3",
         {{"Plugin", "a", "1"}, {"Plugin", "b", "2"}, {"Plugin", "c", "3"}}, {"Plugin", "Other"}},
        {"section names trimmed, case kept", "[ Plugin ]\nrandom=1\n[plugin]\nrandom=2",
         {{"Plugin", "random", "1"}, {"plugin", "random", "2"}}, {"Plugin", "plugin"}},
        {"header remark, value with semicolon, escaped key",
         "[Plugin] ; engine keys\nsamplepath0 = /music/a;b\nodd\\=key=v\n[broken\n",
         {{"Plugin", "samplepath0", "/music/a;b"}, {"Plugin", "odd=key", "v"}}, {"Plugin"}},
        {"empty file", "", {}, {}},
        {"byte-order mark only", kBom, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        SettingsData data;
        // A section left over in data must be gone after the read, which shows read() empties the
        // target before filling it.
        data.get("stale");
        ASSERT_TRUE(file.read(data));
        std::vector<std::string> sections;
        for (const auto& named : data.sections())
            sections.push_back(named.name);
        EXPECT_EQ(sections, c.sections);
        for (const Lookup& l : c.present) {
            const SettingsSection* section = data.find(l.section);
            ASSERT_NE(section, nullptr) << l.section;
            ASSERT_TRUE(section->has(l.key)) << l.key;
            EXPECT_EQ(section->find(l.key)->value, l.value) << l.key;
        }
        // The orphan key came before any header and must not leak into the first section that
        // follows.
        if (const SettingsSection* plugin = data.find("Plugin")) {
            EXPECT_FALSE(plugin->has("orphan"));
        }
    }
}

// A missing file makes read() return false but still empties the data. A later write then creates
// the file from fresh text.
TEST_F(SettingsFileTest, MissingFileReadsAsEmptyAndGetCreatesTheKey) {
    SettingsData data;
    data.get("stale").get("x") = "1";
    EXPECT_FALSE(file.read(data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(data.get("Plugin").get("samplepath0"), "");
    ASSERT_TRUE(file.write(data));
    // Fresh text separates lines with CR LF and puts no line break after the last line.
    EXPECT_EQ(contents(), "[Plugin]\r\nsamplepath0=");
    EXPECT_FALSE(SettingsFile("").read(data));
}

// ---- writing a new file ----

TEST_F(SettingsFileTest, WritesFreshText) {
    // fill builds the data. expected is compared with the file on disk and with the formatter
    // alone, so writing a new file must give exactly what format() returns.
    struct Case {
        const char* what;
        std::function<void(SettingsData&)> fill;
        std::string expected;
    };
    const Case cases[] = {
        {"no sections gives an empty file", [](SettingsData&) {}, ""},
        {"sections without blank lines, no final line break",
         [](SettingsData& d) {
             d.get("Plugin").get("samplepath0") = "/a";
             d.get("Plugin").get("israndom0") = "1";
             d.get("PluginUI").get("resize") = "1.000000";
         },
         "[Plugin]\r\nsamplepath0=/a\r\nisrandom0=1\r\n[PluginUI]\r\nresize=1.000000"},
        {"empty section, escaped key, trimmed value",
         [](SettingsData& d) {
             d.get("Empty");
             // The key's "=" is written escaped as "\=", and the value is trimmed to "v;w" while
             // keeping its inner semicolon.
             d.get("Keys").get("a=b") = "  v;w \t";
         },
         "[Empty]\r\n[Keys]\r\na\\=b=v;w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        SettingsData data;
        c.fill(data);
        ASSERT_TRUE(file.write(data));
        EXPECT_EQ(contents(), c.expected);
        EXPECT_EQ(SettingsTextWriter::format(data), c.expected);
    }
}

// ---- updating an existing file: input bytes, change, expected bytes ----

struct UpdateCase {
    // before is put on disk, read, passed to change, written back, and the file must then hold
    // after byte for byte.
    const char* what;
    std::string before;
    std::function<void(SettingsData&)> change;
    std::string after;
};

// Lets a case check what a plain read followed by a write does to the text alone.
void noChange(SettingsData&) {}

// Worked example from the blanks case: "\tisrandom4\t=\t0  " keeps everything up to and including
// the tab after "=", the new value " 1 " is trimmed to "1", and the old value's trailing blanks
// go. In the last case the file's final CR LF is kept and one more CR LF comes before the appended
// header, which leaves an empty line.
const UpdateCase kUpdateCases[] = {
    {"byte-order mark is kept", kBom + "[Plugin]\r\nsamplepath0=/a",
     [](SettingsData& d) { d.get("Plugin").get("samplepath0") = "/b"; }, kBom + "[Plugin]\r\nsamplepath0=/b"},
    {"LF becomes CR LF and the final line break stays", "[Plugin]\nrandom=x\n", noChange,
     "[Plugin]\r\nrandom=x\r\n"},
    {"comments and blank lines stay, other lines go",
     "; top\n\n[Plugin]\n  ; indented\ngarbage line\n[broken\nrandom=1\n \t\n[PluginUI]\nresize=1.0", noChange,
     "; top\r\n\r\n[Plugin]\r\n  ; indented\r\nrandom=1\r\n \t\r\n[PluginUI]\r\nresize=1.0"},
    {"unchanged lines keep their exact text", "[ Plugin ] ; remark\r\n  random =  yes  \r\n", noChange,
     "[ Plugin ] ; remark\r\n  random =  yes  \r\n"},
    {"blanks around = survive a value change", "[Plugin]\r\nisrandom3 = 0\r\n\tisrandom4\t=\t0  ",
     [](SettingsData& d) {
         d.get("Plugin").get("israndom3") = "1";
         d.get("Plugin").get("israndom4") = " 1 ";
     },
     "[Plugin]\r\nisrandom3 = 1\r\n\tisrandom4\t=\t1"},
    {"an empty value is filled after the blanks", "[S]\r\nkey =   ",
     [](SettingsData& d) { d.get("S").get("key") = "v"; }, "[S]\r\nkey =   v"},
    {"new key goes after the last key line of its section",
     "[Plugin]\r\nsamplepath0=/a\r\n; note\r\n\r\n[PluginUI]\r\nresize=1",
     [](SettingsData& d) {
         d.get("Plugin").get("samplepath1") = "/b";
         d.get("Plugin").get("samplepath2") = "/c";
     },
     "[Plugin]\r\nsamplepath0=/a\r\nsamplepath1=/b\r\nsamplepath2=/c\r\n; note\r\n\r\n[PluginUI]\r\nresize=1"},
    {"new key in a section without keys goes right after its header", "[Plugin]\r\n; c\r\n[X]",
     [](SettingsData& d) { d.get("Plugin").get("k") = "v"; }, "[Plugin]\r\nk=v\r\n; c\r\n[X]"},
    {"new section is appended without a blank line", "[Plugin]\r\nrandom=1",
     [](SettingsData& d) { d.get("Settings").get("expandedfoldernames") = "a,b,"; },
     "[Plugin]\r\nrandom=1\r\n[Settings]\r\nexpandedfoldernames=a,b,"},
    {"escaped keys are rewritten and added with \\=", "[S]\r\na\\=b=1",
     [](SettingsData& d) {
         d.get("S").get("a=b") = "2";
         d.get("S").get("x=y") = "z";
     },
     "[S]\r\na\\=b=2\r\nx\\=y=z"},
    {"values with semicolons are kept", "[Plugin]\r\nsamplepath0=/music/a;b",
     [](SettingsData& d) { d.get("Plugin").get("samplepath1") = "/c;d"; },
     "[Plugin]\r\nsamplepath0=/music/a;b\r\nsamplepath1=/c;d"},
    {"key lines above the first header are removed", "orphan=1\r\n; kept\r\n[Plugin]\r\nrandom=1", noChange,
     "; kept\r\n[Plugin]\r\nrandom=1"},
    {"duplicate sections: both kept, a new key inserted once",
     "[Plugin]\r\na=1\r\n[Other]\r\nb=2\r\n[Plugin]\r\nc=3",
     [](SettingsData& d) {
         // c already lives in the second Plugin section and is changed there. d is new and is
         // inserted once, after the last key line of the first Plugin section.
         d.get("Plugin").get("c") = "4";
         d.get("Plugin").get("d") = "5";
     },
     "[Plugin]\r\na=1\r\nd=5\r\n[Other]\r\nb=2\r\n[Plugin]\r\nc=4"},
    {"same name with blanks is the same section, other case is another",
     "[ Plugin ]\r\nrandom=1\r\n[plugin]\r\nrandom=2",
     [](SettingsData& d) {
         d.get("Plugin").get("random") = "A";
         d.get("plugin").get("random") = "b";
     },
     "[ Plugin ]\r\nrandom=A\r\n[plugin]\r\nrandom=b"},
    {"an empty file gets the fresh text", "",
     [](SettingsData& d) { d.get("Plugin").get("random") = "1"; }, "[Plugin]\r\nrandom=1"},
    {"a file holding only the byte-order mark keeps it", kBom,
     [](SettingsData& d) { d.get("Plugin").get("random") = "1"; }, kBom + "[Plugin]\r\nrandom=1"},
    {"a trailing line break stays before an appended section", "[Plugin]\r\nrandom=1\r\n",
     [](SettingsData& d) { d.get("New").get("k") = "v"; }, "[Plugin]\r\nrandom=1\r\n\r\n[New]\r\nk=v"},
};

// Each case also checks the round trip: whatever the update did to the layout, the file read again
// must give back every value that was written.
TEST_F(SettingsFileTest, UpdatesExistingFilesInPlaceOfTheirLines) {
    for (const UpdateCase& c : kUpdateCases) {
        SCOPED_TRACE(c.what);
        put(c.before);
        SettingsData data;
        ASSERT_TRUE(file.read(data));
        c.change(data);
        ASSERT_TRUE(file.write(data));
        EXPECT_EQ(contents(), c.after);
        // The written text reads back as the data that was written.
        SettingsData back;
        ASSERT_TRUE(file.read(back));
        // get() on back creates a missing key as an empty string, so a key the write lost shows up
        // as a value mismatch instead of a null dereference.
        for (const auto& named : data.sections())
            for (const auto& entry : named.section.entries())
                EXPECT_EQ(back.get(named.name).get(entry.key), trimSettingsText(entry.value)) << entry.key;
    }
}

// A is not in the data, so its header, its key and the one empty line after it are removed. stale
// is not in B's data and goes too, while the empty line and the comment before the end stay.
TEST_F(SettingsFileTest, DataWithoutASectionDropsItAndOneEmptyLineAfterIt) {
    // What a plain write does with sections that another writer added meanwhile; modify()
    // exists so that this does not happen to concurrent writers.
    put("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\nstale=1\r\n\r\n; c");
    SettingsData data;
    data.get("B").get("b") = "2";
    ASSERT_TRUE(file.write(data));
    EXPECT_EQ(contents(), "[B]\r\nb=2\r\n\r\n; c");
}

// ---- safety ----

TEST_F(SettingsFileTest, WritesThroughAReplacementFile) {
    put("[Plugin]\r\nrandom=old");
    // These permission bits must be carried over to the replacement file, which is checked below.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // This descriptor is opened before the write. If the write truncated and rewrote the same
    // file, reading through it afterwards would see the new text or nothing.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    SettingsData data;
    ASSERT_TRUE(file.read(data));
    data.get("Plugin").get("random") = "new";
    ASSERT_TRUE(file.write(data));

    // A reader of the old file still sees all of it: nothing was truncated in place.
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // read() returns -1 on failure, so only a positive count is used as the string's length.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "[Plugin]\r\nrandom=old");
    EXPECT_EQ(contents(), "[Plugin]\r\nrandom=new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the file and its lock file remain: no temporary file is left behind.
    EXPECT_EQ(folderNames(), (std::set<std::string>{"Skinthunder.conf", "Skinthunder.conf.lock"}));
}

// A directory at the path makes read() fail. write() and modify() must then refuse as well, and
// modify() must not call the change at all.
TEST_F(SettingsFileTest, NeverOverwritesAFileItCannotRead) {
    // A folder in the file's place exists but cannot be read as a file, even by root.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    SettingsData data;
    EXPECT_FALSE(file.read(data));
    data.get("Plugin").get("random") = "1";
    EXPECT_FALSE(file.write(data));
    bool called = false;
    EXPECT_FALSE(file.modify([&](SettingsData&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(os::isDirectory(path));
}

TEST_F(SettingsFileTest, NeverOverwritesAnUnreadableFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files regardless of their permissions";
    put("[Plugin]\r\nrandom=keep");
    // Mode 0 makes the existing file unreadable, so write() cannot merge with it and must fail
    // instead of replacing it with fresh text. The mode is restored only so the test can show the
    // old bytes survived.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    SettingsData data;
    data.get("Plugin").get("random") = "lost";
    EXPECT_FALSE(file.write(data));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(contents(), "[Plugin]\r\nrandom=keep");
}

// Neither an empty path nor a path whose parent folder is missing can be written. The final check
// shows no lock file or temporary file was made in the test folder either.
TEST_F(SettingsFileTest, FailsWhereNothingCanBeWritten) {
    SettingsData data;
    data.get("Plugin").get("random") = "1";
    EXPECT_FALSE(SettingsFile("").write(data));
    EXPECT_FALSE(SettingsFile("").modify([](SettingsData&) {}));
    SettingsFile nowhere(dir.file("missing/Skinthunder.conf"));
    EXPECT_FALSE(nowhere.write(data));
    EXPECT_FALSE(nowhere.modify([](SettingsData& d) { d.get("Plugin").get("random") = "1"; }));
    EXPECT_TRUE(folderNames().empty());
}

// ---- size bound ----

// A file of exactly the bound (1 MiB) is read. One byte more, or a sparse file of 2 GiB that
// takes no room on the disk, is refused unread like a file that cannot be read: read, write
// and modify all fail, and the file keeps its inode, size and time.
TEST_F(SettingsFileTest, AFileLargerThanTheBoundIsRefusedAndNeverOverwritten) {
    // header is 22 bytes ("[Plugin]" 8, CR LF 2, "samplepath0=" 12), so the value holds 1048576 -
    // 22 = 1048554 bytes and the file is exactly at the bound.
    ASSERT_EQ(kMaxSettingsFileBytes, 1048576);
    const std::string header = "[Plugin]\r\nsamplepath0=";
    const std::string atBound = header + std::string(1048576 - header.size(), 'a');
    put(atBound);
    SettingsData data;
    ASSERT_TRUE(file.read(data));
    EXPECT_EQ(data.get("Plugin").get("samplepath0").size(), 1048576 - header.size());

    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"one byte over the bound", [&] { put(atBound + "a"); }},
        {"a sparse file of 2 GiB",
         [&] {
             put("[Plugin]\r\nsamplepath0=/a");
             // off_t{2} << 30 is 2147483648 bytes. truncate() extends the file without writing
             // data, so the bound has to turn it away by its size.
             ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The stamp taken before the attempts must equal the one taken after, which shows that no
        // refused call touched the file.
        const test::FileStamp before = test::fileStamp(path);
        // The stale section shows that a refused read still leaves the data empty.
        data.get("stale");
        EXPECT_FALSE(file.read(data));
        EXPECT_TRUE(data.empty());
        data.get("Plugin").get("random") = "1";
        EXPECT_FALSE(file.write(data));
        bool called = false;
        EXPECT_FALSE(file.modify([&](SettingsData&) { called = true; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(test::fileStamp(path), before);
    }
}

// No write makes a file the reader would refuse: fresh text of exactly 1 MiB is written and
// reads back, one byte more is not written (no file appears), and neither is an update that
// would grow a small file past the bound.
TEST_F(SettingsFileTest, NoWriteMakesAFileLargerThanTheBound) {
    SettingsData data;
    data.get("P").get("k") = std::string(1048576 - 7, 'v');  // "[P]", CR LF, "k=" and the value
    ASSERT_TRUE(file.write(data));
    EXPECT_EQ(test::fileStamp(path).size, 1048576);
    SettingsData back;
    ASSERT_TRUE(file.read(back));
    EXPECT_EQ(back.get("P").get("k"), data.get("P").get("k"));

    ASSERT_EQ(::unlink(path.c_str()), 0);
    // One more byte in the value makes the fresh text 1048577 bytes, one over the bound.
    data.get("P").get("k") += "v";
    EXPECT_FALSE(file.write(data));
    EXPECT_EQ(test::fileStamp(path), test::FileStamp{}) << "no file was made";

    // A small file that the write would grow past the bound must stay as it is, through both
    // write() and modify().
    put("; mine\r\n[P]\r\nk=small");
    const test::FileStamp before = test::fileStamp(path);
    EXPECT_FALSE(file.write(data));
    EXPECT_FALSE(file.modify([&](SettingsData& d) { d.get("P").get("k") = data.get("P").get("k"); }));
    EXPECT_EQ(test::fileStamp(path), before);
    EXPECT_EQ(contents(), "; mine\r\n[P]\r\nk=small");
}

// The first modify() runs on a missing file and creates it. The second starts from hand-written LF
// text, so the change sees the parsed value. The write then keeps the comment and the blanks
// around "=", converts the endings to CR LF, inserts the new key after the last key line and keeps
// the final break.
TEST_F(SettingsFileTest, ModifyReadsChangesAndWrites) {
    ASSERT_TRUE(file.modify([](SettingsData& d) { d.get("Plugin").get("samplepath0") = "/a"; }));
    EXPECT_EQ(contents(), "[Plugin]\r\nsamplepath0=/a");
    put("; mine\n[Plugin]\nsamplepath0 = /a\n");
    ASSERT_TRUE(file.modify([](SettingsData& d) {
        EXPECT_EQ(d.get("Plugin").get("samplepath0"), "/a");
        d.get("Plugin").get("samplepath0") = "/b";
        d.get("Plugin").get("samplepath1") = "/c";
    }));
    EXPECT_EQ(contents(), "; mine\r\n[Plugin]\r\nsamplepath0 = /b\r\nsamplepath1=/c\r\n");
}

}  // namespace
}  // namespace skinthunder
