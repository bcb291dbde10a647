// The sample cache: byte layout against hand-built bytes, round trips, refusal of
// damaged files with the tree unchanged, and a fuzz of truncations and flips.

#include "editor/SampleCache.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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

// The sv literals passed here keep their embedded zero bytes, which a plain char pointer would
// stop at; each char becomes one byte, unchanged.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Builds a detached item with no parent; it gets its place, depth and parent pointer only when
// handed to addChild.
std::unique_ptr<TreeItem> item(const std::string& name, const std::string& path, bool folder) {
    auto made = std::make_unique<TreeItem>(name, folder);
    made->path = path;
    return made;
}

// The browser's root as the model makes it: open, depth -1.
struct FreshRoot : TreeItem {
    FreshRoot() : TreeItem(kSampleBrowserRootName, true) {
        // With the root at -1, items read below it get depth 0, then 1, and so on, as the reading
        // test checks.
        depth = -1;
        expanded = true;
    }
};

// SAMPLE BROWSER { Kicks (/s/Kicks) { k1 (/s/Kicks/k1.wav) } }
const Bytes& smallTreeBytes() {
    // Each record is kind, name length, name, path length, path and child count, every integer
    // four bytes little-endian, followed by the children's records. The root takes 4+4+14+4+4 = 30
    // bytes, Kicks 29 and k1 33, 92 in all; a file still carries a zero child count.
    static const Bytes bytes = bytesOf(
        "\x00\x00\x00\x00"  // folder
        "\x0e\x00\x00\x00"
        "SAMPLE BROWSER"
        "\x00\x00\x00\x00"  // no path
        "\x01\x00\x00\x00"  // one child
        "\x00\x00\x00\x00"
        "\x05\x00\x00\x00"
        "Kicks"
        "\x08\x00\x00\x00"
        "/s/Kicks"
        "\x01\x00\x00\x00"
        "\x01\x00\x00\x00"  // file
        "\x02\x00\x00\x00"
        "k1"
        "\x0f\x00\x00\x00"
        "/s/Kicks/k1.wav"
        "\x00\x00\x00\x00"sv);
    return bytes;
}

TEST(SampleCache, LayoutMatchesHandBuiltBytes) {
    FreshRoot empty;
    Bytes bytes;
    serializeTreeItem(empty, bytes);
    // An empty root is its 30-byte record alone: kind 0, length 14, the name, an empty path and no
    // children.
    EXPECT_EQ(bytes, bytesOf("\x00\x00\x00\x00\x0e\x00\x00\x00SAMPLE BROWSER"
                             "\x00\x00\x00\x00\x00\x00\x00\x00"sv));

    FreshRoot root;
    auto kicks = item("Kicks", "/s/Kicks", true);
    kicks->addChild(item("k1", "/s/Kicks/k1.wav", false));
    root.addChild(std::move(kicks));
    bytes.clear();
    serializeTreeItem(root, bytes);
    EXPECT_EQ(bytes, smallTreeBytes());
}

TEST(SampleCache, ReadingGivesTheStoredTreeBelowTheRoot) {
    FreshRoot root;
    // The name is overwritten from the stored root record, while the depth stays -1 and the
    // children take their depths from it.
    root.name = "old";
    ASSERT_TRUE(deserializeSampleCache(smallTreeBytes().data(), smallTreeBytes().size(), root));
    EXPECT_EQ(root.name, "SAMPLE BROWSER");
    EXPECT_EQ(root.depth, -1);
    ASSERT_EQ(root.childCount(), 1u);
    const TreeItem& kicks = *root.children()[0];
    EXPECT_TRUE(kicks.folder);
    EXPECT_EQ(kicks.path, "/s/Kicks");
    EXPECT_EQ(kicks.depth, 0);
    // Visible because its parent, the root, is open; each folder that is read comes back closed.
    EXPECT_TRUE(kicks.visible);
    EXPECT_FALSE(kicks.expanded);
    ASSERT_EQ(kicks.childCount(), 1u);
    const TreeItem& k1 = *kicks.children()[0];
    EXPECT_FALSE(k1.folder);
    EXPECT_EQ(k1.name, "k1");
    EXPECT_EQ(k1.depth, 1);
    EXPECT_FALSE(k1.visible);  // its folder is closed
    EXPECT_EQ(k1.parent(), &kicks);
}

