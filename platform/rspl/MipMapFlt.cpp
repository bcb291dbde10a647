#include "platform/rspl/MipMapFlt.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rspl {

bool MipMapFlt::initSample(long len, long addLenPre, long addLenPost, int nbrTables,
                           const double* coefs, int nbrCoefs)
{
    clearSample();
    if (len < 1 || addLenPre < 0 || addLenPost < 0 || nbrTables < 1 || nbrTables > kMaxNbrTables
        || coefs == nullptr || nbrCoefs < 1 || (nbrCoefs & 1) == 0) {
        return false;
    }
    try {
        levels.reserve(static_cast<size_t>(nbrTables));
        long total = 0;
        long levelLen = len;
        for (int k = 0; k < nbrTables; ++k) {
            levels.push_back(Level{total + addLenPre, levelLen});
            total += addLenPre + levelLen + addLenPost;
            levelLen = (levelLen + 1) / 2;
        }
        storage.assign(static_cast<size_t>(total), 0.0f);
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

long MipMapFlt::fillSample(const float* data, long nbrSpl)
{
    if (levels.empty()) {
        return 0;
    }
    const long missing = sampleLen - filled;
    if (data != nullptr && nbrSpl > 0 && missing > 0) {
        const long n = std::min(nbrSpl, missing);
        std::memcpy(storage.data() + levels[0].offset + filled, data,
                    sizeof(float) * static_cast<size_t>(n));
        filled += n;
        if (filled == sampleLen) {
            buildLevels();
            ready = true;
        }
    }
    return sampleLen - filled;
}

long MipMapFlt::getLevelLen(int level) const
{
    if (level < 0 || level >= getNbrTables()) {
        return 0;
    }
    return levels[static_cast<size_t>(level)].len;
}

const float* MipMapFlt::useTable(int level) const
{
    if (level < 0 || level >= getNbrTables()) {
        return nullptr;
    }
    return storage.data() + levels[static_cast<size_t>(level)].offset;
}

void MipMapFlt::clearSample()
{
    std::vector<float>().swap(storage);
    std::vector<Level>().swap(levels);
    sampleLen = 0;
    padPre = 0;
    padPost = 0;
    filled = 0;
    ready = false;
}

void MipMapFlt::buildLevels()
{
    for (int k = 1; k < getNbrTables(); ++k) {
        buildLevel(k);
    }
}

// Level k frame i = sum_j h[j] * prev[2i + D - j] with D = (nbrCoefs - 1) / 2, the
// previous level being zero outside its frames. The downsampler computes
// y[m] = sum_j h[j] * x[2m - j]; streaming x[n] = prev[n + s] with s = 2 * i0 + D gives
// y[m] = level[m + i0]. Choosing i0 = -ceil(D / 2) makes s <= 0, so the cleared filter
// state (zeros) matches prev exactly; the first -i0 outputs are discarded.
void MipMapFlt::buildLevel(int level)
{
    const Level& src = levels[static_cast<size_t>(level - 1)];
    const Level& dst = levels[static_cast<size_t>(level)];
    const float* const prev = storage.data() + src.offset;
    float* const out = storage.data() + dst.offset;
    const long delay = (downsampler.getNbrCoefs() - 1) / 2;
    const long i0 = -((delay + 1) / 2);
    const long s = 2 * i0 + delay;

    constexpr long kBlock = 64;
    float inBuf[2 * kBlock];
    float outBuf[kBlock];

    downsampler.clearBuffers();
    long i = i0;                 // level index of the next output
    long readPos = s;            // prev index of the next input
    while (i < dst.len) {
        const long n = std::min(kBlock, dst.len - i);
        for (long t = 0; t < 2 * n; ++t) {
            const long p = readPos + t;
            inBuf[t] = (p >= 0 && p < src.len) ? prev[p] : 0.0f;
        }
        downsampler.downsampleBlock(outBuf, inBuf, n);
        for (long t = 0; t < n; ++t) {
            if (i + t >= 0) {
                out[i + t] = outBuf[t];
            }
        }
        i += n;
        readPos += 2 * n;
    }
}

}  // namespace rspl
