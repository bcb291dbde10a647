#pragma once

#include "editor/TreeItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The sample browser's cache file, <settings folder>/Caches/sample.cache: the whole
// tree, so the browser appears at once without touching the sample folders.
//
// Little-endian, no header. The file is the root's record; a record is
//   int32 kind (0 folder, 1 file), int32 n, n bytes of name (UTF-8, no terminator),
//   int32 p, p bytes of path, int32 child count c, then c child records (depth first).
// A new root's record starts 0, 14, "SAMPLE BROWSER", 0.
//
// The browser's tree is bounded, and so is every cache written from it: at most
// kMaxSampleBrowserItems items (folders and files, the root not counted) whose records
// (the root's included) take at most kMaxSampleCacheBytes. Scans stop adding items at
// that bound (SampleScanBudget), and a folder is added only when its record fits.
//
// The reader checks every length, count and depth against the bytes that remain and
// takes a file only when it is sound throughout: kinds 0 or 1, a folder at the root, no
// children under a file, at most kMaxSampleCacheDepth levels, at most
// kMaxSampleBrowserItems items, and no bytes after the root's record. A file larger than
// kMaxSampleCacheBytes, which no scan can have written, is refused before a byte is read;
// a damaged cache is refused whole (the browser then rescans); it is never read past its
// end.
namespace skinthunder {

inline constexpr const char* kSampleBrowserRootName = "SAMPLE BROWSER";
inline constexpr int kMaxSampleCacheDepth = 64;
// Six times a library of 10,000 sample files in 110 folders, whose cache takes 826 KB, and
// room for paths of 100 bytes on average at that count.
inline constexpr std::size_t kMaxSampleBrowserItems = 65536;
inline constexpr std::int64_t kMaxSampleCacheBytes = std::int64_t{8} << 20;

// The bytes an item's record takes in the cache, its children's records not counted.
std::int64_t sampleCacheRecordSize(const std::string& name, const std::string& path);

// The items below the root (the root not counted) and the bytes of the whole tree's cache.
struct SampleTreeSize {
    std::size_t items = 0;
    std::int64_t cacheBytes = 0;
};
SampleTreeSize measureSampleTree(const TreeItem& root);

// <settings folder>/Caches/sample.cache
std::string sampleCachePath(const std::string& settingsFolder);

// Appends the item's record and those of its subtree.
void serializeTreeItem(const TreeItem& item, std::vector<std::uint8_t>& bytes);

// Reads a whole cache. On success the root takes the stored name and path and the
// stored children replace its own (hidden unless the root is expanded); true. On
// damage the root is left as it was; false.
bool deserializeSampleCache(const std::uint8_t* data, std::size_t size, TreeItem& root);

// Writes the tree to the cache file in one piece (temporary file, then rename), creating
// the Caches folder when missing. The byte count written, or 0 on failure (also for a tree
// beyond the bounds, which is not written).
std::size_t saveSampleCache(const std::string& path, const TreeItem& root);

// Reads the cache file into the root (see deserializeSampleCache). False when the file
// is missing, is no regular file, is larger than kMaxSampleCacheBytes (not read at all),
// cannot be read or is damaged.
bool loadSampleCache(const std::string& path, TreeItem& root);

}  // namespace skinthunder
