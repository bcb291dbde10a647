/*
 * Walks a folder tree into TreeItems under a shared budget. `scanSampleFolder` sets up a
 * FolderWalk with the budget's entry allowance and a Scan that recurses through `into`. The Scan
 * takes room from the budget for each item before creating it, and gives a folder's room back when
 * the folder held nothing. The walk's remaining entries are written back to the budget afterwards,
 * so scans sharing one budget draw on the same allowance in turn.
 */
#include "editor/SampleFolderScan.h"

#include "editor/FolderListing.h"
#include "platform/os/StringFunctions.h"

#include <algorithm>
#include <vector>

namespace skinthunder {

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    // The match is case-sensitive: "kick.wav" ends with ".wav", "Kick.WAV" does not.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// One scan: its options, its walk and the budget it takes items from.
struct Scan {
    const SampleScanOptions& options;
    FolderWalk& walk;
    SampleScanBudget& budget;

    bool stopped() const { return options.stop && options.stop->load(std::memory_order_relaxed); }

    // Takes an item's room from the budget; false, and the budget full, when it has none.
    bool take(const std::string& name, const std::string& path) {
        const std::int64_t bytes = sampleCacheRecordSize(name, path);
        // Example: a name of 4 bytes and a path of 20 need 40 bytes; with 39 left the item is
        // refused and `full` is set, which ends each level above too.
        if (budget.items == 0 || bytes > budget.cacheBytes) {
            budget.full = true;
            return false;
        }
        --budget.items;
        budget.cacheBytes -= bytes;
        return true;
    }
    void giveBack(const std::string& name, const std::string& path) {
        ++budget.items;
        budget.cacheBytes += sampleCacheRecordSize(name, path);
    }

    bool into(const std::string& folder, TreeItem& item) {
        // A stop before listing returns false, which callers treat as incomplete.
        if (stopped())
            return false;
        std::vector<FolderEntry> entries;
        if (!walk.enter(folder, entries))
            return true;
        bool complete = true;
        for (FolderEntry& entry : entries) {
            if (stopped()) {
                complete = false;
                break;
            }
            if (entry.status.kind == os::FileKind::directory) {
                // A folder the walk has already entered is skipped before any room is taken for
                // it.
                if (walk.entered(entry.status))
                    continue;
                // The folder's own record is held while it is scanned, so its contents
                // can never take the room it needs.
                if (!take(entry.name, entry.path))
                    break;
                auto sub = std::make_unique<TreeItem>(std::string(), true);
                complete = into(entry.path, *sub);
                // Only a folder that gained children keeps its record, and its name and path are
                // set only then.
                if (sub->childCount() > 0) {
                    sub->name = entry.name;
                    sub->path = std::move(entry.path);
                    item.addChild(std::move(sub));
                    if (options.folderAdded)
                        options.folderAdded(entry.name);
                } else {
                    // An empty folder hands back its reserved room, though the entries read inside
                    // it stay spent.
                    giveBack(entry.name, entry.path);
                }
                // A stop or a full budget below ends this level too, so the first item that does
                // not fit ends the whole scan.
                if (!complete || budget.full)
                    break;
            } else if (entry.status.kind == os::FileKind::regular && isSampleFileName(entry.name)) {
                // With the size check on, a file of exactly kScanSizeCheckBytes is already left
                // out.
                if (options.sizeCheck && entry.status.size >= kScanSizeCheckBytes)
                    continue;
                std::string stem = os::fileStem(entry.path);
                if (!take(stem, entry.path))
                    break;
                auto file = std::make_unique<TreeItem>(std::move(stem), false);
                file->path = std::move(entry.path);
                item.addChild(std::move(file));
            }
        }
        // Each successful `enter` is paired with this `leave`, also after a `break`.
        walk.leave();
        return complete;
    }
};

}  // namespace

SampleScanBudget SampleScanBudget::leftBy(const SampleTreeSize& tree) {
    SampleScanBudget budget;
    // The `min` keeps the subtraction from wrapping when the tree already holds the bound or more;
    // 0 items then remain.
    budget.items = kMaxSampleBrowserItems - std::min(tree.items, kMaxSampleBrowserItems);
    // Bytes are clamped at 0 in the same way.
    budget.cacheBytes = std::max<std::int64_t>(0, kMaxSampleCacheBytes - tree.cacheBytes);
    return budget;
}

bool isSampleFileName(std::string_view name) {
    return endsWith(name, ".wav") || endsWith(name, ".aif") || endsWith(name, ".aiff");
}

bool scanSampleFolder(const std::string& folder, TreeItem& into, const SampleScanOptions& options) {
    if (!into.folder)
        return true;
    SampleScanBudget own;
    // Without a shared budget, `own` starts at the defaults, whose byte room already leaves out
    // the root's record.
    SampleScanBudget& budget = options.budget ? *options.budget : own;
    FolderWalk walk(budget.entries);
    Scan scan{options, walk, budget};
    const bool complete = scan.into(folder, into);
    // The entries left are stored back, so the next scan on the same budget goes on from this
    // count.
    budget.entries = walk.entriesLeft();
    return complete;
}

}  // namespace skinthunder
