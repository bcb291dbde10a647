// The preset tree: order, exclusions, links that lead back or fan out, the depth cap, the
// bound on a walk's entries, and the arrows' wrap-around.

#include "editor/PresetTree.h"

#include "tests/support/HostileTrees.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {
namespace {

void touch(const std::string& path) {
    std::ofstream(path) << "x";
}

void folder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
}

// root/
//   A.vstpreset  b.vstpreset  Z.vstpreset  Upper.VSTPRESET  notes.txt  .h.vstpreset
//   pipe.vstpreset (a named pipe)          loop -> .
//   Default/userpreset.vstpreset           default/low.vstpreset
//   F/K.vstpreset  F/back -> ..            linkdir -> F (F a second way)
//   Sub/Default/deep.vstpreset             Empty/notes.txt
//   __MACOSX/x.vstpreset  __macosx/y.vstpreset  .hidden/h.vstpreset
class PresetTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.file("Presets");
        folder(root);
        for (const char* name :
             {"A.vstpreset", "b.vstpreset", "Z.vstpreset", "Upper.VSTPRESET", "notes.txt", ".h.vstpreset"})
            touch(root + "/" + name);
        ASSERT_EQ(::mkfifo((root + "/pipe.vstpreset").c_str(), 0600), 0);
        ASSERT_EQ(::symlink(".", (root + "/loop").c_str()), 0);
        for (const char* name :
             {"Default", "default", "F", "Sub", "Sub/Default", "Empty", "__MACOSX", "__macosx", ".hidden"})
            folder(root + "/" + name);
        for (const char* name :
             {"Default/userpreset.vstpreset", "default/low.vstpreset", "F/K.vstpreset", "Sub/Default/deep.vstpreset",
              "Empty/notes.txt", "__MACOSX/x.vstpreset", "__macosx/y.vstpreset", ".hidden/h.vstpreset"})
            touch(root + "/" + name);
        ASSERT_EQ(::symlink("..", (root + "/F/back").c_str()), 0);
        ASSERT_EQ(::symlink("F", (root + "/linkdir").c_str()), 0);
    }

    test::TempDir dir;
    std::string root;
};

TEST_F(PresetTreeFixture, ListIsDepthFirstWithSubFoldersBeforeFiles) {
    const PresetFolder tree = scanPresetTree(root);
    const std::vector<std::string> expected = {
        root + "/default/low.vstpreset",       // the lower-case name is an ordinary folder
        root + "/F/K.vstpreset",               // linkdir leads to F, listed already: left out
        root + "/Sub/Default/deep.vstpreset",  // only Default directly under the root is left out
        root + "/A.vstpreset",
        root + "/b.vstpreset",
        root + "/Z.vstpreset",
    };
    EXPECT_EQ(presetList(tree), expected);
}

TEST_F(PresetTreeFixture, MenuTreeKeepsOnlyFoldersWithPresets) {
    const PresetFolder tree = scanPresetTree(root);
    EXPECT_EQ(tree.name, "Presets");
    ASSERT_EQ(tree.folders.size(), 3u);
    EXPECT_EQ(tree.folders[0].name, "default");
    EXPECT_EQ(tree.folders[1].name, "F");
    EXPECT_EQ(tree.folders[1].path, root + "/F");
    EXPECT_EQ(tree.folders[1].presets, std::vector<std::string>{root + "/F/K.vstpreset"});
    EXPECT_TRUE(tree.folders[1].folders.empty());  // "back" leads to the root: not entered
    EXPECT_EQ(tree.folders[2].name, "Sub");        // "linkdir" leads to F again: left out
    ASSERT_EQ(tree.folders[2].folders.size(), 1u);
    EXPECT_EQ(tree.folders[2].folders[0].name, "Default");
    EXPECT_TRUE(tree.folders[2].presets.empty());
    EXPECT_EQ(tree.presets.size(), 3u);
}

TEST(PresetTree, MissingRootGivesAnEmptyTree) {
    test::TempDir dir;
    EXPECT_TRUE(scanPresetTree(dir.file("nothing")).empty());
    EXPECT_TRUE(scanPresetTree("").empty());
    touch(dir.file("file"));
    EXPECT_TRUE(presetList(scanPresetTree(dir.file("file"))).empty());
}

TEST(PresetTree, WalksAtMostThirtyTwoLevelsDown) {
    test::TempDir dir;
    std::string path = dir.file("Presets");
    folder(path);
    const std::string root = path;
    std::vector<std::string> expected;
    for (int level = 1; level <= 34; ++level) {
        path += "/d";
        folder(path);
        touch(path + "/p.vstpreset");
        if (level <= 32)
            expected.insert(expected.begin(), path + "/p.vstpreset");  // deepest first
    }
    EXPECT_EQ(presetList(scanPresetTree(root)), expected);
}

// Links that fan out (6 levels, 3 links each, 729 ways to the last level): each folder is
// walked once, so each level's preset is listed once.
TEST(PresetTree, AFolderReachedTwiceIsListedOnce) {
    test::TempDir dir;
    ASSERT_TRUE(test::makeFanOutTree(dir.path(), 6, 3, "level", ".vstpreset"));
    std::vector<std::string> expected;
    std::string path = dir.path() + "/deep";
    for (const std::string& name : test::fanOutTreeFiles(6, "level", ".vstpreset")) {
        expected.insert(expected.begin(), path + "/" + name);  // deepest first
        path += "/l0";
    }
    EXPECT_EQ(presetList(scanPresetTree(dir.path())), expected);
}

// One walk reads at most kMaxPresetTreeEntries folder entries: a tree beyond that lists what
// the walk found before the bound.
TEST(PresetTree, AWalkReadsABoundedNumberOfEntries) {
    test::TempDir dir;
    const std::string root = dir.file("Presets");
    folder(root);
    const std::size_t files = kMaxPresetTreeEntries + 100;
    for (std::size_t i = 0; i < files; ++i)
        touch(root + "/p" + std::to_string(i) + ".vstpreset");
    EXPECT_EQ(presetList(scanPresetTree(root)).size(), kMaxPresetTreeEntries);
}

TEST(PresetTree, PathsOfTheSettingsFolder) {
    EXPECT_EQ(presetRootFolder("/s"), "/s/Presets");
    EXPECT_EQ(defaultPresetPath("/s"), "/s/Presets/Default/userpreset.vstpreset");
}

TEST(PresetTree, ArrowsWrapAround) {
    struct Case {
        int32_t index;
        std::size_t count;
        int32_t next;
        int32_t previous;
    };
    const Case cases[] = {
        {0, 3, 1, 2},                                                // previous on the first loads the last
        {1, 3, 2, 0},         {2, 3, 0, 1},                          // next on the last loads the first
        {5, 3, 0, 2},                                                // out of range after the list shrank
        {-1, 3, 0, 2},        {0, 1, 0, 0},         {0, 0, -1, -1},  // empty list: nothing to load
        {INT32_MAX, 4, 0, 3}, {INT32_MIN, 4, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPresetIndex(c.index, c.count), c.next) << c.index << '/' << c.count;
        EXPECT_EQ(previousPresetIndex(c.index, c.count), c.previous) << c.index << '/' << c.count;
    }
}

}  // namespace
}  // namespace skinthunder
