#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace skinthunder::test {

// Writes a small sound file for a test. `format` is a libsndfile major format
// (SF_FORMAT_WAV, SF_FORMAT_AIFF, ...); samples are stored as 32-bit floats (WAV) or
// 16-bit integers (AIFF). value(frame, channel) gives each sample.
bool writeSoundFile(const std::string& path, int channels, int rate, int frames, int format,
                    const std::function<float(int, int)>& value);

// A float WAV of `frames` mono frames whose frame i holds value(i).
bool writeMonoWav(const std::string& path, int rate, int frames, const std::function<float(int)>& value);

// A float WAV of white noise in -amplitude..amplitude: the draws of Noise(seed), scaled,
// frame by frame and within a frame channel by channel.
bool writeNoiseWav(const std::string& path, int channels, int rate, int frames, float amplitude,
                   std::uint32_t seed);

// Writes raw bytes to a file (corrupt fixtures).
bool writeBytes(const std::string& path, const std::string& bytes);

}  // namespace skinthunder::test
