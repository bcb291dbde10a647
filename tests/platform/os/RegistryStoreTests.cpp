/*
 * Tests RegistryStore, which keeps backslash-separated key paths as nested folders under a root
 * and each value as a file "<name>.value" holding the raw bytes. Key and value names match without
 * regard to case, and the first spelling stays on disk. A read of something missing returns false
 * and leaves the output vector empty. Keys or names that could reach outside the root are refused
 * with EINVAL before anything is created. File system failures come back as errno values. Each
 * test gets a fresh TempDir whose "Registry" entry is the root, and the root does not exist until
 * the first accepted write.
 */
#include "platform/os/FileSystem.h"
#include "platform/os/RegistryStore.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace skinthunder::os {
namespace {

// Four backslash-separated levels, which become four nested folders below the root.
const std::string kNoteKey = "SOFTWARE\\Marrowfeld\\Tallowgong\\midiassign";

// Every path below the folder, relative to it.
std::set<std::string> treeOf(const std::string& folder) {
    // Lists folders as well as files. The iterator throws if the folder does not exist, so this is
    // only called once something has been written.
    std::set<std::string> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        paths.insert(std::filesystem::relative(item.path(), folder).string());
    return paths;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // Declared first because members are built in declaration order: root needs dir, and store
    // needs root.
    test::TempDir dir;
    std::string root = dir.file("Registry");
    RegistryStore store{root};
};

TEST_F(RegistryStoreTest, StoresBinaryValuesAsFilesUnderTheKeyFolders) {
    // Each entry is i*7 cut to a byte; for example, i = 40 gives 280, stored as 24. Since 7 is
    // odd, the first 256 entries hold every byte value once, and the second 256 repeat them.
    std::vector<std::uint8_t> table(512);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(store.setBinaryValue(kNoteKey, "notetab", table.data(), table.size()), 0);

    std::vector<std::uint8_t> back;
    ASSERT_TRUE(store.getBinaryValue(kNoteKey, "notetab", back));
    EXPECT_EQ(back, table);
    std::string raw;
    // The file holds only the value's bytes with no header, so its size equals the 512 bytes
    // written.
    ASSERT_EQ(readFile(root + "/SOFTWARE/Marrowfeld/Tallowgong/midiassign/notetab.value", raw), 0);
    EXPECT_EQ(raw.size(), 512u);

    // A shorter value replaces the longer one completely; an empty value is a value too.
    const std::uint8_t shorter[3] = {1, 2, 3};
    ASSERT_EQ(store.setBinaryValue(kNoteKey, "notetab", shorter, 3), 0);
    ASSERT_TRUE(store.getBinaryValue(kNoteKey, "notetab", back));
    EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 3}));
    // An empty value name becomes the file ".value" in the key's folder. A null pointer with
    // length 0 stores an empty value.
    ASSERT_EQ(store.setBinaryValue(kNoteKey, "", nullptr, 0), 0);
    ASSERT_TRUE(store.getBinaryValue(kNoteKey, "", back));
    EXPECT_TRUE(back.empty());

    // Exactly four folders and two files remain, so the shorter rewrite left no second copy or
    // extra file behind.
    EXPECT_EQ(treeOf(root), (std::set<std::string>{
                                "SOFTWARE", "SOFTWARE/Marrowfeld", "SOFTWARE/Marrowfeld/Tallowgong",
                                "SOFTWARE/Marrowfeld/Tallowgong/midiassign",
                                "SOFTWARE/Marrowfeld/Tallowgong/midiassign/notetab.value",
                                "SOFTWARE/Marrowfeld/Tallowgong/midiassign/.value"}));
}

TEST_F(RegistryStoreTest, MatchesKeyAndValueNamesWithoutRegardToCase) {
    const std::uint8_t one = 1, two = 2;
    ASSERT_EQ(store.setBinaryValue(kNoteKey, "notetab", &one, 1), 0);
    // Every level and the value name are spelled differently here, yet the write lands in the
    // existing folders and file.
    ASSERT_EQ(store.setBinaryValue("Software\\MARROWFELD\\tallowgong\\MidiAssign", "NoteTab", &two, 1), 0);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(store.getBinaryValue("software\\marrowfeld\\tallowgong\\midiassign", "NOTETAB", back));
    EXPECT_EQ(back, std::vector<std::uint8_t>{2});
    // Four folders plus one value file.
    EXPECT_EQ(treeOf(root).size(), 5u);  // the first spelling was reused at every level
}

