#pragma once

namespace skinthunder {

// What a slot runs. Each type's name, parameters and page are its row in
// engine/effects/EffectCatalogue.h.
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

constexpr int kEffectTypeCount = kDelay + 1;

// A slot's type parameter holds type / kEffectTypeSteps: the slot runs
// round(value x kEffectTypeSteps), and type t is written as t / kEffectTypeSteps.
constexpr int kEffectTypeSteps = kEffectTypeCount - 1;

}  // namespace skinthunder
