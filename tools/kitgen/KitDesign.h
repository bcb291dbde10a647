#pragma once

// The built-in kit's 13 sounds: what each one is, the rate it is designed to be heard at,
// and the strips that play it.

#include "engine/BuiltInKitSounds.h"
#include "tools/kitgen/KitDsp.h"

#include <array>

namespace skinthunder::kitgen {

constexpr int kKitSoundCount = static_cast<int>(KitSoundId::Count);

struct KitSoundInfo {
    KitSoundId id;
    char letter;       // 'A'..'M', the array's name in the generated source
    const char* role;  // short description, used in file names and statistics
    double designRate; // the rate the sound is tuned for (its main strip's rate)
};

// One strip of the built-in kit playing a sound at a rate with a gain.
struct KitStripUse {
    int strip;
    KitSoundId id;
    double rate;
    double gain;
};

const std::array<KitSoundInfo, kKitSoundCount>& kitSoundInfos();
const std::array<KitStripUse, 15>& kitStripUses();

// Synthesizes one sound: exactly builtInKitSoundFrames(id) values, peak about 0.9,
// free of DC, the last value exactly 0. The same id always gives the same values.
Buffer designKitSound(KitSoundId id);

}  // namespace skinthunder::kitgen
