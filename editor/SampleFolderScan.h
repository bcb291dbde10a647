#pragma once

#include "editor/SampleCache.h"
#include "editor/TreeItem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The sample browser's folder scan: a pure function of a folder's contents that builds
// a private tree, safe to run on any thread.
//
// Entries follow listFolderForWalk (hidden entries and "__MACOSX"/"__macosx" folders
// left out, by name). A sample file is a regular file whose name ends with ".wav",
// ".aif" or ".aiff" (case counts: "Kick.WAV" does not); it becomes a file item named by
// its stem. A folder becomes a folder item when it holds at least one sample file at
// some depth; empty folders are dropped. Folder links are followed, but a folder reached
// a second way (through another link, or back into a folder the scan is inside) is left
// out, and the scan goes at most kMaxFolderWalkDepth levels deep (FolderWalk). Only
// folders are opened, so a pipe or device never blocks the scan.
//
// Every scan is bounded by a budget (SampleScanBudget): it reads at most
// kMaxSampleScanEntries folder entries, and adds items only while the browser's tree stays
// within kMaxSampleBrowserItems items and kMaxSampleCacheBytes of cache (SampleCache.h).
// The first item that does not fit ends the scan; what it found before stays. So neither a
// huge tree nor links that fan out can make a scan's work, its memory or the cache it
// leaves grow past those bounds.
namespace skinthunder {

// Files of this size or larger are left out by scans with the size check.
inline constexpr std::int64_t kScanSizeCheckBytes = 8388608;
// Four folder entries looked at for every item the tree may hold.
inline constexpr std::size_t kMaxSampleScanEntries = 4 * kMaxSampleBrowserItems;

bool isSampleFileName(std::string_view name);

// What scans may still add to the browser's tree and read of the disk. Scans given the same
// budget share it.
struct SampleScanBudget {
    std::size_t items = kMaxSampleBrowserItems;
    std::int64_t cacheBytes = kMaxSampleCacheBytes - sampleCacheRecordSize(kSampleBrowserRootName, std::string());
    std::size_t entries = kMaxSampleScanEntries;
    // An item did not fit: the scan that found it ended there.
    bool full = false;

    // The room the tree has left besides what it holds.
    static SampleScanBudget leftBy(const SampleTreeSize& tree);
};

struct SampleScanOptions {
    bool sizeCheck = false;  // leave out files of kScanSizeCheckBytes or more
    // The budget the scan takes from and leaves what remains in; null: a budget of its own
    // for a tree that holds nothing else.
    SampleScanBudget* budget = nullptr;
    // Stops the scan when set: each folder tests it before it is listed and between
    // its entries. Null: never stopped.
    const std::atomic<bool>* stop = nullptr;
    // Called on the scanning thread with the name of each folder item that was added.
    std::function<void(const std::string& name)> folderAdded;
};

// Scans `folder` and appends what it holds to `into` (a folder item). False when the
// scan was stopped (then `into` holds what was found so far); true otherwise, also when
// the folder cannot be listed (then nothing is added).
bool scanSampleFolder(const std::string& folder, TreeItem& into, const SampleScanOptions& options);

}  // namespace skinthunder
