// The sample browser's folder scan and its model: what a scan lists (links that lead
// back, "__MACOSX", hidden entries, case of extensions, pipes, the size check, the
// depth cap), stopping, the hand-off to the UI thread, the cache it writes, and the
// folder operations of the browser.

#include "editor/SampleBrowserModel.h"
#include "editor/SampleCache.h"
#include "editor/SampleFolderScan.h"

#include "platform/os/FileSystem.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {
namespace {

void touch(const std::string& path, off_t size = 4) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: large sizes cost no disk
    ::close(fd);
}

void folder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
}

// One line per item, indented by depth below `item`: folders end in "/".
void dump(const TreeItem& item, std::string& out, int indent = 0) {
    for (const auto& child : item.children()) {
        out += std::string(2 * indent, ' ') + child->name + (child->folder ? "/" : "") + "\n";
        dump(*child, out, indent + 1);
    }
}

std::string dump(const TreeItem& item) {
    std::string out;
    dump(item, out);
    return out;
}

// <dir>/Samples holding every kind of entry the scan must judge.
class SampleFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        samples = dir.file("Samples");
        folder(samples);
        for (const char* name : {"Kicks", "Kicks/Deep", "Snares", "Empty", "OnlyText", "OnlyEmpty", "OnlyEmpty/Sub",
                                 "__MACOSX", "__macosx", ".hidden"})
            folder(samples + "/" + name);
        for (const char* name :
             {"Kicks/kick1.wav", "Kicks/kick2.aif", "Kicks/Kick3.WAV", "Kicks/readme.txt", "Kicks/Deep/k.aiff",
              "OnlyText/notes.txt", "__MACOSX/kick1.wav", "__macosx/x.wav", ".hidden/x.wav", ".x.wav",
              "preset.vstpreset", "Preset.VSTPRESET", "top.wav", "Snares/small.wav"})
            touch(samples + "/" + name);
        touch(samples + "/Snares/big.wav", 8388608);   // 8 MiB: left out by size-checked scans
        touch(samples + "/Snares/edge.wav", 8388607);  // one byte less: always listed
        ASSERT_EQ(::mkfifo((samples + "/pipe.wav").c_str(), 0600), 0);
        ASSERT_EQ(::symlink(".", (samples + "/loop").c_str()), 0);
        ASSERT_EQ(::symlink("..", (samples + "/Kicks/up").c_str()), 0);
        ASSERT_EQ(::symlink("Kicks/kick1.wav", (samples + "/linkfile.wav").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere.wav", (samples + "/dead.wav").c_str()), 0);
    }

    test::TempDir dir;
    std::string samples;
};

TEST_F(SampleFolderFixture, ScanListsSampleFilesOnly) {
    TreeItem into(std::string(), true);
    ASSERT_TRUE(scanSampleFolder(samples, into, {}));
    EXPECT_EQ(dump(into),
              "Kicks/\n"
              "  Deep/\n"
              "    k\n"
              "  kick1\n"
              "  kick2\n"
              "linkfile\n"
              "Snares/\n"
              "  big\n"
              "  edge\n"
              "  small\n"
              "top\n");
    const TreeItem& kicks = *into.children()[0];
    EXPECT_EQ(kicks.path, samples + "/Kicks");
    EXPECT_EQ(kicks.children()[0]->children()[0]->path, samples + "/Kicks/Deep/k.aiff");
    EXPECT_EQ(kicks.children()[0]->children()[0]->depth, 3);
    EXPECT_EQ(into.children()[1]->path, samples + "/linkfile.wav");
}

TEST_F(SampleFolderFixture, SizeCheckLeavesOutFilesOfEightMebibytes) {
    SampleScanOptions options;
    options.sizeCheck = true;
    TreeItem into(std::string(), true);
    ASSERT_TRUE(scanSampleFolder(samples + "/Snares", into, options));
    EXPECT_EQ(dump(into), "edge\nsmall\n");
}

