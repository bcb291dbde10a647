#pragma once

#include <cstdint>

#include "engine/BuiltInKitSounds.h"

namespace skinthunder {

// Where the built-in sounds sit: the sound, how many of its frames a strip uses, the
// rate it plays at and its gain. Two strips play the same sound at two rates (a tom and
// its lower twin); the last strip starts empty.
struct BuiltInKitEntry {
    KitSoundId sound;
    int32_t frames;  // 0: the strip starts with an empty sample
    int32_t rate;
    float gain;
};

const BuiltInKitEntry& builtInKitEntry(int32_t strip);

}  // namespace skinthunder
