#pragma once

#include "editor/TreeItem.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The sample browser's background scan: one thread that scans a list of folders, each
// into a private tree, and hands every finished tree to the UI thread through a small
// queue that the UI thread polls. The scanning thread never touches the browser's
// tree; the UI thread attaches what it takes.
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
    void postText(const std::string& text);
    void postFinished(bool incomplete);

    // UI thread: takes everything waiting.
    SampleScanDelivery take();

private:
    std::mutex mutex;
    std::vector<SampleScanDelivery::Result> results;
    std::string text;
    bool textChanged = false;
    bool finished = false;
    bool incomplete = false;
};

class SampleScanJob {
public:
    // Starts the scanning thread at once.
    explicit SampleScanJob(std::vector<SampleScanTarget> targets);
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
    void run();

    std::vector<SampleScanTarget> scanTargets;
    std::atomic<bool> stopRequested{false};
    SampleScanHandOff handOff;
    std::thread thread;  // last: starts after everything it uses exists
};

}  // namespace skinthunder
