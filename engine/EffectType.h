#pragma once

namespace skinthunder {

// The effect of a slot is round(value x 11) of its type parameter.
enum EffectType : int {
    kNoFx = 0,
    kFilter = 1,
    kReverb = 2,
    kSynthverb = 3,
    kOverdrive = 4,
    kFourBandFuzz = 5,
    kDistofuzz = 6,
    kRageclip = 7,
    kChorus = 8,
    kPhaser = 9,
    kFlanger = 10,
    kDelay = 11,
};

constexpr int kEffectTypeCount = 12;

// Names as the interface shows them, by EffectType.
constexpr const char* kEffectNames[kEffectTypeCount] = {"NO FX",     "FILTER",     "REVERB",    "SYNTHVERB",
                                                        "OVERDRIVE", "4BAND-FUZZ", "DISTOFUZZ", "RAGECLIP",
                                                        "ST CHORUS", "PHASER",     "FLANGER",   "DELAY"};

}  // namespace skinthunder
