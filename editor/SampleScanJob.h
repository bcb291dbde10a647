#pragma once

#include "editor/SampleFolderScan.h"
#include "editor/TreeItem.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The sample browser's background work: one thread that reads the cache file or scans a
// list of folders, each into a private tree, and hands every finished tree to the UI thread
// through a small queue that the UI thread polls. The thread never touches the browser's
// tree; the UI thread attaches what it takes. So neither a file read, a cache parse nor a
// scan ever holds the UI thread.
namespace skinthunder {

struct SampleScanTarget {
    std::string folder;
    bool sizeCheck = false;  // see SampleScanOptions
};

// What one poll of the hand-off takes.
struct SampleScanDelivery {
    // The finished trees, each a folder item whose children are what the target folder
    // holds, with the index of its target; in target order.
    struct Result {
        std::size_t target;
        std::unique_ptr<TreeItem> tree;
    };
    std::vector<Result> results;
    // The tree read from the cache file (a root item with the stored name, path and
    // children), when the job read a sound one.
    std::unique_ptr<TreeItem> cache;
    // The job found no usable cache and scans its targets instead.
    bool scanStarted = false;
    // The name of the folder the scan added last, when it changed since the last poll.
    bool textChanged = false;
    std::string text;
    // The job has ended: nothing more will be delivered.
    bool finished = false;
    // It ended early (stopped, or it failed): the results are incomplete.
    bool incomplete = false;
};

// The queue between the scanning thread and the UI thread. Both sides hold its mutex
// only to move a few pointers and one short text.
class SampleScanHandOff {
public:
    void postResult(std::size_t target, std::unique_ptr<TreeItem> tree);
    void postCache(std::unique_ptr<TreeItem> tree);
    void postScanStarted();
    void postText(const std::string& text);
    void postFinished(bool incomplete);

    // UI thread: takes everything waiting.
    SampleScanDelivery take();

private:
    std::mutex mutex;
    std::vector<SampleScanDelivery::Result> results;
    std::unique_ptr<TreeItem> cache;
    bool scanStarted = false;
    std::string text;
    bool textChanged = false;
    bool finished = false;
    bool incomplete = false;
};

class SampleScanJob {
public:
    // Starts the thread at once. The targets are scanned in turn, all within the one budget:
    // what the browser's tree has room for besides what it holds. With a `cacheFile`, the
    // thread first reads that cache (loadSampleCache): a sound cache whose root has children
    // is delivered whole and the job ends there; otherwise the file is deleted and the
    // targets are scanned.
    SampleScanJob(std::vector<SampleScanTarget> targets, const SampleScanBudget& budget,
                  std::string cacheFile = std::string());
    // Stops the scan and waits for the thread.
    ~SampleScanJob();

    SampleScanJob(const SampleScanJob&) = delete;
    SampleScanJob& operator=(const SampleScanJob&) = delete;

    // Asks the scan to stop; it ends within one folder entry. The job then finishes
    // as incomplete and delivers no further results.
    void stop() { stopRequested.store(true, std::memory_order_relaxed); }
    // Waits until the thread has ended (after the finished mark was posted).
    void wait();

    SampleScanDelivery take() { return handOff.take(); }

    const std::vector<SampleScanTarget>& targets() const { return scanTargets; }

private:
    // True when the cache was read and delivered.
    bool readCache();
    void run();

    std::vector<SampleScanTarget> scanTargets;
    SampleScanBudget budget;  // the scanning thread's own
    std::string cache;
    std::atomic<bool> stopRequested{false};
    SampleScanHandOff handOff;
    std::thread thread;  // last: starts after everything it uses exists
};

}  // namespace skinthunder
