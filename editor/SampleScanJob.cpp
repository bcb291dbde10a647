/*
 * Runs the sample browser's cache read or folder scan on one thread of its own and passes the
 * outcome through a mutex-guarded hand-off that the UI thread drains with take(). run() first
 * tries the cache file; a root with children is posted whole and the job finishes. Otherwise the
 * targets are scanned in order, and each finished tree is posted with its index. Every path
 * through run() ends with postFinished.
 */
#include "editor/SampleScanJob.h"

#include "editor/SampleCache.h"

#include <exception>

#include <unistd.h>

namespace skinthunder {

void SampleScanHandOff::postResult(std::size_t target, std::unique_ptr<TreeItem> tree) {
    std::lock_guard<std::mutex> lock(mutex);
    results.push_back({target, std::move(tree)});
}

void SampleScanHandOff::postCache(std::unique_ptr<TreeItem> tree) {
    std::lock_guard<std::mutex> lock(mutex);
    cache = std::move(tree);
}

void SampleScanHandOff::postScanStarted() {
    std::lock_guard<std::mutex> lock(mutex);
    scanStarted = true;
}

void SampleScanHandOff::postText(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    text = name;
    textChanged = true;
}

void SampleScanHandOff::postFinished(bool endedEarly) {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    incomplete = endedEarly;
}

// Moves out everything waiting. The one-shot flags scanStarted and textChanged are reset so each
// is reported once, while finished and incomplete stay set and are reported again by every later
// take.
SampleScanDelivery SampleScanHandOff::take() {
    SampleScanDelivery delivery;
    std::lock_guard<std::mutex> lock(mutex);
    delivery.results = std::move(results);
    results.clear();
    delivery.cache = std::move(cache);
    delivery.scanStarted = scanStarted;
    scanStarted = false;
    delivery.textChanged = textChanged;
    if (textChanged)
        delivery.text = text;
    textChanged = false;
    delivery.finished = finished;
    delivery.incomplete = incomplete;
    return delivery;
}

SampleScanJob::SampleScanJob(std::vector<SampleScanTarget> targets, const SampleScanBudget& scanBudget,
                             std::string cacheFile)
    : scanTargets(std::move(targets)), budget(scanBudget), cache(std::move(cacheFile)), thread([this] { run(); }) {}

// stop() comes first so the join does not wait for the rest of a scan.
SampleScanJob::~SampleScanJob() {
    stop();
    wait();
}

void SampleScanJob::wait() {
    if (thread.joinable())
        thread.join();
}

bool SampleScanJob::readCache() {
    // Without a cache path nothing is read or deleted, and scanStarted is not posted.
    if (cache.empty())
        return false;
    auto stored = std::make_unique<TreeItem>(kSampleBrowserRootName, true);
    if (loadSampleCache(cache, *stored) && stored->childCount() > 0) {
        handOff.postCache(std::move(stored));
        return true;
    }
    ::unlink(cache.c_str());
    handOff.postScanStarted();
    return false;
}

void SampleScanJob::run() {
    bool complete = true;
    try {
        if (readCache()) {
            handOff.postFinished(false);
            return;
        }
        SampleScanOptions options;
        options.stop = &stopRequested;
        options.budget = &budget;
        options.folderAdded = [this](const std::string& name) { handOff.postText(name); };
        // The loop ends at the first target that does not complete; that target's partial tree is
        // dropped, while results already posted stay.
        for (std::size_t i = 0; i < scanTargets.size() && complete; ++i) {
            options.sizeCheck = scanTargets[i].sizeCheck;
            auto tree = std::make_unique<TreeItem>(std::string(), true);
            complete = scanSampleFolder(scanTargets[i].folder, *tree, options);
            if (complete)
                handOff.postResult(i, std::move(tree));
        }
    } catch (const std::exception&) {
        // Out of memory on a huge tree: the scan ends incomplete, the browser keeps
        // what it had.
        complete = false;
    }
    handOff.postFinished(!complete);
}

}  // namespace skinthunder