TEST(SampleFolderScan, SampleExtensionsCountInLowerCaseOnly) {
    struct Case {
        const char* name;
        bool sample;
    };
    const Case cases[] = {
        {"a.wav", true},    {"a.aif", true}, {"a.aiff", true},  {"a.WAV", false}, {"a.Wav", false},
        {"a.aiff2", false}, {"wav", false},  {"a.flac", false}, {".wav", true}};  // hidden names are left out before
                                                                                  // this test
    for (const Case& c : cases)
        EXPECT_EQ(isSampleFileName(c.name), c.sample) << c.name;
}

TEST(SampleFolderScan, StopsWhenAsked) {
    test::TempDir dir;
    for (const char* name : {"a", "b", "c"}) {
        folder(dir.file(name));
        touch(dir.file(name) + "/s.wav");
    }
    std::atomic<bool> stop{true};
    SampleScanOptions options;
    options.stop = &stop;
    TreeItem into(std::string(), true);
    EXPECT_FALSE(scanSampleFolder(dir.path(), into, options));
    EXPECT_EQ(into.childCount(), 0u);

    // Stopped after the first folder was added: the rest is never listed.
    stop = false;
    std::vector<std::string> added;
    options.folderAdded = [&](const std::string& name) {
        added.push_back(name);
        stop = true;
    };
    EXPECT_FALSE(scanSampleFolder(dir.path(), into, options));
    EXPECT_EQ(dump(into), "a/\n  s\n");
    EXPECT_EQ(added, std::vector<std::string>{"a"});
}

TEST(SampleFolderScan, WalksAtMostThirtyTwoLevelsDown) {
    test::TempDir dir;
    std::string path = dir.path();
    for (int level = 1; level <= 34; ++level) {
        path += "/d";
        folder(path);
        touch(path + "/s" + std::to_string(level) + ".wav");
    }
    TreeItem into(std::string(), true);
    ASSERT_TRUE(scanSampleFolder(dir.path(), into, {}));
    const TreeItem* deepest = &into;
    int levels = 0;
    while (deepest->childCount() > 0 && deepest->children()[0]->folder) {
        deepest = deepest->children()[0].get();
        ++levels;
    }
    EXPECT_EQ(levels, 32);
    EXPECT_EQ(deepest->children()[0]->name, "s32");
}

// Links that fan out (each of 6 levels reached by 3 links from the one above, 729 ways to
// the last): every folder is listed once, the first way the walk finds it, so each level's file
// is in the tree exactly once.
TEST(SampleFolderScan, AFolderReachedTwiceIsListedOnce) {
    test::TempDir dir;
    ASSERT_TRUE(test::makeFanOutTree(dir.path(), 6, 3, "level", ".wav"));
    TreeItem into(std::string(), true);
    ASSERT_TRUE(scanSampleFolder(dir.path(), into, {}));
    EXPECT_EQ(dump(into),
              "deep/\n"
              "  l0/\n    l0/\n      l0/\n        l0/\n          l0/\n            l0/\n"
              "              level06\n            level05\n          level04\n        level03\n      level02\n"
              "    level01\n"
              "  level00\n");
}

// Every scan keeps to its budget: the items and cache bytes the tree has room for, and the
// folder entries it may read. The first item that does not fit ends the scan, with what it
// found before kept.
TEST(SampleFolderScan, AScanKeepsToItsBudget) {
    test::TempDir dir;
    folder(dir.file("a"));
    for (const char* name : {"a/1.wav", "a/2.wav", "b.wav", "c.wav", "d.wav"})
        touch(dir.file(name));
    const auto scanWith = [&](SampleScanBudget budget, SampleScanBudget& left) {
        SampleScanOptions options;
        options.budget = &budget;
        TreeItem into(std::string(), true);
        EXPECT_TRUE(scanSampleFolder(dir.path(), into, options));
        left = budget;
        return dump(into);
    };
    SampleScanBudget left;
    SampleScanBudget room;
    EXPECT_EQ(scanWith(room, left), "a/\n  1\n  2\nb\nc\nd\n");
    EXPECT_FALSE(left.full);
    EXPECT_EQ(left.items, room.items - 6);
    EXPECT_EQ(left.entries, room.entries - 6) << "a, b, c, d; then 1 and 2";

    room.items = 4;  // the folder and its two files, and one more
    EXPECT_EQ(scanWith(room, left), "a/\n  1\n  2\nb\n");
    EXPECT_TRUE(left.full);
    EXPECT_EQ(left.items, 0u);

    // Room for the folder's record and one file's: the folder keeps what fitted.
    room = SampleScanBudget();
    room.cacheBytes = sampleCacheRecordSize("a", dir.file("a")) + sampleCacheRecordSize("1", dir.file("a/1.wav"));
    EXPECT_EQ(scanWith(room, left), "a/\n  1\n");
    EXPECT_TRUE(left.full);
    EXPECT_EQ(left.cacheBytes, 0);

    // Four entries to read: the top folder's only; "a" cannot be listed any more and stays out.
    room = SampleScanBudget();
    room.entries = 4;
    EXPECT_EQ(scanWith(room, left), "b\nc\nd\n");
    EXPECT_EQ(left.entries, 0u);
}

