/*
 * Holds one built-in kit entry per strip and returns a strip's entry by its index.
 */
#include "engine/BuiltInKit.h"

#include "engine/EngineLimits.h"

namespace skinthunder {

namespace {

constexpr BuiltInKitEntry kKit[kStripCount] = {
    {KitSoundId::A, 4096, 28000, 1.0f}, {KitSoundId::B, 4096, 25500, 1.0f},   {KitSoundId::C, 4096, 28000, 1.0f},
    {KitSoundId::D, 4096, 28000, 1.0f}, {KitSoundId::E, 2048, 25500, 1.0f},   {KitSoundId::F, 16384, 28000, 0.4f},
    {KitSoundId::G, 2048, 28000, 1.0f}, {KitSoundId::H, 2048, 28000, 1.0f},   {KitSoundId::I, 4096, 18666, 0.82f},
    {KitSoundId::J, 4096, 28000, 1.0f}, {KitSoundId::I, 4096, 14000, 0.82f},  {KitSoundId::D, 4096, 14000, 1.0f},
    {KitSoundId::K, 4096, 28000, 0.4f}, {KitSoundId::L, 54400, 44100, 0.35f}, {KitSoundId::M, 55820, 44100, 0.35f},
    {KitSoundId::A, 0, 28000, 1.0f},
};

}  // namespace

const BuiltInKitEntry& builtInKitEntry(int32_t strip) {
    // The unsigned cast makes any index land in the table: -1 becomes 4294967295, and 4294967295 %
    // 16 gives 15; strip 16 gives 0.
    return kKit[static_cast<uint32_t>(strip) % kStripCount];
}

}  // namespace skinthunder
