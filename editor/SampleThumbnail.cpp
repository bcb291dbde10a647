/*
 * Measures a sound file into the column overview of a drag thumbnail, and runs that measuring on a
 * lazily started worker thread. measureSampleThumbnail reads the file block by block through
 * libsndfile and feeds channel 0 of every fourth frame to a ColumnCutter, which closes columns as
 * frames pass. SampleThumbnailMaker keeps the latest requested path and the last finished result
 * under one mutex; request() wakes the worker, and result() hands out only a thumbnail whose path
 * matches both.
 */
#include "editor/SampleThumbnail.h"

#include <sndfile.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {

namespace {

// Frames read per call: small enough to stop quickly, large enough to read fast.
constexpr sf_count_t kBlockFrames = 4096;

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Walks the frames and closes the columns as they fill.
class ColumnCutter {
public:
    // Each column spans frames / 148 file frames, and sum counts file frames in steps of 4 because
    // only every fourth frame is taken.
    explicit ColumnCutter(sf_count_t frames) : width(static_cast<double>(frames) / kSampleThumbnailWidth) {}

    // Takes one frame (every fourth of the file); false once every column is closed.
    bool take(float value, std::vector<ThumbnailColumn>& columns) {
        // With 1480 frames the width is 10: takes 1 to 3 bring sum to 12, so take 4 closes a
        // three-value column and leaves 2; the next closes at take 7. A close due when 148 columns
        // are held returns false.
        if (sum > width) {
            if (static_cast<int>(columns.size()) >= kSampleThumbnailWidth)
                return false;
            sum -= width;
            columns.push_back(current);
            current = ThumbnailColumn{};
        }
        current.low = std::min(current.low, value);
        current.high = std::max(current.high, value);
        sum += 4;
        return true;
    }

private:
    double width;
    double sum = 0;
    ThumbnailColumn current;
};

}  // namespace

SampleThumbnail measureSampleThumbnail(const std::string& path, const std::atomic<bool>* stop) {
    SampleThumbnail result;
    // Opened without blocking, then checked on the open descriptor: a pipe or a device put
    // in a file's place is never read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size >= kMaxThumbnailFileBytes) {
        ::close(fd);
        return result;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file || sf_error(file) != SF_ERR_NO_ERROR || info.channels < 1 || info.frames <= 0) {
        if (file)
            sf_close(file);
        ::close(fd);
        return result;
    }

    const auto channels = static_cast<sf_count_t>(info.channels);
    std::vector<float> block(static_cast<size_t>(kBlockFrames * channels));
    ColumnCutter cutter(info.frames);
    std::vector<ThumbnailColumn> columns;
    columns.reserve(kSampleThumbnailWidth);
    sf_count_t frame = 0;
    bool more = true;
    while (more && !stopped(stop)) {
        const sf_count_t read = sf_readf_float(file, block.data(), kBlockFrames);
        if (read <= 0)
            break;
        // Every fourth frame of the file, counted from its first.
        for (sf_count_t i = (4 - frame % 4) % 4; i < read && more; i += 4)
            more = cutter.take(block[static_cast<size_t>(i * channels)], columns);
        // frame is the file index of the next block's first frame; 4096 being a multiple of 4, the
        // start offset shifts only after a short read, e.g. frame 4098 starts the next block at
        // index 2. Channel 0 of frame i sits at i * channels.
        frame += read;
    }
    sf_close(file);
    ::close(fd);
    // A stop, even after the last block, gives an unloaded result with no columns.
    if (stopped(stop))
        return result;
    result.loaded = true;
    result.columns = std::move(columns);
    return result;
}

SampleThumbnailMaker::~SampleThumbnailMaker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so the worker cannot check its wait predicate and then sleep past
        // this wake.
        stopping.store(true, std::memory_order_relaxed);
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void SampleThumbnailMaker::request(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A repeat of the latest path is dropped while it still waits or once its result is
        // stored.
        if (path == requested && (pending || donePath == path))
            return;
        requested = path;
        pending = true;
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }
    wake.notify_one();
}

std::shared_ptr<const SampleThumbnail> SampleThumbnailMaker::result(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Both must match, so after a newer request an older finished thumbnail is no longer handed
    // out.
    return donePath == path && requested == path ? done : nullptr;
}

void SampleThumbnailMaker::run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return pending || stopping.load(std::memory_order_relaxed); });
        if (stopping.load(std::memory_order_relaxed))
            return;
        const std::string path = requested;
        pending = false;
        // Unlocked while measuring so request() and result() never wait for a file read; a request
        // made meanwhile sets pending again and runs on the next pass.
        lock.unlock();
        auto thumbnail = std::make_shared<const SampleThumbnail>(measureSampleThumbnail(path, &stopping));
        lock.lock();
        donePath = path;
        done = std::move(thumbnail);
    }
}

}  // namespace skinthunder
