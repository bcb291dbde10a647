#pragma once

#include <vector>

#include "platform/rspl/Downsampler2Flt.h"

namespace rspl {

// Half-band down-sampled copies ("levels") of one channel of a sample.
//
// Level 0 is the sample itself; level k holds the sample low-passed and decimated k
// times, and its frame i lies at frame i * 2^k of level 0 (the filter delay is
// compensated). Every level can be read addLenPre frames before its frame 0 and
// addLenPost frames after its last stored frame, where it is zero, so readers may go
// that far outside without checks; beyond that a level is zero as well.
//
// Two ways to fill one:
//  * initSample + fillSample: the mip-map keeps its own copy of level 0, built up in
//    pieces; the levels are built when the last frame arrives. A level k then stores
//    ceil(len / 2^k) frames.
//  * initLevels: level 0 stays in the caller's memory (with its zero frames around it)
//    and only the levels above it are stored, built at once. A sample whose frames from
//    contentLen on are zero (the engine's buffers end in a zero tail) stores each level
//    only as far as it can differ from zero: the same values, in about half the time
//    and memory.
// Both run on a non-real-time thread; afterwards the object is read-only.
class MipMapFlt {
public:
    // Prepares storage for a sample of len frames (len >= 1), nbrTables levels
    // (1 .. kMaxNbrTables) and an odd-length low-pass (coefs, nbrCoefs) to build them.
    // Returns false, leaving the object empty, for invalid arguments or when the memory
    // cannot be allocated.
    bool initSample(long len, long addLenPre, long addLenPost, int nbrTables, const double* coefs, int nbrCoefs);
    // Appends the next frames (at most the number still missing are taken). Returns the
    // number of frames still missing; when it reaches 0 the levels are built and the
    // mip-map is ready. Returns 0 when the object was not initialised.
    long fillSample(const float* data, long nbrSpl);
    // Builds the levels above a level 0 the caller keeps: level0[-addLenPre] ..
    // level0[len + addLenPost - 1] must stay readable and unchanged while the mip-map is
    // used, and every frame outside 0 .. contentLen - 1 of it must be zero. The mip-map
    // is ready on success; on failure (invalid arguments, no memory) it is empty.
    bool initLevels(const float* level0, long len, long contentLen, long addLenPre, long addLenPost, int nbrTables,
                    const double* coefs, int nbrCoefs);
    bool isReady() const { return ready; }
    long getSampleLen() const { return sampleLen; }
    int getNbrTables() const { return static_cast<int>(levels.size()); }
    // Frames stored for a level (beyond them it reads zero); 0 for a level that does
    // not exist.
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
        const float* frames;  // frame 0, in storage or (level 0 of initLevels) the caller's memory
        long len;
    };

    bool allocate(long len, long addLenPre, long addLenPost, int nbrTables, const double* coefs, int nbrCoefs,
                  long contentLen, bool ownLevel0);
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