TEST(SampleCache, RoundTripOfADeepWideTree) {
    FreshRoot root;
    TreeItem* level = &root;
    // Each level holds five files, then one folder, and the next level goes into that folder. So
    // the last child is always the way down, and the twentieth folder has no children and sits at
    // depth 19.
    for (int depth = 0; depth < 20; ++depth) {
        for (int f = 0; f < 5; ++f)
            level->addChild(item("Kl\xC3\xA4ng " + std::to_string(f), "/x/" + std::to_string(depth), false));
        auto next = item("level" + std::to_string(depth), "/x/l" + std::to_string(depth), true);
        TreeItem* raw = next.get();
        level->addChild(std::move(next));
        level = raw;
    }
    Bytes bytes;
    serializeTreeItem(root, bytes);
    FreshRoot back;
    ASSERT_TRUE(deserializeSampleCache(bytes.data(), bytes.size(), back));
    Bytes again;
    serializeTreeItem(back, again);
    // Writing the read tree again must give the same bytes, so a read neither loses nor reorders
    // anything.
    EXPECT_EQ(again, bytes);
    const TreeItem* deepest = &back;
    while (deepest->childCount() > 0)
        deepest = deepest->children().back().get();
    EXPECT_EQ(deepest->depth, 19);
}

// Overwrites four bytes at `at`, low byte first, with no bounds check, so the caller keeps at + 4
// within b. Going through uint32_t writes a negative value in two's complement, so -1 becomes four
// 0xff bytes.
void putInt32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

