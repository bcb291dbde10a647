#include "engine/Sample.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/EngineLimits.h"
#include "platform/os/RegularFile.h"
#include "platform/rspl/HalfBandFilter.h"

namespace skinthunder {

namespace {

constexpr int kMipMapTables = 12;

constexpr const char* kAllocationFailure = "Skinthunder LOG > Sample::load ERROR ALLOCATING BUFFER\n";

// Closes a libsndfile handle on every path out of the loader.
struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// A float file (or a state chunk) may hold NaN or infinite values; one of them would
// poison every effect and the whole bus behind the strip, so they are stored as silence.
void replaceNonFinite(float* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = 0.0f;
}

// A channel buffer: the padding, frames values, frames zeros of the tail, the padding, all
// zeros until the frames are written; empty when the system gives no memory.
os::ZeroedMemory allocateChannel(int32_t frames) {
    const size_t count = 2 * static_cast<size_t>(frames) + 2 * Sample::kPadding;
    try {
        return os::ZeroedMemory(count * sizeof(float));
    } catch (const std::bad_alloc&) {
        return os::ZeroedMemory();
    }
}

}  // namespace

double gateCoefficient() {
    return std::exp(-0.035618964582681656);
}

Sample::Sample(int stripIndex) : strip(stripIndex) {
    muteGate.coefficient = gateCoefficient();
    muteGate.weight = 1.0 - muteGate.coefficient;
}

Sample::~Sample() = default;

void Sample::setData(const float* data, int32_t frameCount, int32_t channel) {
    if (channel < 0 || channel >= channels || channel > 1 || frameCount < 0)
        return;
    frames = frameCount;
    mipMaps[channel].clearSample();  // its level 0 is the buffer being replaced
    channelData[channel] = allocateChannel(frameCount);
    if (channelData[channel].empty())
        return;
    float* samples = channelData[channel].as<float>() + kPadding;
    std::copy(data, data + frameCount, samples);
    replaceNonFinite(samples, frameCount);
    buildMipMap(channel);
    end = frames - 1;
    loopEnd = frames - 1;
}

void Sample::buildMipMap(int32_t channel) {
    if (frames == 0 || channel < 0 || channel >= channels || channelData[channel].empty())
        return;
    // The levels of the whole buffer, zero tail included; the tail makes no stored frames.
    if (mipMaps[channel].initLevels(this->channel(channel), 2 * static_cast<long>(frames), frames, kPadding, kPadding,
                                    kMipMapTables, rspl::kHalfBandCoefs41, 41))
        mipMapsReady = true;
}

bool Sample::load(const std::string& utf8Path, bool buildMipMaps) {
    if (utf8Path.empty())
        return false;
    mipMapsReady = false;

    // Only a regular file is opened, without blocking on what the path names: a named pipe
    // or a device in a sound's place fails at once instead of holding the caller. Linux
    // paths are bytes, so the UTF-8 text opens the file as it stands.
    os::RegularFile regular(utf8Path);
    if (!regular.isOpen())
        return false;
    if (regular.size() > kMaxSampleFileBytes) {
        std::fputs(kAllocationFailure, stdout);  // no buffer is made for it
        return false;
    }
    // libsndfile reads through the descriptor; `regular` closes it after the handle.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open_fd(regular.descriptor(), SFM_READ, &info, SF_FALSE));
    if (!file || sf_error(file.get()) != SF_ERR_NO_ERROR)
        return false;
    if (info.frames <= 0 || info.channels > 2 || info.channels < 1 || info.samplerate <= 0)
        return false;
    // A small file may still decode to more than a sample may hold (a compressed or
    // damaged one): its size is known here, before any buffer is made for it.
    if (info.frames > kMaxSampleValues / info.channels) {
        std::fputs(kAllocationFailure, stdout);
        return false;
    }

    channels = info.channels;
    frames = static_cast<int32_t>(info.frames);
    rate = info.samplerate;

    for (int c = 0; c < channels; ++c) {
        mipMaps[c].clearSample();
        channelData[c] = allocateChannel(frames);
        if (channelData[c].empty()) {
            std::fputs(kAllocationFailure, stdout);
            return false;
        }
    }

    if (channels == 2) {
        // Read and split a piece at a time: the whole file is never held interleaved
        // beside its two channels.
        constexpr int32_t kPieceFrames = 16384;
        std::unique_ptr<float[]> interleaved(new (std::nothrow) float[2 * kPieceFrames]);
        if (!interleaved) {
            std::fputs("Skinthunder LOG > Sample::load ERROR ALLOCATING BUFFER FOR desentrelace\n", stdout);
            return false;
        }
        float* left = channelData[0].as<float>() + kPadding;
        float* right = channelData[1].as<float>() + kPadding;
        // Frames the file cannot deliver stay silent (the buffers start as zeros).
        for (int32_t done = 0; done < frames;) {
            const int32_t want = std::min(kPieceFrames, frames - done);
            const sf_count_t got = sf_readf_float(file.get(), interleaved.get(), want);
            if (got <= 0)
                break;
            for (sf_count_t i = 0; i < got; ++i) {
                left[done + i] = interleaved[2 * i];
                right[done + i] = interleaved[2 * i + 1];
            }
            done += static_cast<int32_t>(got);
        }
    } else {
        sf_read_float(file.get(), channelData[0].as<float>() + kPadding, frames);
    }
    file.reset();

    for (int c = 0; c < channels; ++c)
        replaceNonFinite(channelData[c].as<float>() + kPadding, frames);
    for (int c = 0; c < channels; ++c) {
        if (buildMipMaps)
            buildMipMap(c);
        else  // level 0 alone (the frames themselves): the resampler can still read the sample
            mipMaps[c].initLevels(this->channel(c), 2 * static_cast<long>(frames), frames, kPadding, kPadding, 1,
                                  rspl::kHalfBandCoefs41, 41);
    }

    end = frames - 1;
    loopEnd = frames - 1;
    return true;
}

void Sample::clampPointsToFrames() {
    const int32_t last = std::max(0, frames - 1);
    for (std::atomic<int32_t>* point : {&start, &end, &loopStart, &loopEnd})
        point->store(std::clamp(point->load(std::memory_order_relaxed), 0, last), std::memory_order_relaxed);
}

}  // namespace skinthunder
