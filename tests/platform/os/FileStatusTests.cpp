/*
 * Tests fileStatus, listDirectoryWithStatus and listRegularFiles against a temporary folder of
 * regular files, folders, pipes and symbolic links. fileStatus follows links and gives kind, size,
 * device and inode, and a broken link, a missing name or an empty path all read as missing. Pipes
 * appear among the cases, and opening one without a writer would block. The listings leave out "."
 * and "..", clear their output first, fail for anything that is not a folder, and take a bound on
 * the entries they read. The last test requires listRegularFiles to read entries in the same order
 * as listDirectoryWithStatus.
 */
#include "platform/os/FileStatus.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

// The temporary stream flushes and closes at the end of the statement, so the file is complete
// before any status is read.
void writeBytes(const std::string& path, std::size_t count) {
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

TEST(FileStatus, TellsKindsApartWithoutOpening) {
    test::TempDir dir;
    writeBytes(dir.file("file.wav"), 1234);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    // A relative link target resolves against the link's own folder, so "file.wav" points at the
    // file beside the link.
    ASSERT_EQ(::symlink("file.wav", dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(::symlink("folder", dir.file("folderlink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("broken").c_str()), 0);

    struct Case {
        std::string name;
        FileKind kind;
        // A size of -1 means the size is not checked: folders, pipes and missing names have no
        // size that matters here.
        std::int64_t size;
    };
    const Case cases[] = {
        {"file.wav", FileKind::regular, 1234},   {"folder", FileKind::directory, -1},
        {"pipe.wav", FileKind::other, -1},       {"link.wav", FileKind::regular, 1234},
        {"folderlink", FileKind::directory, -1}, {"broken", FileKind::missing, -1},
        {"absent", FileKind::missing, -1},
    };
    for (const Case& c : cases) {
        const FileStatus status = fileStatus(dir.file(c.name));
        EXPECT_EQ(status.kind, c.kind) << c.name;
        if (c.size >= 0) {
            EXPECT_EQ(status.size, c.size) << c.name;
        }
    }
    // An empty path is reported as missing, not as a separate error.
    EXPECT_EQ(fileStatus("").kind, FileKind::missing);
    // A link and its target are one folder: same device and inode.
    const FileStatus folder = fileStatus(dir.file("folder"));
    const FileStatus viaLink = fileStatus(dir.file("folderlink"));
    EXPECT_EQ(folder.device, viaLink.device);
    EXPECT_EQ(folder.inode, viaLink.inode);
    // Different inodes for the folder and the file show that identity is taken from each object
    // rather than filled with a constant.
    EXPECT_NE(folder.inode, fileStatus(dir.file("file.wav")).inode);
}

TEST(FileStatus, ListsEntriesWithTheirStatusAndTheFolderItself) {
    test::TempDir dir;
    writeBytes(dir.file("a.wav"), 10);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // "self" leads back to the listed folder. It must be reported as a directory without the
    // listing descending into it.
    ASSERT_EQ(::symlink(".", dir.file("self").c_str()), 0);

    std::vector<StatusEntry> entries;
    FileStatus self;
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, &self));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // The four created names are all that remain once "." and ".." are left out.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "a.wav");
    EXPECT_EQ(entries[0].status.kind, FileKind::regular);
    EXPECT_EQ(entries[0].status.size, 10);
    EXPECT_EQ(entries[1].name, "fifo");
    EXPECT_EQ(entries[1].status.kind, FileKind::other);
    EXPECT_EQ(entries[2].name, "self");
    EXPECT_EQ(entries[2].status.kind, FileKind::directory);
    EXPECT_EQ(entries[3].name, "sub");
    // The link back to the folder carries the folder's own identity.
    EXPECT_EQ(self.kind, FileKind::directory);
    EXPECT_EQ(entries[2].status.device, self.device);
    EXPECT_EQ(entries[2].status.inode, self.inode);

    // A failed listing also empties the vector, which still held the four entries from before.
    EXPECT_FALSE(listDirectoryWithStatus(dir.file("a.wav"), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(listDirectoryWithStatus(dir.file("fifo"), entries));  // returns at once
    EXPECT_FALSE(listDirectoryWithStatus("", entries));
}

// A listing reads at most the entries it is given; the rest of the folder stays unread.
TEST(FileStatus, ListsAtMostTheEntriesItIsGiven) {
    test::TempDir dir;
    for (int i = 0; i < 10; ++i)
        writeBytes(dir.file("f" + std::to_string(i)), 1);
    std::vector<StatusEntry> entries;
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, nullptr, 4));
    EXPECT_EQ(entries.size(), 4u);
    // A bound of 0 reads nothing yet still succeeds, and a bound equal to the folder's size yields
    // every entry.
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, nullptr, 0));
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, nullptr, 10));
    EXPECT_EQ(entries.size(), 10u);
}