// Polls like the editor's timer until the scan has ended.
void finishScan(SampleBrowserModel& model) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (model.busy() && std::chrono::steady_clock::now() < deadline) {
        model.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(model.busy());
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> treeBytes(const TreeItem& root) {
    std::vector<std::uint8_t> bytes;
    serializeTreeItem(root, bytes);
    return bytes;
}

class SampleBrowserFixture : public SampleFolderFixture {
protected:
    std::string cacheFile() const { return dir.file("Caches/sample.cache"); }
    // Starts a model whose cache is sound: its tree joins without a scan.
    static void startFromCache(SampleBrowserModel& model) {
        ASSERT_TRUE(model.start({}));
        finishScan(model);
        EXPECT_FALSE(model.root().scanning);
        EXPECT_GT(model.root().childCount(), 0u);
    }
};

TEST_F(SampleBrowserFixture, FirstStartScansSamplesAndWritesTheCache) {
    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.start({}));  // no cache: the Samples folder is scanned
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.start({}));
    EXPECT_FALSE(model.rescanAll());  // one scan at a time
    EXPECT_FALSE(model.addFolder(dir.path()));
    finishScan(model);

    EXPECT_FALSE(model.root().scanning);
    EXPECT_EQ(dump(model.root()),
              "Kicks/\n  Deep/\n    k\n  kick1\n  kick2\nlinkfile\nSnares/\n  big\n  edge\n  small\ntop\n");
    EXPECT_EQ(model.root().children()[0]->depth, 0);
    // The rows: the root, then its children (all folders closed).
    ASSERT_EQ(model.rows().size(), 5u);
    EXPECT_EQ(model.rowItem(1)->name, "Kicks");
    EXPECT_EQ(model.rowItem(4)->name, "top");
    EXPECT_EQ(model.rowItem(5), nullptr);
    EXPECT_EQ(model.rowItem(-1), nullptr);
    // The scan text named a folder the scan added.
    EXPECT_TRUE(model.scanText() == "Deep" || model.scanText() == "Kicks" || model.scanText() == "Snares")
        << model.scanText();

    EXPECT_EQ(fileBytes(cacheFile()), treeBytes(model.root()));
    touch(samples + "/new.wav");  // only a scan would find it
    SampleBrowserModel reopened(samples, cacheFile());
    startFromCache(reopened);
    EXPECT_EQ(dump(reopened.root()), dump(model.root()));
    EXPECT_EQ(fileBytes(cacheFile()), treeBytes(model.root())) << "reading the cache does not write it";
}

TEST_F(SampleBrowserFixture, AddedFoldersAreSizeCheckedAndSurviveRescanAll) {
    const std::string extra = dir.file("Extra");
    folder(extra);
    touch(extra + "/huge.wav", 9000000);
    touch(extra + "/fine.wav");

    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.rescanAll());
    finishScan(model);
    ASSERT_TRUE(model.addFolder(extra + "/"));
    EXPECT_TRUE(model.root().children().back()->scanning);
    finishScan(model);
    EXPECT_FALSE(model.addFolder(extra));  // already a top-level folder
    const TreeItem& added = *model.root().children().back();
    EXPECT_EQ(added.name, "Extra");
    EXPECT_EQ(added.path, extra);
    EXPECT_EQ(dump(added), "fine\n");

    // Rescan All scans the Samples folder again and keeps the added folder after it.
    touch(samples + "/zzz.wav");
    touch(extra + "/more.wav");
    ASSERT_TRUE(model.rescanAll());
    EXPECT_FALSE(os::fileExists(cacheFile()));  // deleted at once
    finishScan(model);
    ASSERT_EQ(model.root().childCount(), 6u) << dump(model.root());
    EXPECT_EQ(model.root().children()[4]->name, "zzz");
    EXPECT_EQ(model.root().children()[5]->path, extra);
    EXPECT_EQ(dump(*model.root().children()[5]), "fine\nmore\n");
    EXPECT_EQ(fileBytes(cacheFile()), treeBytes(model.root()));
}

