#pragma once

namespace skinthunder {

// The 13 mono sounds that make up the built-in kit. Their sample data is synthesized at
// build time by tools/kitgen and compiled into the skinthunder_kitdata library.
enum class KitSoundId { A, B, C, D, E, F, G, H, I, J, K, L, M, Count };

// One built-in sound: `frames` 32-bit float values within -1..1, the last one exactly 0.
// The data is static and lives for the whole program.
struct KitSound {
    const float* data;
    int frames;
};

// The sound's fixed length in frames; 0 for an id outside A..M.
constexpr int builtInKitSoundFrames(KitSoundId id)
{
    switch (id) {
    case KitSoundId::A:
    case KitSoundId::B:
    case KitSoundId::C:
    case KitSoundId::D:
    case KitSoundId::I:
    case KitSoundId::J:
    case KitSoundId::K:
        return 4096;
    case KitSoundId::E:
    case KitSoundId::G:
    case KitSoundId::H:
        return 2048;
    case KitSoundId::F:
        return 16384;
    case KitSoundId::L:
        return 54400;
    case KitSoundId::M:
        return 55820;
    case KitSoundId::Count:
        break;
    }
    return 0;
}

// The sound's data; { nullptr, 0 } for an id outside A..M.
KitSound builtInKitSound(KitSoundId id);

}  // namespace skinthunder
