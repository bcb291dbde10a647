/*
 * Writes 32-bit float WAV files through libsndfile; writeNoiseWav feeds writeFloatWav a closure
 * over a linear congruential generator.
 */
#include "tools/support/GeneratedSounds.h"

#include <sndfile.h>

#include <vector>

namespace skinthunder::tools {

bool writeFloatWav(const std::string& path, int channels, int rate, int frames,
                   const std::function<float(int, int)>& value) {
    // Zero frames is accepted and yields a header-only file, because 0 written equals 0 asked.
    if (channels < 1 || frames < 0)
        return false;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Frame-major interleaving: for stereo, frame 3's second channel sits at index 3 × 2 + 1 = 7.
    std::vector<float> interleaved(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[static_cast<size_t>(i) * channels + c] = value(i, c);
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    sf_close(file);
    // The file is closed before the check, so a short write still leaves a closed file and returns
    // false.
    return written == frames;
}

bool writeNoiseWav(const std::string& path, int channels, int rate, int frames, float amplitude, uint32_t seed) {
    uint32_t state = seed;
    return writeFloatWav(path, channels, rate, frames, [&](int, int) {
        // Steps once per sample, frame by frame and channel by channel, so the channels of one
        // frame differ.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f * amplitude;
    });
}

}  // namespace skinthunder::tools