Bytes nestedFolders(int levels) {
    Bytes bytes;
    for (int i = 0; i < levels; ++i) {
        // A folder named "d" with an empty path and one child, 4+4+1+4+4 = 17 bytes, whose child
        // is the next copy.
        const Bytes record = bytesOf("\0\0\0\0\x01\0\0\0d\0\0\0\0\x01\0\0\0"sv);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // The innermost folder's child count becomes 0, so the data ends exactly where its record does
    // and nothing is left unread.
    putInt32(bytes, bytes.size() - 4, 0);
    return bytes;
}

TEST(SampleCache, DamagedCachesAreRefusedWithTheTreeUnchanged) {
    // Offsets into the small tree: root kind 0, child count 26; Kicks at 30 (name
    // length 34, child count 55); k1 at 59 (path length 69, 19 bytes left after it).
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    };
    // Each case breaks one rule in an otherwise sound copy. These are a kind that is neither 0 nor
    // 1, a length or count beyond the bytes left (k1's path asks for 20 of 19), a file given a
    // child, a file as the root, a trailing byte, or no bytes at all.
    const Case cases[] = {
        {"unknown kind", [](Bytes& b) { putInt32(b, 30, 2); }},
        {"negative name length", [](Bytes& b) { putInt32(b, 34, -1); }},
        {"name past the end", [](Bytes& b) { putInt32(b, 34, 1000); }},
        {"path past the end", [](Bytes& b) { putInt32(b, 69, 20); }},
        {"negative child count", [](Bytes& b) { putInt32(b, 26, -1); }},
        {"more children than bytes", [](Bytes& b) { putInt32(b, 55, 3); }},
        {"huge child count", [](Bytes& b) { putInt32(b, 26, 0x7fffffff); }},
        {"children under a file",
         [](Bytes& b) {
             // k1's child count is the last four bytes; it becomes 1, and a 16-byte file record
             // with empty name and path is appended as that child.
             putInt32(b, b.size() - 4, 1);
             const Bytes child = bytesOf("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv);
             b.insert(b.end(), child.begin(), child.end());
         }},
        {"a file at the root", [](Bytes& b) { putInt32(b, 0, 1); }},
        {"bytes after the root", [](Bytes& b) { b.push_back(0); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = smallTreeBytes();
        c.damage(bytes);
        FreshRoot root;
        // The root starts with a child and its usual name, so a refused read can be seen to have
        // kept both.
        root.addChild(item("kept", "/kept", true));
        EXPECT_FALSE(deserializeSampleCache(bytes.data(), bytes.size(), root)) << c.what;
        ASSERT_EQ(root.childCount(), 1u) << c.what;
        EXPECT_EQ(root.children()[0]->name, "kept") << c.what;
        EXPECT_EQ(root.name, "SAMPLE BROWSER") << c.what;
    }
    // Nesting: 65 levels (root at level 0 and 64 below) are read, 66 are refused.
    FreshRoot root;
    const Bytes deepest = nestedFolders(65);
    EXPECT_TRUE(deserializeSampleCache(deepest.data(), deepest.size(), root));
    const Bytes tooDeep = nestedFolders(66);
    EXPECT_FALSE(deserializeSampleCache(tooDeep.data(), tooDeep.size(), root));
}

TEST(SampleCache, FuzzTruncationsAndFlips) {
    const Bytes& good = smallTreeBytes();
    // Every proper prefix, from no bytes up to 91 of the 92, must be refused, and the fresh root
    // must stay childless.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + length);
        FreshRoot root;
        EXPECT_FALSE(deserializeSampleCache(cut.data(), cut.size(), root)) << length;
        EXPECT_EQ(root.childCount(), 0u);
    }
    // A bigger tree with random damage: any outcome but a read past the end (the
    // sanitizer build watches the exactly sized buffers) or a crash.
    FreshRoot source;
    // Six folders of four files each, 30 items below the root, give the damage many counts and
    // lengths to hit.
    for (int f = 0; f < 6; ++f) {
        auto folder = item("f" + std::to_string(f), "/f" + std::to_string(f), true);
        for (int s = 0; s < 4; ++s)
            folder->addChild(item("s", "/f/s.wav", false));
        source.addChild(std::move(folder));
    }
    Bytes bytes;
    serializeTreeItem(source, bytes);
    // A fixed seed makes every run damage the same bytes, so a failure repeats.
    std::mt19937 random(77);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes damaged = bytes;
        // One to four flips, each of one random bit in a random byte; a third of the rounds also
        // cut the data to any length from 0 to its full size.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        if (random() % 3 == 0)
            damaged.resize(random() % (damaged.size() + 1));
        FreshRoot root;
        if (deserializeSampleCache(damaged.data(), damaged.size(), root)) {
            ++accepted;
            Bytes back;
            serializeTreeItem(root, back);
            // An accepted read must not give a tree whose own bytes outnumber those it came from.
            EXPECT_LE(back.size(), damaged.size());
        }
    }
    // At least one of the damaged copies has to be refused.
    EXPECT_LT(accepted, 20000);
}

TEST(SampleCache, FileSaveAndLoad) {
    test::TempDir dir;
    const std::string path = sampleCachePath(dir.file("Settings"));
    // The cache sits under the settings folder at Caches/sample.cache.
    EXPECT_EQ(path, dir.file("Settings") + "/Caches/sample.cache");

    FreshRoot root;
    root.addChild(item("Kicks", "/s/Kicks", true));
    // 59 bytes are the root's 30 and Kicks' 4+4+5+4+8+4 = 29; the return value is the count
    // written.
    EXPECT_EQ(saveSampleCache(path, root), 59u);  // creates Settings/Caches
    std::ifstream in(path, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), {});
    Bytes expected;
    serializeTreeItem(root, expected);
    EXPECT_EQ(written, expected);

    FreshRoot back;
    ASSERT_TRUE(loadSampleCache(path, back));
    ASSERT_EQ(back.childCount(), 1u);
    EXPECT_EQ(back.children()[0]->path, "/s/Kicks");

    EXPECT_FALSE(loadSampleCache(dir.file("absent"), back));
    EXPECT_FALSE(loadSampleCache("", back));
    // A FIFO stands in the cache's place, and loading must refuse it rather than wait for a
    // writer.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(loadSampleCache(dir.file("pipe"), back));  // returns at once
    std::ofstream(dir.file("plain")) << "x";
    // A regular file where the Caches folder would go makes the save fail, which it reports as 0.
    EXPECT_EQ(saveSampleCache(dir.file("plain") + "/Caches/sample.cache", root), 0u);
    EXPECT_EQ(saveSampleCache("", root), 0u);
    // None of the failed loads touched back, which keeps the child it read earlier.
    EXPECT_EQ(back.childCount(), 1u);
}

