#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The picture a drag of a sample file out of the browser carries: an overview of the file's
// first channel in 148 x 64 pixels. Measuring it reads the whole file, so it is done on a
// thread of its own (SampleThumbnailMaker); the UI thread only draws the measured columns.
namespace skinthunder {

inline constexpr int kSampleThumbnailWidth = 148;
inline constexpr int kSampleThumbnailHeight = 64;
// Files of this size or larger get no thumbnail (the same limit as loads and previews).
inline constexpr std::int64_t kMaxThumbnailFileBytes = 8388608;

// One column of the overview: the lowest and highest value of the frames it covers.
struct ThumbnailColumn {
    float low = -0.f;
    float high = 0.f;
};

struct SampleThumbnail {
    bool loaded = false;                   // false: the file could not be measured; the picture stays empty
    std::vector<ThumbnailColumn> columns;  // at most kSampleThumbnailWidth, left to right
};

// Measures a sound file: every fourth frame of channel 0 is taken; a column closes once the
// frames taken since the last one exceed frames / 148, so the last, partial column is left
// out. Not loaded (no columns) for a path that is no regular file (a pipe or device is never
// opened for reading), a file of kMaxThumbnailFileBytes or more, or one libsndfile cannot
// read. `stop`, when given and set, ends the measuring early with nothing loaded.
SampleThumbnail measureSampleThumbnail(const std::string& path, const std::atomic<bool>* stop = nullptr);

// Measures thumbnails on a thread of its own, one file at a time: the latest request wins
// and the last result is kept. The thread starts with the first request and is stopped and
// joined by the destructor (a measuring under way ends within one block of frames).
class SampleThumbnailMaker {
public:
    SampleThumbnailMaker() = default;
    ~SampleThumbnailMaker();

    SampleThumbnailMaker(const SampleThumbnailMaker&) = delete;
    SampleThumbnailMaker& operator=(const SampleThumbnailMaker&) = delete;

    // Asks for the thumbnail of `path` unless it is the latest request already. Never waits
    // for a measuring.
    void request(const std::string& path);
    // The thumbnail of `path` when it has been measured; null while it is pending or when
    // another file was asked for since.
    std::shared_ptr<const SampleThumbnail> result(const std::string& path) const;

private:
    void run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::string requested;  // latest request
    bool pending = false;
    std::string donePath;
    std::shared_ptr<const SampleThumbnail> done;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace skinthunder
