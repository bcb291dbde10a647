/*
 * Exercises the file and folder helpers on a temporary folder. isDirectory, fileExists and
 * fileSize follow links. createDirectory makes one level while makeDirectoryPath makes every
 * missing level. listDirectory reports hidden names and link targets. readFile returns 0 or an
 * errno value, refusing non-regular files and files beyond a byte limit. replaceFileContents puts
 * a new file in place rather than truncating, and keeps modes and links. FileLock makes a second
 * holder wait until the first lets go.
 */
#include "platform/os/FileLock.h"
#include "platform/os/FileSystem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The listing's result is ignored: a failed listing leaves an empty vector. The names are sorted
// because the system's order is unspecified.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<DirectoryEntry> entries;
    listDirectory(folder, entries);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileTests, TellFoldersFilesAndSizes) {
    test::TempDir dir;
    writeText(dir.file("five"), "12345");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("sub", dir.file("link-to-sub").c_str()), 0);
    ASSERT_EQ(::symlink("five", dir.file("link-to-five").c_str()), 0);

    struct Case {
        std::string name;
        bool directory, file;
        // A size of -2 skips the size check for folders. -1 is what fileSize returns for a missing
        // path.
        std::int64_t size;
    };
    const Case cases[] = {
        {"five", false, true, 5},
        {"sub", true, false, -2},
        {"link-to-sub", true, false, -2},
        {"link-to-five", false, true, 5},
        {"missing", false, false, -1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        EXPECT_EQ(isDirectory(path), c.directory) << c.name;
        EXPECT_EQ(fileExists(path), c.file) << c.name;
        if (c.size != -2) {
            EXPECT_EQ(fileSize(path), c.size) << c.name;
        }
    }
    EXPECT_FALSE(isDirectory(""));
    EXPECT_FALSE(fileExists(""));
}

TEST(FileTests, CreateDirectoryMakesOneLevelOnly) {
    test::TempDir dir;
    EXPECT_TRUE(createDirectory(dir.file("a")));
    EXPECT_TRUE(isDirectory(dir.file("a")));
    // createDirectory fails on an existing folder, unlike makeDirectoryPath, which accepts one
    // even with a trailing slash.
    EXPECT_FALSE(createDirectory(dir.file("a")));  // already there
    EXPECT_FALSE(createDirectory(dir.file("x/y")));
    EXPECT_FALSE(isDirectory(dir.file("x")));

    EXPECT_TRUE(makeDirectoryPath(dir.file("x/y/z")));
    EXPECT_TRUE(isDirectory(dir.file("x/y/z")));
    EXPECT_TRUE(makeDirectoryPath(dir.file("x/y/z/")));  // existing is fine
    writeText(dir.file("plain"), "");
    // A path through a regular file cannot be made.
    EXPECT_FALSE(makeDirectoryPath(dir.file("plain/below")));
}

TEST(ListDirectory, ReportsHiddenEntriesFoldersAndLinkTargets) {
    test::TempDir dir;
    writeText(dir.file("a.wav"), "x");
    writeText(dir.file(".hidden.wav"), "x");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file(".hiddenfolder").c_str(), 0777), 0);
    writeText(dir.file("folder/inner.wav"), "x");
    ASSERT_EQ(::symlink("folder", dir.file("dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("a.wav", dir.file("filelink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);

    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(listDirectory(dir.path(), entries));
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });

    struct Expected {
        const char* name;
        // An entry is hidden when its name starts with a dot. A dangling link is neither a
        // directory nor hidden, since its target cannot be resolved.
        bool isDirectory, isHidden;
    };
    const Expected expected[] = {
        {".hidden.wav", false, true}, {".hiddenfolder", true, true}, {"a.wav", false, false},
        {"dangling", false, false},   {"dirlink", true, false},      {"filelink", false, false},
        {"folder", true, false},
    };
    ASSERT_EQ(entries.size(), std::size(expected));  // no ".", "..", nothing from inside "folder"
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory) << entries[i].name;
        EXPECT_EQ(entries[i].isHidden, expected[i].isHidden) << entries[i].name;
    }
}

