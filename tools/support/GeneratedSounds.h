#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace skinthunder::tools {

// Writes a 32-bit float WAV file whose sample (frame, channel) is value(frame, channel).
bool writeFloatWav(const std::string& path, int channels, int rate, int frames,
                   const std::function<float(int, int)>& value);

// A float WAV of white noise in -amplitude..amplitude from a 32-bit linear congruential
// generator seeded with `seed`: the same file on every machine.
bool writeNoiseWav(const std::string& path, int channels, int rate, int frames, float amplitude, uint32_t seed);

}  // namespace skinthunder::tools