TEST_F(RegistryStoreTest, MissingKeysAndValuesReadAsAbsent) {
    // Starts non-empty so the test shows that a failed read clears the vector.
    std::vector<std::uint8_t> back{9};
    EXPECT_FALSE(store.getBinaryValue(kNoteKey, "notetab", back));  // no root yet
    EXPECT_TRUE(back.empty());
    const std::uint8_t one = 1;
    ASSERT_EQ(store.setBinaryValue(kNoteKey, "notetab", &one, 1), 0);
    EXPECT_FALSE(store.getBinaryValue(kNoteKey, "other", back));
    EXPECT_FALSE(store.getBinaryValue(kNoteKey + "\\deeper", "notetab", back));
    // The SOFTWARE folder exists but holds no such value, so this also reads as absent.
    EXPECT_FALSE(store.getBinaryValue("SOFTWARE", "notetab", back));
}

TEST_F(RegistryStoreTest, RefusesKeyPathsThatCouldLeaveTheRoot) {
    // Covers an empty key, "." and ".." segments, leading, trailing and doubled separators,
    // forward slashes, an absolute path, and an embedded NUL. The NUL case is built with an
    // explicit length so it survives the literal.
    const std::string refusedKeys[] = {
        "",           "..",          "..\\outside", "SOFTWARE\\..\\..\\outside", "SOFTWARE\\.",
        "\\SOFTWARE", "SOFTWARE\\",  "SOFTWARE\\\\Marrowfeld", "a/../../outside", "../outside",
        "/tmp/outside", std::string("a\0b", 3),
    };
    const std::uint8_t byte = 7;
    for (const std::string& key : refusedKeys) {
        EXPECT_EQ(store.setBinaryValue(key, "value", &byte, 1), EINVAL) << key;
        std::vector<std::uint8_t> back;
        EXPECT_FALSE(store.getBinaryValue(key, "value", back)) << key;
    }
    // Value names are checked too: a slash, a ".." path and an embedded NUL are all refused.
    for (const std::string& name : {std::string("../escape"), std::string("a/b"), std::string("n\0ul", 4)})
        EXPECT_EQ(store.setBinaryValue("SOFTWARE", name, &byte, 1), EINVAL) << name;

    // Nothing was created, inside the root or beside it.
    EXPECT_FALSE(isDirectory(root));
    // The temporary folder itself is still empty, so no refused call created the root.
    EXPECT_TRUE(treeOf(dir.path()).empty());
    // An empty root is refused with EINVAL rather than treated as the current folder.
    RegistryStore noRoot("");
    EXPECT_EQ(noRoot.setBinaryValue(kNoteKey, "notetab", &byte, 1), EINVAL);
}

TEST_F(RegistryStoreTest, ReportsSystemErrors) {
    const std::uint8_t byte = 7;
    // The root's parent must exist: a store never builds a long chain of folders.
    RegistryStore deep(dir.file("no/such/Registry"));
    // The root's parent folders "no/such" do not exist, so the first folder creation fails with
    // ENOENT.
    EXPECT_EQ(deep.setBinaryValue(kNoteKey, "notetab", &byte, 1), ENOENT);
    // A file where a key folder belongs.
    ASSERT_EQ(store.setBinaryValue("SOFTWARE", "x", &byte, 1), 0);
    // Puts a plain file where the second key level's folder must go. The exact errno is not
    // pinned, only that the write fails.
    ASSERT_EQ(replaceFileContents(root + "/SOFTWARE/Marrowfeld", "f", 1), 0);
    EXPECT_NE(store.setBinaryValue(kNoteKey, "notetab", &byte, 1), 0);
}

}  // namespace
}  // namespace skinthunder::os
