/*
 * Keeps the sample browser's tree in step with one background SampleScanJob. Each request (start,
 * rescanAll, addFolder, rescanFolder) prepares the items to fill, marks them scanning and calls
 * startScan. startScan records those items in scanItems, indexed like the job's targets. poll
 * moves each delivery into its item and, once the job finishes, clears the marks, may write the
 * cache and drops the job; stopScan ends the job without a write. Each removal of items increments
 * removals, and rows are rebuilt after each change of shape.
 */
#include "editor/SampleBrowserModel.h"

#include "editor/SampleCache.h"
#include "platform/os/FileStatus.h"

#include <unistd.h>

namespace skinthunder {

namespace {

std::string withoutTrailingSeparators(std::string path) {
    // A lone "/" is kept, so the file-system root is not trimmed to an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lastComponent(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

SampleBrowserModel::SampleBrowserModel(std::string samplesFolder, std::string cacheFile)
    : samples(withoutTrailingSeparators(std::move(samplesFolder))),
      cache(std::move(cacheFile)),
      rootItem(std::make_unique<TreeItem>(kSampleBrowserRootName, true)) {
    rootItem->depth = -1;
    rootItem->expanded = true;
}

SampleBrowserModel::~SampleBrowserModel() {
    stopScan();
}

bool SampleBrowserModel::start(std::vector<std::string> expandedFolders) {
    if (busy())
        return false;
    // Without a cache file the scan starts at once and says so; a cache file is read by the
    // job, and the root shows a scan only once the job has found the cache unusable.
    if (cache.empty() || os::fileStatus(cache).kind == os::FileKind::missing)
        return rescanAll();
    // The tree empties at once, so removals changes. The names wait in foldersToOpen until the
    // cache's tree joins in takeCachedTree.
    rootItem->clearChildren();
    ++removals;
    foldersToOpen = std::move(expandedFolders);
    // The Samples folder is the only target and fills the root; the job is also handed the cache
    // path to read.
    return startScan({{samples, false}}, {rootItem.get()}, cache);
}

void SampleBrowserModel::takeCachedTree(TreeItem& stored) {
    rootItem->name = std::move(stored.name);
    rootItem->path = std::move(stored.path);
    rootItem->clearChildren();
    // Children move onto the existing root, so the root object that scanItems points to stays the
    // same.
    for (auto& child : stored.takeChildren())
        rootItem->addChild(std::move(child));
    ++removals;
    readFromCache = true;
    // Each name opens only the first folder found with that name.
    for (const std::string& name : foldersToOpen)
        if (TreeItem* folder = findFolderByName(*rootItem, name))
            expandTreeItem(*folder);
}

bool SampleBrowserModel::isUserFolder(const TreeItem& item) const {
    // Exact string comparison: with samples "/S", an item "/S/a" is Samples content, and a folder
    // elsewhere counts as added.
    return item.folder && parentFolder(item.path) != samples;
}

bool SampleBrowserModel::rescanAll() {
    if (busy())
        return false;
    // With the cache deleted before the scan, a stopped scan leaves no cache, so the next start
    // scans again.
    if (!cache.empty())
        ::unlink(cache.c_str());
    // Added folders are kept as items but emptied below; everything else under the root is
    // dropped.
    std::vector<std::unique_ptr<TreeItem>> kept;
    for (auto& child : rootItem->takeChildren())
        if (isUserFolder(*child))
            kept.push_back(std::move(child));
    ++removals;

    std::vector<SampleScanTarget> targets{{samples, false}};
    std::vector<TreeItem*> items{rootItem.get()};
    rootItem->scanning = true;
    // Each kept folder becomes one more target, with its item at the same index, so result.target
    // in poll finds the right item.
    for (auto& folder : kept) {
        folder->clearChildren();
        folder->scanning = true;
        targets.push_back({folder->path, true});
        items.push_back(folder.get());
        rootItem->addChild(std::move(folder));
    }
    return startScan(std::move(targets), std::move(items));
}

bool SampleBrowserModel::addFolder(const std::string& path) {
    const std::string folder = withoutTrailingSeparators(path);
    if (busy() || folder.empty())
        return false;
    for (const auto& child : rootItem->children())
        if (child->folder && child->path == folder)
            return false;
    // The folder's own row must fit the tree's bounds (SampleCache.h).
    const SampleScanBudget room = SampleScanBudget::leftBy(measureSampleTree(*rootItem));
    // Refused when no item is left or the new row's own cache record would not fit the remaining
    // bytes.
    if (room.items == 0 || sampleCacheRecordSize(lastComponent(folder), folder) > room.cacheBytes)
        return false;
    auto item = std::make_unique<TreeItem>(lastComponent(folder), true);
    item->path = folder;
    item->scanning = true;
    TreeItem* target = item.get();
    rootItem->addChild(std::move(item));
    return startScan({{folder, true}}, {target});
}

bool SampleBrowserModel::rescanFolder(const std::string& path) {
    if (busy() || path.empty())
        return false;
    TreeItem* item = findFolderByPath(*rootItem, path);
    if (!item)
        return false;
    item->clearChildren();
    ++removals;
    item->scanning = true;
    return startScan({{item->path, true}}, {item});
}

bool SampleBrowserModel::removeItem(TreeItem* item) {
    if (!item || item == rootItem.get() || !item->isWithin(*rootItem))
        return false;
    // An item a running scan still fills, or an ancestor of one, must stay, because scanItems
    // points into it.
    for (const TreeItem* target : scanItems)
        if (target->isWithin(*item))
            return false;
    std::unique_ptr<TreeItem> removed = item->parent()->removeChild(item);
    if (!removed)
        return false;
    ++removals;
    removed.reset();
    rebuildRows();
    // While a scan runs, the write waits for the end of the scan in poll, even after a cache read.
    if (busy())
        cacheWritePending = true;
    else
        writeCache();
    return true;
}

bool SampleBrowserModel::startScan(std::vector<SampleScanTarget> targets, std::vector<TreeItem*> items,
                                   std::string cacheToRead) {
    scanItems = std::move(items);
    text.clear();
    rebuildRows();
    // The targets are empty now: the scan may fill what the rest of the tree leaves.
    job = std::make_unique<SampleScanJob>(std::move(targets), SampleScanBudget::leftBy(measureSampleTree(*rootItem)),
                                          std::move(cacheToRead));
    return true;
}

bool SampleBrowserModel::poll() {
    if (!job)
        return false;
    SampleScanDelivery delivery = job->take();
    bool changed = false;
    if (delivery.scanStarted) {
        rootItem->scanning = true;
        changed = true;
    }
    if (delivery.cache) {
        takeCachedTree(*delivery.cache);
        changed = true;
    }
    if (delivery.textChanged) {
        text = delivery.text;
        changed = true;
    }
    for (auto& result : delivery.results) {
        // A result whose target index has no item is ignored.
        if (result.target >= scanItems.size())
            continue;
        TreeItem& target = *scanItems[result.target];
        // The Samples folder's contents go before the folders the user added.
        std::size_t position = target.childCount();
        // Root results go after the leading Samples children, before the first added folder: with
        // children [a, b, Added], they are inserted from position 2.
        if (&target == rootItem.get()) {
            position = 0;
            while (position < target.childCount() && !isUserFolder(*target.children()[position]))
                ++position;
        }
        for (auto& child : result.tree->takeChildren())
            target.insertChild(position++, std::move(child));
        changed = true;
    }
    if (!delivery.finished) {
        if (changed)
            rebuildRows();
        return changed;
    }

    // Joins the job's thread before the scanning state is cleared.
    job->wait();
    for (TreeItem* target : scanItems) {
        target->scanning = false;
        // Attached subtrees get depths for where they now sit.
        target->renumberDepths();
    }
    rootItem->scanning = false;
    // A tree just read from the cache is what the cache holds already.
    if (!delivery.incomplete && (!readFromCache || cacheWritePending))
        writeCache();
    readFromCache = false;
    foldersToOpen.clear();
    expandTreeItem(*rootItem);
    rebuildRows();
    // Clearing scanItems and then the job ends the busy state, which lets new scans and removals
    // through again.
    scanItems.clear();
    job.reset();
    return true;
}

void SampleBrowserModel::stopScan() {
    if (!job)
        return;
    // The thread is joined before the marks it was filling are cleared and scanItems drops its
    // pointers.
    job->stop();
    job->wait();
    readFromCache = false;
    foldersToOpen.clear();
    for (TreeItem* target : scanItems)
        target->scanning = false;
    rootItem->scanning = false;
    scanItems.clear();
    job.reset();
    rebuildRows();
}

void SampleBrowserModel::writeCache() {
    // The pending flag clears whichever path asks for the write.
    cacheWritePending = false;
    saveSampleCache(cache, *rootItem);
}

TreeItem* SampleBrowserModel::rowItem(std::int64_t index) const {
    // A signed 64-bit index lets a view pass -1 or a far offset and get null instead of a wrapped
    // index.
    if (index < 0 || index >= static_cast<std::int64_t>(visibleRows.size()))
        return nullptr;
    return visibleRows[static_cast<std::size_t>(index)];
}

void SampleBrowserModel::rebuildRows() {
    visibleRows.clear();
    collectVisibleItems(*rootItem, visibleRows);
}

void SampleBrowserModel::expand(TreeItem& item) {
    expandTreeItem(item);
    rebuildRows();
}

void SampleBrowserModel::collapse(TreeItem& item) {
    collapseTreeItem(item);
    rebuildRows();
}

std::vector<std::string> SampleBrowserModel::expandedFolderNames() const {
    std::vector<std::string> names;
    collectExpandedFolderNames(*rootItem, names);
    return names;
}

}  // namespace skinthunder
