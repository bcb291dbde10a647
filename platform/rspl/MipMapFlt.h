#pragma once

#include <vector>

#include "platform/rspl/Downsampler2Flt.h"

namespace rspl {

// Half-band down-sampled copies ("levels") of one channel of a sample.
//
// Level 0 is the sample itself; level k holds ceil(len / 2^k) frames, low-passed and
// decimated k times, and its frame i lies at frame i * 2^k of level 0 (the filter delay
// is compensated). Every level has addLenPre zero frames before frame 0 and addLenPost
// zero frames after its last frame, so readers may go that far outside without checks.
//
// Storage is allocated by initSample; the levels are built when fillSample delivers the
// last frame. Both run on a non-real-time thread; afterwards the object is read-only.
class MipMapFlt {
public:
    // Prepares storage for a sample of len frames (len >= 1), nbrTables levels
    // (1 .. kMaxNbrTables) and an odd-length low-pass (coefs, nbrCoefs) to build them.
    // Returns false, leaving the object empty, for invalid arguments or when the memory
    // cannot be allocated.
    bool initSample(long len, long addLenPre, long addLenPost, int nbrTables,
                    const double* coefs, int nbrCoefs);
    // Appends the next frames (at most the number still missing are taken). Returns the
    // number of frames still missing; when it reaches 0 the levels are built and the
    // mip-map is ready. Returns 0 when the object was not initialised.
    long fillSample(const float* data, long nbrSpl);
    bool isReady() const { return ready; }
    long getSampleLen() const { return sampleLen; }
    int getNbrTables() const { return static_cast<int>(levels.size()); }
    // 0 for a level that does not exist.
    long getLevelLen(int level) const;
    long getPaddingPre() const { return padPre; }
    long getPaddingPost() const { return padPost; }
    // Frame 0 of a level (its padding is readable around it); nullptr when the level
    // does not exist.
    const float* useTable(int level) const;
    // Releases the storage and returns to the empty state.
    void clearSample();

    static constexpr int kMaxNbrTables = 30;

private:
    struct Level {
        long offset;  // index of frame 0 in storage
        long len;
    };

    void buildLevels();
    void buildLevel(int level);

    std::vector<float> storage;
    std::vector<Level> levels;
    Downsampler2Flt downsampler;
    long sampleLen = 0;
    long padPre = 0;
    long padPost = 0;
    long filled = 0;
    bool ready = false;
};

}  // namespace rspl
