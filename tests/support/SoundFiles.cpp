/*
 * Builds small sound files for tests through libsndfile. writeSoundFile asks a callback for each
 * sample, frame by frame and channel by channel, into one interleaved float buffer, and writes it
 * in a single call. The mono and noise writers wrap it with the WAV format.
 */
#include "tests/support/SoundFiles.h"

#include "tests/support/Signals.h"

#include <sndfile.h>

#include <fstream>
#include <vector>

namespace skinthunder::test {

bool writeSoundFile(const std::string& path, int channels, int rate, int frames, int format,
                    const std::function<float(int, int)>& value) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    // WAV stores float samples and any other major format 16-bit PCM; for example SF_FORMAT_AIFF
    // becomes AIFF with PCM_16.
    info.format = format | (format == SF_FORMAT_WAV ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Sample (i, c) sits at i * channels + c; with 2 channels, frame 3 channel 1 lands at index 7.
    std::vector<float> interleaved(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[static_cast<size_t>(i) * channels + c] = value(i, c);
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    sf_close(file);
    // The file is closed either way; success needs every frame written.
    return written == frames;
}

bool writeMonoWav(const std::string& path, int rate, int frames, const std::function<float(int)>& value) {
    return writeSoundFile(path, 1, rate, frames, SF_FORMAT_WAV, [&](int i, int) { return value(i); });
}

bool writeNoiseWav(const std::string& path, int channels, int rate, int frames, float amplitude,
                   std::uint32_t seed) {
    Noise noise(seed);
    // The loop order sets which draw each sample gets.
    return writeSoundFile(path, channels, rate, frames, SF_FORMAT_WAV,
                          [&](int, int) { return noise.next() * amplitude; });
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state covers both a failed open and a failed write.
    return static_cast<bool>(out);
}

}  // namespace skinthunder::test
