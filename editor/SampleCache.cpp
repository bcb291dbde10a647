/*
 * Writes and reads the sample browser's tree as the cache file. `serializeTreeItem` appends
 * records depth first as little-endian int32s and length-prefixed text. CacheReader reads the same
 * records back, checking each length and count against the bytes left, and counting items across
 * the whole read. `deserializeSampleCache` reads into a scratch root and moves name, path and
 * children into the caller's root only after the whole buffer proved sound, so a failed read
 * leaves the root untouched. `saveSampleCache` measures the tree first, so an oversized tree is
 * never serialized, and `loadSampleCache` caps its read at the same byte bound.
 */
#include "editor/SampleCache.h"

#include "platform/os/FileSystem.h"

#include <cstring>

namespace skinthunder {

namespace {

void appendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first: 14 goes out as 14, 0, 0, 0; a negative value goes out as its two's
    // complement bits.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void appendText(std::vector<std::uint8_t>& out, const std::string& text) {
    // The prefix counts bytes, not characters, so UTF-8 names round-trip unchanged.
    appendInt32(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads records from a byte range, never past its end.
class CacheReader {
public:
    CacheReader(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}

    bool atEnd() const { return at == end; }

    bool readRecord(TreeItem& item, int level) {
        std::int32_t kind = 0;
        std::int32_t count = 0;
        // Depth is checked before anything is read, so nesting cannot recurse past
        // kMaxSampleCacheDepth; the kind must be exactly 0 or 1 and the count not negative.
        if (level > kMaxSampleCacheDepth || !readInt32(kind) || (kind != 0 && kind != 1) || !readText(item.name) ||
            !readText(item.path) || !readInt32(count) || count < 0)
            return false;
        // The root is no item of the bound.
        if (level > 0 && ++items > kMaxSampleBrowserItems)
            return false;
        item.folder = kind == 0;
        if (count == 0)
            return true;
        // A file never has children, and each child takes at least 16 bytes.
        if (!item.folder || static_cast<std::size_t>(count) > remaining() / 16)
            return false;
        // The count was checked against the bytes left: with 100 bytes remaining at most 6
        // children can be claimed, so a large count cannot make this loop allocate far beyond the
        // file.
        for (std::int32_t i = 0; i < count; ++i) {
            // Each child starts as an unnamed file item; `readRecord` sets its kind, name and
            // path.
            auto child = std::make_unique<TreeItem>(std::string(), false);
            // A failure at any depth aborts the whole read; what was already added stays only in
            // the scratch tree, which the caller discards.
            if (!readRecord(*child, level + 1))
                return false;
            item.addChild(std::move(child));
        }
        return true;
    }

private:
    std::size_t remaining() const { return static_cast<std::size_t>(end - at); }

    bool readInt32(std::int32_t& value) {
        if (remaining() < 4)
            return false;
        std::uint32_t v = 0;
        // Bytes are combined from the highest address down, the inverse of `appendInt32`.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | at[i];
        value = static_cast<std::int32_t>(v);
        at += 4;
        return true;
    }

    bool readText(std::string& text) {
        std::int32_t length = 0;
        // A length larger than the bytes left is refused, so `assign` never reads past `end`.
        if (!readInt32(length) || length < 0 || static_cast<std::size_t>(length) > remaining())
            return false;
        text.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
        at += length;
        return true;
    }

    const std::uint8_t* at;
    const std::uint8_t* end;
    // Counted across the whole read, not per folder, so the item bound holds for the tree as a
    // whole.
    std::size_t items = 0;
};

void measure(const TreeItem& item, SampleTreeSize& size) {
    // Each item adds its own record's bytes; items are counted per child, so the root adds bytes
    // but no item.
    size.cacheBytes += sampleCacheRecordSize(item.name, item.path);
    for (const auto& child : item.children()) {
        ++size.items;
        measure(*child, size);
    }
}

}  // namespace

std::int64_t sampleCacheRecordSize(const std::string& name, const std::string& path) {
    // The 16 bytes are the four int32 fields: kind, name length, path length and child count. The
    // root "SAMPLE BROWSER" with an empty path takes 16 + 14 + 0 = 30 bytes.
    return 16 + static_cast<std::int64_t>(name.size()) + static_cast<std::int64_t>(path.size());
}

SampleTreeSize measureSampleTree(const TreeItem& root) {
    SampleTreeSize size;
    measure(root, size);
    return size;
}

std::string sampleCachePath(const std::string& settingsFolder) {
    return settingsFolder + "/Caches/sample.cache";
}

void serializeTreeItem(const TreeItem& item, std::vector<std::uint8_t>& bytes) {
    // Folders write 0 and files 1, matching the reader's `item.folder = kind == 0`.
    appendInt32(bytes, item.folder ? 0 : 1);
    appendText(bytes, item.name);
    appendText(bytes, item.path);
    appendInt32(bytes, static_cast<std::int32_t>(item.childCount()));
    for (const auto& child : item.children())
        serializeTreeItem(*child, bytes);
}

bool deserializeSampleCache(const std::uint8_t* data, std::size_t size, TreeItem& root) {
    if (!data || size == 0)
        return false;
    TreeItem stored(std::string(), true);
    stored.expanded = root.expanded;
    stored.depth = root.depth;
    CacheReader reader(data, size);
    // The buffer must hold exactly one folder record; trailing bytes count as damage.
    if (!reader.readRecord(stored, 0) || !stored.folder || !reader.atEnd())
        return false;
    root.name = std::move(stored.name);
    root.path = std::move(stored.path);
    // Only now, after a complete read, is the root changed: its old children are cleared and the
    // stored ones moved over.
    root.clearChildren();
    for (auto& child : stored.takeChildren())
        root.addChild(std::move(child));
    return true;
}

std::size_t saveSampleCache(const std::string& path, const TreeItem& root) {
    if (path.empty())
        return 0;
    const std::size_t slash = path.rfind('/');
    // The folder part of the path is created first; a path with no slash, or only a leading one,
    // needs no folder.
    if (slash != std::string::npos && slash > 0 && !os::makeDirectoryPath(path.substr(0, slash)))
        return 0;
    const SampleTreeSize size = measureSampleTree(root);
    // Measuring first also gives the exact size that `reserve` uses below.
    if (size.items > kMaxSampleBrowserItems || size.cacheBytes > kMaxSampleCacheBytes)
        return 0;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size.cacheBytes));
    serializeTreeItem(root, bytes);
    // The cache is rebuilt by a scan whenever it is missing or damaged, so it is not worth
    // holding the UI thread until the disk has it.
    return os::replaceFileContents(path, bytes.data(), bytes.size(), os::FlushToDisk::no) == 0 ? bytes.size() : 0;
}

bool loadSampleCache(const std::string& path, TreeItem& root) {
    std::string bytes;
    // The read limit equals kMaxSampleCacheBytes, so a larger file fails here and is never
    // deserialized.
    if (path.empty() || os::readFile(path, bytes, kMaxSampleCacheBytes) != 0)
        return false;
    return deserializeSampleCache(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), root);
}

}  // namespace skinthunder
