#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/os/ZeroedMemory.h"
#include "platform/rspl/MipMapFlt.h"

namespace skinthunder {

// One loaded sound: one or two channels of float frames with their rate, the four
// region points the strip parameters edit, the per-channel mip-maps the resamplers
// read, and the bookkeeping that lets a strip replace its sample while voices still
// play the old one.
//
// A Sample is filled (by `load`, `setData` or the state reader) before it is published
// to a strip. After publication only the region points, outBus, playPos, voiceCount,
// the mute gate and the flags change; those that both threads touch are atomics.
class Sample {
public:
    static constexpr int32_t kPadding = 80;

    explicit Sample(int strip);
    ~Sample();

    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    // Fills one channel from memory (frames values, then as many zeros) and builds its
    // mip-map; end and loop end move to the last frame. Channels and rate are set by the
    // caller first. Nothing happens for a channel the sample does not have.
    void setData(const float* data, int32_t frameCount, int32_t channel);

    // Builds one channel's half-band mip-map for the resamplers. Its level 0 is the
    // channel data itself; only the levels above are stored.
    void buildMipMap(int32_t channel);

    // Reads a sound file (any format libsndfile reads, one or two channels). False for
    // an empty path, anything but a regular file (checked without blocking), an
    // unreadable file, 0 frames or more than two channels, and, with the allocation
    // message, for a file larger than kMaxSampleFileBytes or a sound of more than
    // kMaxSampleValues values (both refused before a buffer is made); the object is then
    // incomplete and the caller discards it. `path` is left to the caller. A stereo file
    // is read a piece at a time, so loading holds no whole-file scratch copy.
    // Without buildMipMaps only level 0 of the mip-maps (the frames) is there and
    // mipMapsReady stays false: a voice still plays the sample through the resampler,
    // the same as with the levels up to an octave above the sample's rate and less
    // band-limited beyond.
    bool load(const std::string& utf8Path, bool buildMipMaps);

    // Read access for the voices: channel data holds frames values and frames zeros, with
    // kPadding more zeros readable on either side (the resampler's kernel reach). The
    // zeros are memory that was never written (os::ZeroedMemory): they cost address space,
    // not memory, so a loaded sample holds its frames and its mip-map levels.
    const float* channel(int c) const { return channelData[c].empty() ? nullptr : channelData[c].as<float>() + kPadding; }
    const rspl::MipMapFlt& mipMap(int c) const { return mipMaps[c]; }
    bool hasAudio() const { return frames > 0 && !channelData[0].empty(); }

    // Clamps all four region points into 0..frames-1 (a 0- or 1-frame sample can break
    // the start < end ordering, but never yields a negative or out-of-range index).
    void clampPointsToFrames();

    std::atomic<bool> fileMissing{false};
    std::atomic<int32_t> playPos{0};
    std::atomic<int32_t> voiceCount{0};
    std::atomic<bool> retired{false};
    const int32_t strip;
    int32_t channels = 1;
    int32_t rate = 44100;
    int32_t frames = 0;
    std::atomic<int32_t> start{0};
    std::atomic<int32_t> end{0};
    std::atomic<int32_t> loopStart{0};
    std::atomic<int32_t> loopEnd{0};
    float gain = 1.0f;
    std::atomic<int32_t> outBus{0};

    // One-pole smoother of the strip's mute/solo gate; audio thread only.
    struct MuteGate {
        double coefficient;
        double weight;
        double state = 0.0;
    } muteGate;

    bool mipMapsReady = false;
    std::string path;

private:
    // Each: kPadding zeros, frames values, frames zeros (the tail), kPadding zeros.
    os::ZeroedMemory channelData[2];
    rspl::MipMapFlt mipMaps[2];
};

// The smoothing coefficient of the strip gain smoothers and the mute gate:
// exp(-2 pi / 176.4), a 4 ms period at 44100 Hz, kept for every sample rate.
double gateCoefficient();

}  // namespace skinthunder
