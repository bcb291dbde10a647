#include "platform/os/FileStatus.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

void writeBytes(const std::string& path, std::size_t count) {
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

TEST(FileStatus, TellsKindsApartWithoutOpening) {
    test::TempDir dir;
    writeBytes(dir.file("file.wav"), 1234);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("file.wav", dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(::symlink("folder", dir.file("folderlink").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("broken").c_str()), 0);

    struct Case {
        std::string name;
        FileKind kind;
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
    EXPECT_EQ(fileStatus("").kind, FileKind::missing);
    // A link and its target are one folder: same device and inode.
    const FileStatus folder = fileStatus(dir.file("folder"));
    const FileStatus viaLink = fileStatus(dir.file("folderlink"));
    EXPECT_EQ(folder.device, viaLink.device);
    EXPECT_EQ(folder.inode, viaLink.inode);
    EXPECT_NE(folder.inode, fileStatus(dir.file("file.wav")).inode);
}

TEST(FileStatus, ListsEntriesWithTheirStatusAndTheFolderItself) {
    test::TempDir dir;
    writeBytes(dir.file("a.wav"), 10);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(".", dir.file("self").c_str()), 0);

    std::vector<StatusEntry> entries;
    FileStatus self;
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, &self));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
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
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, nullptr, 0));
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(listDirectoryWithStatus(dir.path(), entries, nullptr, 10));
    EXPECT_EQ(entries.size(), 10u);
}

}  // namespace
}  // namespace skinthunder::os