// The size check must come first: for a name shorter than four bytes, size() - 4 wraps around, and
// substr throws when its position is past the end.
bool endsWithWav(std::string_view name) {
    return name.size() >= 4 && name.substr(name.size() - 4) == ".wav";
}

// Regular files only, links followed: a folder, a pipe, a device, a link to a folder and links
// that lead nowhere are left out, whatever their names; names the filter refuses too.
TEST(FileStatus, ListsTheRegularFilesWhoseNamesAreWanted) {
    test::TempDir dir;
    writeBytes(dir.file("a.wav"), 10);
    writeBytes(dir.file("b.txt"), 10);
    ASSERT_EQ(::mkdir(dir.file("sub.wav").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("a.wav", dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(::symlink("sub.wav", dir.file("folderlink.wav").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.wav").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.wav", dir.file("dangling.wav").c_str()), 0);
    ASSERT_EQ(::symlink("loop2.wav", dir.file("loop1.wav").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.wav", dir.file("loop2.wav").c_str()), 0);

    // The stale name shows that the output is cleared before the listing fills it.
    std::vector<std::string> names{"stale"};
    std::size_t read = 0;
    ASSERT_TRUE(listRegularFiles(dir.path(), endsWithWav, names, SIZE_MAX, &read));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "link.wav"}));
    // The ten entries read are a.wav, b.txt, sub.wav, pipe.wav, link.wav, folderlink.wav,
    // zero.wav, dangling.wav, loop1.wav and loop2.wav. The loop links cannot be resolved and are
    // skipped, but they still count as read.
    EXPECT_EQ(read, 10u) << "every entry but \".\" and \"..\"";

    // With a null filter, every name passes.
    ASSERT_TRUE(listRegularFiles(dir.path(), nullptr, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.txt", "link.wav"})) << "no filter: every regular file";

    // For a file, a pipe, a missing name and an empty path, the call fails, empties the names and
    // reports zero entries read.
    for (const std::string& notAFolder : {dir.file("a.wav"), dir.file("pipe.wav"), dir.file("absent"), std::string()}) {
        EXPECT_FALSE(listRegularFiles(notAFolder, endsWithWav, names, SIZE_MAX, &read)) << notAFolder;
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(read, 0u);
    }
}

// The bound counts every entry read, wanted or not: the names found are those of the wanted
// regular files among the first entries the system gives, as a listing of that many entries
// shows them.
TEST(FileStatus, ListsRegularFilesFromAtMostTheEntriesItIsGiven) {
    test::TempDir dir;
    for (int i = 0; i < 10; ++i) {
        writeBytes(dir.file("f" + std::to_string(i) + ".wav"), 1);
        writeBytes(dir.file("g" + std::to_string(i) + ".txt"), 1);
    }
    // The bounds fall below, at and one past the folder's 10 and 20 entries.
    for (const std::size_t bound : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{10}, std::size_t{19},
                                    std::size_t{20}, std::size_t{21}}) {
        SCOPED_TRACE(bound);
        std::vector<StatusEntry> first;
        ASSERT_TRUE(listDirectoryWithStatus(dir.path(), first, nullptr, bound));
        std::vector<std::string> expected;
        for (const StatusEntry& entry : first)
            if (endsWithWav(entry.name))
                expected.push_back(entry.name);

        std::vector<std::string> names;
        std::size_t read = 99;
        ASSERT_TRUE(listRegularFiles(dir.path(), endsWithWav, names, bound, &read));
        // The folder holds 20 entries, so the count read stops at 20 even for a bound of 21.
        EXPECT_EQ(read, std::min<std::size_t>(bound, 20));
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
}  // namespace skinthunder::os