TEST(ListDirectory, FailsForMissingFoldersAndFiles) {
    test::TempDir dir;
    writeText(dir.file("file"), "x");
    // The stale entry shows that a failed listing clears the vector.
    std::vector<DirectoryEntry> entries{{"stale", false, false}};
    EXPECT_FALSE(listDirectory(dir.file("missing"), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(listDirectory(dir.file("file"), entries));
    EXPECT_FALSE(listDirectory("", entries));
    EXPECT_TRUE(listDirectory(dir.path(), entries));
    // The one entry left after clearing is "file".
    ASSERT_EQ(entries.size(), 1u);
}

TEST(ReadFile, ReadsBytesAndRefusesWhatIsNoRegularFile) {
    test::TempDir dir;
    // The length is given explicitly so the NUL does not end the string. The CR LF and the
    // byte-order mark must come back untouched.
    const std::string bytes("a\0b\r\n\xEF\xBB\xBF", 8);
    writeText(dir.file("data"), bytes);
    std::string out;
    EXPECT_EQ(readFile(dir.file("data"), out), 0);
    EXPECT_EQ(out, bytes);

    EXPECT_EQ(readFile(dir.file("missing"), out), ENOENT);
    EXPECT_EQ(readFile(dir.path(), out), EISDIR);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // readFile returns the out string emptied on each of these failures.
    EXPECT_EQ(readFile(dir.file("pipe"), out), EINVAL);  // returns at once instead of waiting for a writer
    EXPECT_TRUE(out.empty());
}

// A file larger than the caller's limit is refused before a byte is read: a sparse file of
// 4 GiB, which would take seconds to read and 4 GiB to hold, is refused at once.
TEST(ReadFile, RefusesAFileLargerThanTheLimitUnread) {
    test::TempDir dir;
    writeText(dir.file("eight"), "12345678");
    std::string out = "stale";
    // A limit equal to the size is allowed, while a limit of 7 for 8 bytes is refused and empties
    // the output.
    EXPECT_EQ(readFile(dir.file("eight"), out, 8), 0);
    EXPECT_EQ(out, "12345678");
    EXPECT_EQ(readFile(dir.file("eight"), out, 7), EFBIG);
    EXPECT_TRUE(out.empty());
    writeText(dir.file("huge"), "");
    // off_t{4} << 30 is 4294967296 bytes. truncate extends the empty file to that size without
    // writing, and the limit is 1 MiB.
    ASSERT_EQ(::truncate(dir.file("huge").c_str(), off_t{4} << 30), 0);
    EXPECT_EQ(readFile(dir.file("huge"), out, 1 << 20), EFBIG);
    EXPECT_TRUE(out.empty());
}

// A file that holds more than its size said when it was opened (a kernel file says 0 bytes,
// as a file that grows while it is read says too few) is refused once it passes the limit,
// and read whole when the limit allows.
TEST(ReadFile, RefusesAFileThatPassesTheLimitWhileItIsRead) {
    // This kernel file reports a size of 0, so only the bytes actually read can pass the limit of
    // 16. The test depends on Linux's /proc.
    const std::string kernelFile = "/proc/self/status";
    std::string out = "stale";
    EXPECT_EQ(readFile(kernelFile, out, 16), EFBIG);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(readFile(kernelFile, out, 1 << 20), 0);
    EXPECT_GT(out.size(), 16u);
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // "Name:".
    EXPECT_EQ(out.rfind("Name:", 0), 0u);
}

class ReplaceFile : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members initialize in declaration order, so dir exists before path is built from it.
    std::string path = dir.file("target.conf");
};

TEST_F(ReplaceFile, CreatesAndReplacesWithoutLeftovers) {
    EXPECT_EQ(replaceFileContents(path, "first", 5), 0);
    std::string out;
    ASSERT_EQ(readFile(path, out), 0);
    EXPECT_EQ(out, "first");
    EXPECT_EQ(replaceFileContents(path, "2", 1), 0);
    ASSERT_EQ(readFile(path, out), 0);
    EXPECT_EQ(out, "2");
    // A null pointer with a length of 0 leaves an empty file.
    EXPECT_EQ(replaceFileContents(path, nullptr, 0), 0);
    EXPECT_EQ(fileSize(path), 0);
    // No temporary file may remain beside the target after a replacement.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target.conf"});
}

TEST_F(ReplaceFile, NeverTruncatesTheOldFileInPlace) {
    writeText(path, "old contents");
    // A reader that opened the old file before the replacement still reads all of it.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(replaceFileContents(path, "new", 3), 0);
    char buffer[64] = {};
    // The open descriptor still refers to the old file, so it reads all of it. A truncation in
    // place would give fewer bytes.
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "old contents");
}

TEST_F(ReplaceFile, KeepsPermissionsAndSymbolicLinks) {
    writeText(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = dir.file("link.conf");
    ASSERT_EQ(::symlink("target.conf", link.c_str()), 0);

    // Writing through the link replaces its target, and the link stays a link.
    EXPECT_EQ(replaceFileContents(link, "new", 3), 0);
    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The replacement keeps the old file's mode, 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    std::string out;
    ASSERT_EQ(readFile(path, out), 0);
    EXPECT_EQ(out, "new");
}

TEST_F(ReplaceFile, FailsWithoutTouchingAnything) {
    EXPECT_NE(replaceFileContents(dir.file("missing/target.conf"), "x", 1), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);  // a folder in the file's place
    // A folder in the file's place gives EISDIR and is left untouched, with nothing created beside
    // it.
    EXPECT_EQ(replaceFileContents(path, "x", 1), EISDIR);
    EXPECT_TRUE(isDirectory(path));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target.conf"});
    EXPECT_NE(replaceFileContents("", "x", 1), 0);
}

TEST(FileLockTest, SecondHolderWaitsForTheFirst) {
    test::TempDir dir;
    const std::string lockPath = dir.file("settings.lock");
    auto first = std::make_unique<FileLock>(lockPath);
    ASSERT_TRUE(first->locked());

    std::promise<void> started;
    // The thread signals before it builds its lock, so the timed wait below measures only the
    // blocking inside FileLock.
    auto second = std::async(std::launch::async, [&] {
        started.set_value();
        FileLock lock(lockPath);
        return lock.locked();
    });
    started.get_future().wait();
    // While the first lock is held the second cannot have been granted.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Destroying the first lock releases it, and only then may the second holder be granted.
    first.reset();
    EXPECT_TRUE(second.get());

    // A lock file in a missing folder cannot be created, and error() reports ENOENT.
    FileLock nowhere(dir.file("missing/settings.lock"));
    EXPECT_FALSE(nowhere.locked());
    EXPECT_EQ(nowhere.error(), ENOENT);
}

}  // namespace
}  // namespace skinthunder::os
