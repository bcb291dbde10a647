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
// The reader checks every length, count and depth against the bytes that remain and
// takes a file only when it is sound throughout: kinds 0 or 1, a folder at the root, no
// children under a file, at most kMaxSampleCacheDepth levels, and no bytes after the
// root's record. A damaged cache is refused whole (the browser then rescans); it is
// never read past its end.
namespace skinthunder {

inline constexpr const char* kSampleBrowserRootName = "SAMPLE BROWSER";
inline constexpr int kMaxSampleCacheDepth = 64;

// <settings folder>/Caches/sample.cache
std::string sampleCachePath(const std::string& settingsFolder);

// Appends the item's record and those of its subtree.
void serializeTreeItem(const TreeItem& item, std::vector<std::uint8_t>& bytes);

// Reads a whole cache. On success the root takes the stored name and path and the
// stored children replace its own (hidden unless the root is expanded); true. On
// damage the root is left as it was; false.
bool deserializeSampleCache(const std::uint8_t* data, std::size_t size, TreeItem& root);

// Writes the tree to the cache file in one piece (temporary file, then rename), creating
// the Caches folder when missing. The byte count written, or 0 on failure.
std::size_t saveSampleCache(const std::string& path, const TreeItem& root);

// Reads the cache file into the root (see deserializeSampleCache). False when the file
// is missing, is no regular file, cannot be read or is damaged.
bool loadSampleCache(const std::string& path, TreeItem& root);

}  // namespace skinthunder
