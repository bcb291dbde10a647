#include "platform/rspl/ResamplerFlt.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/rspl/InterpPack.h"
#include "platform/rspl/MipMapFlt.h"

namespace rspl {

namespace {

constexpr int kFixBits = 32;
constexpr double kFixOne = 4294967296.0;  // 2^32
constexpr int32_t kMaxPitch = 16 << 16;
constexpr int64_t kMaxPos = int64_t(1) << (30 + kFixBits);
constexpr long kSubBlock = 64;  // frames between position range checks

// One reading's frames to render, and where its kernel window lies.
struct Frames {
    const InterpPack& interp;
    const float* table;
    const float* table2;  // the second channel, or null
    float* dest;
    float* dest2;
    int64_t pos;
    int64_t step;
    int level;
    int kernel;
    long half;
    long len;
    long firstSafe;  // ipos from here to lastSafe: the whole window lies in the storage
    long lastSafe;
    long firstAudible;  // ipos outside firstAudible .. lastAudible: the window sees only zeros
    long lastAudible;
    long count;
};

// The frames one by one outside the region where the kernel window lies in the storage;
// inside it, runs of frames go to the interpolator set in one call.
void renderFrames(const Frames& f) {
    int64_t p = f.pos;
    for (long i = 0; i < f.count;) {
        const int64_t levelPos = p >> f.level;  // arithmetic shift keeps negative positions
        const long ipos = static_cast<long>(levelPos >> kFixBits);
        const uint32_t frac32 = static_cast<uint32_t>(levelPos & 0xFFFFFFFF);
        if (ipos >= f.firstSafe && ipos <= f.lastSafe) {
            const long done = f.interp.interpolateRun(f.table, f.dest2 != nullptr ? f.table2 : nullptr, p, f.step,
                                                      f.level, f.lastSafe, f.kernel, f.dest + i,
                                                      f.dest2 != nullptr ? f.dest2 + i : nullptr, f.count - i);
            i += done;
            p += f.step * done;
            continue;
        }
        if (ipos < f.firstAudible || ipos > f.lastAudible) {
            f.dest[i] = 0.0f;
            if (f.dest2 != nullptr) {
                f.dest2[i] = 0.0f;
            }
        } else {
            // The window overlaps the end of the padding: copy what exists, zeros elsewhere.
            constexpr int kMaxTaps = 64;
            const long nbrTaps = std::min<long>(2 * f.half, kMaxTaps);
            const long firstTap = ipos - f.half + 1;
            for (int c = 0; c < 2; ++c) {
                float* const out = c == 0 ? f.dest : f.dest2;
                const float* const level = c == 0 ? f.table : f.table2;
                if (out == nullptr) {
                    continue;
                }
                float window[kMaxTaps];
                for (long t = 0; t < nbrTaps; ++t) {
                    const long idx = firstTap + t;
                    window[t] = (idx >= 0 && idx < f.len) ? level[idx] : 0.0f;
                }
                out[i] = f.interp.interpolateFix(window + f.half - 1, 0, frac32, f.kernel);
            }
        }
        ++i;
        p += f.step;
    }
}

}  // namespace

void ResamplerFlt::setInterp(const InterpPack& newInterp) {
    interp = &newInterp;
    current = computeReading();
    fading = false;
    rendered = false;
}

void ResamplerFlt::setSample(const MipMapFlt& spl) {
    mipMap = &spl;
    mipMap2 = nullptr;
    nbrTables = spl.getNbrTables();
    pos = 0;
    current = computeReading();
    fading = false;
    rendered = false;
}

void ResamplerFlt::setSample(const MipMapFlt& first, const MipMapFlt& second) {
    setSample(first);
    mipMap2 = &second;
}

void ResamplerFlt::removeSample() {
    mipMap = nullptr;
    mipMap2 = nullptr;
    nbrTables = 0;
    fading = false;
    rendered = false;
}

void ResamplerFlt::setPitch(int32_t newPitch) {
    if (newPitch == pitch) {
        return;  // the voices repeat the pitch for every chunk
    }
    pitch = newPitch;
    const int32_t p = std::clamp(newPitch, -kMaxPitch, kMaxPitch);
    step = static_cast<int64_t>(std::llround(std::exp2(p / 65536.0) * kFixOne));
    updateReading();
}

void ResamplerFlt::setPlaybackPos(double framePos) {
    const double limit = static_cast<double>(kMaxPos);
    double fix = std::isnan(framePos) ? 0.0 : framePos * kFixOne;
    fix = std::clamp(fix, -limit, limit);
    pos = static_cast<int64_t>(std::llround(fix));
}

double ResamplerFlt::getPlaybackPos() const {
    return static_cast<double>(pos) / kFixOne;
}

void ResamplerFlt::clearBuffers() {
    fading = false;
    fadePos = 0;
    fadeFrom = current;
    rendered = false;
    std::fill(std::begin(fadeBuffer), std::end(fadeBuffer), 0.0f);
    std::fill(std::begin(fadeBuffer2), std::end(fadeBuffer2), 0.0f);
}

ResamplerFlt::Reading ResamplerFlt::computeReading() const {
    Reading r;
    const int32_t p = std::clamp(pitch, -kMaxPitch, kMaxPitch);
    if (p <= 0 || mipMap == nullptr || interp == nullptr) {
        return r;
    }
    const int lastLevel = std::max(0, nbrTables - 1);
    r.level = std::min(static_cast<int>(p >> 16), lastLevel);
    const double levelStep = std::exp2((p - (r.level << 16)) / 65536.0);
    r.kernel = interp->findKernel(levelStep);
    return r;
}

void ResamplerFlt::updateReading() {
    const Reading target = computeReading();
    if (!rendered) {
        // Nothing has been heard from the old reading: switch without a crossfade.
        current = target;
        fading = false;
        return;
    }
    if (fading) {
        if (target == fadeFrom) {
            // Back to where the fade started: reverse it from the same mix point.
            fadeFrom = current;
            current = target;
            fadePos = kFadeLen - fadePos;
            if (fadePos >= kFadeLen) {
                // Nothing of the new reading was produced yet: no fade is needed.
                fading = false;
                fadePos = 0;
                fadeFrom = current;
            }
            return;
        }
        if (target == current) {
            return;
        }
        // A third reading: restart the fade from whichever side dominates now.
        if (fadePos * 2 >= kFadeLen) {
            fadeFrom = current;
        }
        current = target;
        fadePos = 0;
        return;
    }
    if (target != current) {
        fadeFrom = current;
        current = target;
        fadePos = 0;
        fading = true;
    }
}

void ResamplerFlt::interpolateBlock(float* dest, long nbrSpl) {
    render(dest, nullptr, nbrSpl);
}

void ResamplerFlt::interpolateBlock(float* dest, float* dest2, long nbrSpl) {
    render(dest, mipMap2 != nullptr ? dest2 : nullptr, nbrSpl);
}

void ResamplerFlt::render(float* dest, float* dest2, long nbrSpl) {
    if (dest == nullptr || nbrSpl <= 0) {
        return;
    }
    if (interp == nullptr || mipMap == nullptr || !mipMap->isReady() || (dest2 != nullptr && !mipMap2->isReady())) {
        std::fill(dest, dest + nbrSpl, 0.0f);
        if (dest2 != nullptr) {
            std::fill(dest2, dest2 + nbrSpl, 0.0f);
        }
        advance(nbrSpl);
        return;
    }
    rendered = true;
    while (nbrSpl > 0) {
        long n = std::min(nbrSpl, kSubBlock);
        if (fading) {
            n = std::min(n, kFadeLen - fadePos);
            renderReading(current, dest, dest2, n);
            renderReading(fadeFrom, fadeBuffer, dest2 != nullptr ? fadeBuffer2 : nullptr, n);
            const float scale = 1.0f / static_cast<float>(kFadeLen);
            for (long i = 0; i < n; ++i) {
                const float w = static_cast<float>(fadePos + i + 1) * scale;
                dest[i] = fadeBuffer[i] + w * (dest[i] - fadeBuffer[i]);
                if (dest2 != nullptr) {
                    dest2[i] = fadeBuffer2[i] + w * (dest2[i] - fadeBuffer2[i]);
                }
            }
            fadePos += n;
            if (fadePos >= kFadeLen) {
                fading = false;
                fadePos = 0;
                fadeFrom = current;
            }
        } else {
            renderReading(current, dest, dest2, n);
        }
        advance(n);
        dest += n;
        if (dest2 != nullptr) {
            dest2 += n;
        }
        nbrSpl -= n;
    }
}

const float* ResamplerFlt::takeFramesInPlace(long nbrSpl, const float*& second) {
    second = nullptr;
    // The copy case of renderReading: kernel 0, a step of one frame of the level read, a
    // whole-frame position, and no crossfade.
    if (fading || current.kernel != 0 || nbrSpl <= 0 || interp == nullptr || mipMap == nullptr)
        return nullptr;
    const int level = std::min(current.level, mipMap->getNbrTables() - 1);
    if (level < 0 || step != (int64_t(1) << (kFixBits + level)) || ((pos >> level) & 0xFFFFFFFF) != 0)
        return nullptr;
    if (!mipMap->isReady() || (mipMap2 != nullptr && !mipMap2->isReady()))
        return nullptr;
    const long first = static_cast<long>((pos >> level) >> kFixBits);
    if (first < -mipMap->getPaddingPre() || first + nbrSpl > mipMap->getLevelLen(level) + mipMap->getPaddingPost())
        return nullptr;
    rendered = true;
    advance(nbrSpl);
    if (mipMap2 != nullptr)
        second = mipMap2->useTable(level) + first;
    return mipMap->useTable(level) + first;
}

void ResamplerFlt::advance(long nbrSpl) {
    pos = advanced(pos, nbrSpl);
}

int64_t ResamplerFlt::advanced(int64_t from, long nbrSpl) const {
    if (nbrSpl <= 0)
        return from;
    // The step is positive (2^-16 .. 2^16 frames), so the position only grows: saturating
    // once at the end gives what saturating after every step would.
    const __int128 to = static_cast<__int128>(from) + static_cast<__int128>(step) * nbrSpl;
    return static_cast<int64_t>(std::clamp<__int128>(to, -kMaxPos, kMaxPos));
}

double ResamplerFlt::getPlaybackPosAfter(long nbrSpl) const {
    return static_cast<double>(advanced(pos, nbrSpl)) / kFixOne;
}

void ResamplerFlt::renderReading(const Reading& reading, float* dest, float* dest2, long nbrSpl) const {
    // The level count was taken at binding; stay safe if the mip-map has shrunk since.
    const int level = std::min(reading.level, mipMap->getNbrTables() - 1);
    const int kernel = reading.kernel;
    const float* const table = mipMap->useTable(level);
    const float* const table2 = dest2 != nullptr ? mipMap2->useTable(level) : nullptr;
    const long len = mipMap->getLevelLen(level);
    const long padPre = mipMap->getPaddingPre();
    const long padPost = mipMap->getPaddingPost();
    const long half = interp->getKernelHalfLen(kernel);
    // Kernel window: table[ipos - half + 1] .. table[ipos + half].
    const long firstSafe = -padPre + half - 1;  // lowest ipos read in bounds
    const long lastSafe = len + padPost - half - 1;
    const long firstAudible = -half;          // below: the window sees only zeros
    const long lastAudible = len + half - 2;  // above: likewise

    // One frame of the level per output frame from a whole frame: kernel 0 at phase 0 is a
    // unit impulse, so the output is the level's frames themselves (zero outside them).
    if (kernel == 0 && step == (int64_t(1) << (kFixBits + level)) && ((pos >> level) & 0xFFFFFFFF) == 0) {
        const long first = static_cast<long>((pos >> level) >> kFixBits);
        for (int c = 0; c < 2; ++c) {
            float* const out = c == 0 ? dest : dest2;
            const float* const frames = c == 0 ? table : table2;
            if (out == nullptr) {
                continue;
            }
            const long from = std::clamp(-padPre - first, 0L, nbrSpl);
            const long to = std::clamp(len + padPost - first, from, nbrSpl);
            std::fill(out, out + from, 0.0f);
            std::copy(frames + first + from, frames + first + to, out + from);
            std::fill(out + to, out + nbrSpl, 0.0f);
        }
        return;
    }

    const Frames frames{*interp, table, table2, dest,      dest2,    pos,          step,        level,
                        kernel,  half,  len,    firstSafe, lastSafe, firstAudible, lastAudible, nbrSpl};
    renderFrames(frames);
}

}  // namespace rspl