// The tree's bounds: a cache of more items than the browser holds is refused, one of exactly
// that many is taken; a tree beyond the bounds is not written.
TEST(SampleCacheBounds, AtMostTheBrowsersItems) {
    const auto rootWith = [](std::size_t files) {
        // A root record with empty name and path (kind, name length and path length all 0), then
        // its child count, low byte first. That many 16-byte file records with empty names and
        // paths follow.
        Bytes bytes = bytesOf("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"sv);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(files >> (8 * i)));
        for (std::size_t f = 0; f < files; ++f) {
            const Bytes file = bytesOf("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"sv);
            bytes.insert(bytes.end(), file.begin(), file.end());
        }
        return bytes;
    };
    FreshRoot root;
    const Bytes most = rootWith(kMaxSampleBrowserItems);
    ASSERT_TRUE(deserializeSampleCache(most.data(), most.size(), root));
    // The root record is not counted, so exactly kMaxSampleBrowserItems children fill the bound.
    EXPECT_EQ(root.childCount(), kMaxSampleBrowserItems);
    const Bytes tooMany = rootWith(kMaxSampleBrowserItems + 1);
    EXPECT_FALSE(deserializeSampleCache(tooMany.data(), tooMany.size(), root));
    EXPECT_EQ(root.childCount(), kMaxSampleBrowserItems) << "the tree is left as it was";

    test::TempDir dir;
    // A full tree may still be saved; one item more makes the save return 0.
    EXPECT_GT(saveSampleCache(dir.file("sample.cache"), root), 0u);
    root.addChild(item("one", "more", false));
    EXPECT_EQ(saveSampleCache(dir.file("sample.cache"), root), 0u) << "one item beyond the bound";
    FreshRoot longPath;
    longPath.addChild(item("x", std::string(static_cast<std::size_t>(kMaxSampleCacheBytes), 'p'), false));
    EXPECT_EQ(saveSampleCache(dir.file("sample.cache"), longPath), 0u) << "bytes beyond the bound";
    // The root's record is 30 bytes and the file's is 4+4+1+4+4 = 17 plus the path, so the path
    // alone pushes the tree past kMaxSampleCacheBytes.
    EXPECT_EQ(measureSampleTree(longPath).cacheBytes, 30 + 17 + kMaxSampleCacheBytes);
}

// A cache file larger than any the browser writes is refused, although it is sound
// otherwise; one of exactly the bound is read.
TEST(SampleCacheBounds, ALargerFileIsRefused) {
    test::TempDir dir;
    const std::string path = dir.file("sample.cache");
    // The path length is chosen so the whole file is exactly cacheBytes. The bytes go straight to
    // disk, since saving refuses a tree beyond the bound.
    const auto writeTreeWithPathOf = [&](std::int64_t cacheBytes) {
        FreshRoot tree;
        const std::int64_t pathBytes = cacheBytes - 30 - 17;  // the root's and the file's records
        tree.addChild(item("k", std::string(static_cast<std::size_t>(pathBytes), 'p'), false));
        Bytes bytes;
        serializeTreeItem(tree, bytes);
        ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), cacheBytes);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    writeTreeWithPathOf(kMaxSampleCacheBytes);
    FreshRoot root;
    EXPECT_TRUE(loadSampleCache(path, root));
    writeTreeWithPathOf(kMaxSampleCacheBytes + 1);
    FreshRoot other;
    EXPECT_FALSE(loadSampleCache(path, other));
    // The refused load leaves the fresh tree empty.
    EXPECT_EQ(other.childCount(), 0u);
}

}  // namespace
}  // namespace skinthunder
