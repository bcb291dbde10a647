#pragma once

#include "editor/SampleScanJob.h"
#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder {

// The sample browser's data, everything but drawing and input: the tree with its root
// "SAMPLE BROWSER", the visible rows, the cache file, and the scans that fill the tree
// in the background. Used on the UI thread only; the cache read and the scan run on a
// thread of their own (SampleScanJob) and reach the tree only through poll(), which the
// editor calls from its timer, so the UI thread never waits for a file read, a cache parse
// or a folder listing.
//
// The tree never grows past the bounds of SampleCache.h: every scan gets the room the rest
// of the tree leaves (SampleScanBudget).
//
// The root's children are the contents of the Samples folder followed by the folders
// the user added (any folder child of the root whose parent folder is not the Samples
// folder counts as added). One scan runs at a time; while it runs, further scan
// requests are refused, and items that a running scan will fill (or that contain them)
// cannot be removed.
//
// Pointers to items stay valid until an item is removed: by removeItem, by a rescan
// (which empties its folder at once), or by rescanAll. generation() changes whenever
// that happens, so a view can drop the selection and cursor it holds.
class SampleBrowserModel {
public:
    SampleBrowserModel(std::string samplesFolder, std::string cacheFile);
    // Stops a running scan and waits for it; it writes no cache.
    ~SampleBrowserModel();

    SampleBrowserModel(const SampleBrowserModel&) = delete;
    SampleBrowserModel& operator=(const SampleBrowserModel&) = delete;

    TreeItem& root() { return *rootItem; }
    const std::string& samplesFolder() const { return samples; }
    const std::string& cacheFile() const { return cache; }

    // Starts the browser: the cache file is read off the UI thread and its tree joins at the
    // next poll, the folders named in `expandedFolders` then open (the first of each name)
    // with the root. A cache that is missing, damaged, larger than any scan writes or without
    // children is deleted and the Samples folder scanned instead, as rescanAll does. False
    // while a scan runs.
    bool start(std::vector<std::string> expandedFolders);

    // Deletes the cache, empties the tree except for the folders the user added, and
    // scans the Samples folder and each added folder again. False while a scan runs.
    bool rescanAll();
    // Adds a folder as a child of the root and scans it (leaving out files of 8 MiB or
    // more). False while a scan runs, for an empty path, when a folder child of the
    // root already has exactly this path, or when the tree is at its bounds.
    bool addFolder(const std::string& path);
    // Empties the folder item with this path and scans it again (leaving out files of
    // 8 MiB or more). False while a scan runs or when no folder has the path.
    bool rescanFolder(const std::string& path);
    // Removes an item (never the root) and rewrites the cache (at the end of a running
    // scan, together with what it found). False for the root, an item of another tree, or an item that a running
    // scan will fill or that contains one.
    bool removeItem(TreeItem* item);

    // UI thread, from a timer: attaches what the scan has finished (or the tree the cache
    // held). When the scan has ended: clears the scanning marks, renumbers, writes the cache
    // (not when the scan was stopped, nor after reading it), opens the root and clears the
    // busy state, in that order. True when the tree or the scan text changed.
    bool poll();
    // Asks a running scan to stop and waits for its thread; what it found is dropped and
    // no cache is written.
    void stopScan();

    bool busy() const { return job != nullptr; }
    // The name of the folder the running scan added last.
    const std::string& scanText() const { return text; }
    std::uint64_t generation() const { return removals; }

    // The visible rows, top to bottom, rebuilt from the root after every change of the
    // tree's shape.
    const std::vector<TreeItem*>& rows() const { return visibleRows; }
    // The row's item, or null for an index outside the live rows.
    TreeItem* rowItem(std::int64_t index) const;
    void rebuildRows();

    // Opens or closes a folder and rebuilds the rows.
    void expand(TreeItem& item);
    void collapse(TreeItem& item);
    std::vector<std::string> expandedFolderNames() const;

private:
    bool startScan(std::vector<SampleScanTarget> targets, std::vector<TreeItem*> items,
                   std::string cacheToRead = std::string());
    // Takes the tree read from the cache in place of the root's.
    void takeCachedTree(TreeItem& stored);
    // For a child of the root: whether the user added it.
    bool isUserFolder(const TreeItem& item) const;
    void writeCache();

    std::string samples;
    std::string cache;
    std::unique_ptr<TreeItem> rootItem;
    std::vector<TreeItem*> visibleRows;

    std::unique_ptr<SampleScanJob> job;
    std::vector<TreeItem*> scanItems;  // the item each target of the running job fills
    std::string text;
    std::vector<std::string> foldersToOpen;  // once the cache's tree has joined
    bool readFromCache = false;              // the running job delivered the cache's tree
    bool cacheWritePending = false;
    std::uint64_t removals = 0;
};

}  // namespace skinthunder