// The browser's tree never grows past its bounds: a scan gets the room the rest of the tree
// leaves, and a folder is not added when its own row has none.
TEST_F(SampleBrowserFixture, TheTreeStaysWithinItsBounds) {
    {
        // A cache of one folder holding all but two of the items the browser holds.
        TreeItem stored(kSampleBrowserRootName, true);
        auto big = std::make_unique<TreeItem>("Stored", true);
        big->path = "/stored";
        for (std::size_t i = 0; i + 3 < kMaxSampleBrowserItems; ++i) {
            auto file = std::make_unique<TreeItem>("s", false);
            file->path = "/stored/s.wav";
            big->addChild(std::move(file));
        }
        stored.addChild(std::move(big));
        ASSERT_EQ(measureSampleTree(stored).items, kMaxSampleBrowserItems - 2);
        ASSERT_GT(saveSampleCache(cacheFile(), stored), 0u);
    }
    const std::string extra = dir.file("Extra");
    folder(extra);
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        touch(extra + "/" + name);

    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.start({}));
    finishScan(model);
    ASSERT_TRUE(model.addFolder(extra));
    finishScan(model);
    EXPECT_EQ(dump(*model.root().children().back()), "a\n") << "room for the folder and one file";
    EXPECT_EQ(measureSampleTree(model.root()).items, kMaxSampleBrowserItems);
    EXPECT_FALSE(model.addFolder(dir.file("Caches"))) << "no room for another folder";
    EXPECT_EQ(fileBytes(cacheFile()), treeBytes(model.root())) << "the full tree's cache is written";
}

TEST_F(SampleBrowserFixture, RescanAndRemoveRespectARunningScan) {
    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.rescanAll());
    finishScan(model);
    touch(samples + "/Snares/snare4.wav");

    TreeItem* snares = findFolderByPath(model.root(), samples + "/Snares");
    ASSERT_NE(snares, nullptr);
    const auto before = model.generation();
    ASSERT_TRUE(model.rescanFolder(samples + "/Snares"));
    EXPECT_NE(model.generation(), before);  // the old children are gone
    EXPECT_EQ(snares->childCount(), 0u);
    EXPECT_TRUE(snares->scanning);
    EXPECT_FALSE(model.removeItem(snares));         // being filled
    EXPECT_FALSE(model.removeItem(&model.root()));  // never the root
    EXPECT_FALSE(model.rescanFolder(samples + "/Kicks"));
    TreeItem* kicks = findFolderByPath(model.root(), samples + "/Kicks");
    ASSERT_NE(kicks, nullptr);
    EXPECT_TRUE(model.removeItem(kicks));  // unrelated to the scan
    finishScan(model);
    // A folder rescan leaves out files of 8 MiB or more.
    EXPECT_EQ(dump(*snares), "edge\nsmall\nsnare4\n");
    EXPECT_FALSE(snares->scanning);
    EXPECT_EQ(snares->children()[0]->depth, 1);
    // The cache written at the scan's end holds both the rescan and the removal.
    SampleBrowserModel reopened(samples, cacheFile());
    startFromCache(reopened);
    EXPECT_EQ(dump(reopened.root()), "linkfile\nSnares/\n  edge\n  small\n  snare4\ntop\n");

    EXPECT_FALSE(model.rescanFolder(samples + "/Nothing"));
    EXPECT_FALSE(model.rescanFolder(""));
    TreeItem foreign(std::string("x"), true);
    EXPECT_FALSE(model.removeItem(&foreign));
    // A removal without a scan rewrites the cache at once.
    ASSERT_EQ(model.rowItem(1)->name, "linkfile");
    ASSERT_TRUE(model.removeItem(model.rowItem(1)));
    SampleBrowserModel again(samples, cacheFile());
    startFromCache(again);
    EXPECT_EQ(dump(again.root()), "Snares/\n  edge\n  small\n  snare4\ntop\n");
}

