#include "platform/rspl/MipMapFlt.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rspl {

namespace {

bool validArguments(long len, long addLenPre, long addLenPost, int nbrTables, const double* coefs, int nbrCoefs) {
    return len >= 1 && addLenPre >= 0 && addLenPost >= 0 && nbrTables >= 1 && nbrTables <= MipMapFlt::kMaxNbrTables &&
           coefs != nullptr && nbrCoefs >= 1 && (nbrCoefs & 1) != 0;
}

}  // namespace

bool MipMapFlt::allocate(long len, long addLenPre, long addLenPost, int nbrTables, const double* coefs, int nbrCoefs,
                         long contentLen, bool ownLevel0) {
    try {
        // Level k frame i reads level k - 1 frames 2i + D - j for the filter taps j, with
        // D = (nbrCoefs - 1) / 2: it can differ from zero only while 2i - D is below the
        // previous level's non-zero length.
        const long delay = (nbrCoefs - 1) / 2;
        std::vector<long> lens(static_cast<size_t>(nbrTables));
        long full = len;
        long content = std::clamp(contentLen, 0L, len);
        lens[0] = ownLevel0 ? len : content;
        for (int k = 1; k < nbrTables; ++k) {
            full = (full + 1) / 2;
            content = std::min(full, content > 0 ? (content - 1 + delay) / 2 + 1 : 0L);
            lens[static_cast<size_t>(k)] = ownLevel0 ? full : content;
        }
        long total = 0;
        for (int k = ownLevel0 ? 0 : 1; k < nbrTables; ++k)
            total += addLenPre + lens[static_cast<size_t>(k)] + addLenPost;
        storage.assign(static_cast<size_t>(total), 0.0f);
        levels.reserve(static_cast<size_t>(nbrTables));
        long offset = 0;
        for (int k = 0; k < nbrTables; ++k) {
            if (k == 0 && !ownLevel0) {
                levels.push_back(Level{nullptr, lens[0]});
                continue;
            }
            levels.push_back(Level{storage.data() + offset + addLenPre, lens[static_cast<size_t>(k)]});
            offset += addLenPre + lens[static_cast<size_t>(k)] + addLenPost;
        }
        downsampler.setCoefs(coefs, nbrCoefs);
    } catch (const std::bad_alloc&) {
        clearSample();
        return false;
    }
    sampleLen = len;
    padPre = addLenPre;
    padPost = addLenPost;
    filled = 0;
    ready = false;
    return true;
}

bool MipMapFlt::initSample(long len, long addLenPre, long addLenPost, int nbrTables, const double* coefs,
                           int nbrCoefs) {
    clearSample();
    if (!validArguments(len, addLenPre, addLenPost, nbrTables, coefs, nbrCoefs))
        return false;
    return allocate(len, addLenPre, addLenPost, nbrTables, coefs, nbrCoefs, len, true);
}

bool MipMapFlt::initLevels(const float* level0, long len, long contentLen, long addLenPre, long addLenPost,
                           int nbrTables, const double* coefs, int nbrCoefs) {
    clearSample();
    if (level0 == nullptr || !validArguments(len, addLenPre, addLenPost, nbrTables, coefs, nbrCoefs))
        return false;
    if (!allocate(len, addLenPre, addLenPost, nbrTables, coefs, nbrCoefs, contentLen, false))
        return false;
    levels[0].frames = level0;
    filled = sampleLen;
    buildLevels();
    ready = true;
    return true;
}

long MipMapFlt::fillSample(const float* data, long nbrSpl) {
    if (levels.empty() || filled >= sampleLen)
        return 0;
    const long missing = sampleLen - filled;
    if (data != nullptr && nbrSpl > 0) {
        const long n = std::min(nbrSpl, missing);
        std::memcpy(const_cast<float*>(levels[0].frames) + filled, data, sizeof(float) * static_cast<size_t>(n));
        filled += n;
        if (filled == sampleLen) {
            buildLevels();
            ready = true;
        }
    }
    return sampleLen - filled;
}

long MipMapFlt::getLevelLen(int level) const {
    if (level < 0 || level >= getNbrTables())
        return 0;
    return levels[static_cast<size_t>(level)].len;
}

const float* MipMapFlt::useTable(int level) const {
    if (level < 0 || level >= getNbrTables())
        return nullptr;
    return levels[static_cast<size_t>(level)].frames;
}

void MipMapFlt::clearSample() {
    std::vector<float>().swap(storage);
    std::vector<Level>().swap(levels);
    sampleLen = 0;
    padPre = 0;
    padPost = 0;
    filled = 0;
    ready = false;
}

void MipMapFlt::buildLevels() {
    for (int k = 1; k < getNbrTables(); ++k)
        buildLevel(k);
}

// Level k frame i = sum_j h[j] * prev[2i + D - j] with D = (nbrCoefs - 1) / 2, the
// previous level being zero outside its frames. The downsampler computes
// y[m] = sum_j h[j] * x[2m - j]; streaming x[n] = prev[n + s] with s = 2 * i0 + D gives
// y[m] = level[m + i0]. Choosing i0 = -ceil(D / 2) makes s <= 0, so the cleared filter
// state (zeros) matches prev exactly; the first -i0 outputs are discarded.
void MipMapFlt::buildLevel(int level) {
    const Level& src = levels[static_cast<size_t>(level - 1)];
    const Level& dst = levels[static_cast<size_t>(level)];
    const float* const prev = src.frames;
    float* const out = const_cast<float*>(dst.frames);
    const long delay = (downsampler.getNbrCoefs() - 1) / 2;
    const long i0 = -((delay + 1) / 2);
    const long s = 2 * i0 + delay;

    constexpr long kBlock = 64;
    float inBuf[2 * kBlock];
    float outBuf[kBlock];

    downsampler.clearBuffers();
    long i = i0;       // level index of the next output
    long readPos = s;  // prev index of the next input
    while (i < dst.len) {
        const long n = std::min(kBlock, dst.len - i);
        for (long t = 0; t < 2 * n; ++t) {
            const long p = readPos + t;
            inBuf[t] = (p >= 0 && p < src.len) ? prev[p] : 0.0f;
        }
        downsampler.downsampleBlock(outBuf, inBuf, n);
        for (long t = 0; t < n; ++t)
            if (i + t >= 0)
                out[i + t] = outBuf[t];
        i += n;
        readPos += 2 * n;
    }
}

}  // namespace rspl