// A folder link that leads back up is skipped by the scan that started above it; a
// scan that starts inside the loop follows it once and stops at the folder it began in.
TEST_F(SampleFolderFixture, LinksBackUpEndAtTheScannedFolder) {
    TreeItem into(std::string(), true);
    ASSERT_TRUE(scanSampleFolder(samples + "/Kicks", into, {}));
    EXPECT_EQ(dump(into),
              "Deep/\n  k\nkick1\nkick2\n"
              "up/\n  linkfile\n  Snares/\n    big\n    edge\n    small\n  top\n");
}

TEST_F(SampleBrowserFixture, AStoppedScanWritesNoCache) {
    {
        SampleBrowserModel model(samples, cacheFile());
        ASSERT_TRUE(model.rescanAll());
        model.stopScan();
        EXPECT_FALSE(model.busy());
        EXPECT_FALSE(model.root().scanning);
    }
    EXPECT_FALSE(os::fileExists(cacheFile()));

    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.rescanAll());
    finishScan(model);
    const auto cached = fileBytes(cacheFile());
    {
        // Closing the editor during a scan: the destructor stops it.
        SampleBrowserModel closing(samples, cacheFile());
        startFromCache(closing);
        ASSERT_TRUE(closing.addFolder(dir.path()));
    }
    EXPECT_EQ(fileBytes(cacheFile()), cached);
}

// A damaged cache, one larger than any scan writes (a sparse file of 4 GiB, refused without
// a byte read) and a sound cache whose root has no children: each is replaced by a scan of
// the Samples folder and the cache it writes.
TEST_F(SampleBrowserFixture, AnUnusableCacheIsReplacedByAScan) {
    folder(dir.file("Caches"));
    const std::string expected =
        "Kicks/\n  Deep/\n    k\n  kick1\n  kick2\nlinkfile\nSnares/\n  big\n  edge\n  small\ntop\n";
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"damaged",
         [&] { std::ofstream(cacheFile(), std::ios::binary) << std::string("\0\0\0\0\xff\xff\xff\x7f", 8); }},
        {"4 GiB", [&] { touch(cacheFile(), off_t{4} << 30); }},
        {"no children",
         [&] {
             TreeItem empty(kSampleBrowserRootName, true);
             ASSERT_GT(saveSampleCache(cacheFile(), empty), 0u);
         }},
    };
    for (const auto& c : cases) {
        c.write();
        SampleBrowserModel model(samples, cacheFile());
        ASSERT_TRUE(model.start({})) << c.what;
        finishScan(model);
        EXPECT_EQ(dump(model.root()), expected) << c.what;
        EXPECT_EQ(fileBytes(cacheFile()), treeBytes(model.root())) << c.what;
    }
}

TEST_F(SampleBrowserFixture, OpenFolderNamesRoundTrip) {
    SampleBrowserModel model(samples, cacheFile());
    ASSERT_TRUE(model.rescanAll());
    finishScan(model);
    model.expand(*findFolderByName(model.root(), "Deep"));
    model.expand(*findFolderByName(model.root(), "Kicks"));
    EXPECT_EQ(model.expandedFolderNames(), (std::vector<std::string>{"Deep", "Kicks", "SAMPLE BROWSER"}));
    EXPECT_EQ(model.rows().size(), 9u);  // root, Kicks, Deep, k, kick1, kick2, linkfile, Snares, top

    SampleBrowserModel reopened(samples, cacheFile());
    ASSERT_TRUE(reopened.start({"Deep", "Kicks", "SAMPLE BROWSER", "Missing"}));
    finishScan(reopened);
    EXPECT_EQ(reopened.rows().size(), 9u);
    model.collapse(*findFolderByName(model.root(), "Kicks"));
    EXPECT_EQ(model.rows().size(), 5u);
}

}  // namespace
}  // namespace skinthunder
