#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/EffectType.h"
#include "engine/effects/Effect.h"

namespace skinthunder {

class ParameterValues;

// One strip's instance of every effect, shared by the strip's three slots (two slots of
// the same type share that effect's state). Built once with the engine, so switching a
// slot's effect never allocates. The engine dispatches a slot to its effect by type,
// hands every effect parameter of the strip to its effect through one table
// (applyParameter) and resets an effect when a slot switches to it or its bypass changes.
class StripEffects {
public:
    StripEffects();
    ~StripEffects();

    StripEffects(const StripEffects&) = delete;
    StripEffects& operator=(const StripEffects&) = delete;

    // True for the ids of the strips' effect parameters (from the catalogue's lowest id to
    // the end of its highest block, ids without a parameter included);
    // param::stripOf(id, kFirstEffectParameterId) is then the strip.
    static bool isEffectParameter(int32_t id);

    // Rate-dependent set-up of every effect (main thread, no audio running).
    void prepare(double sampleRate, int32_t maxBlockSize);

    // The effect a slot of `type` runs; nullptr for NO FX and for values beyond the list.
    Effect* effect(int32_t type) const;

    // A slot switched to `type`, or the bypass of a slot holding it changed.
    void resetEffect(int32_t type);

    // An effect parameter of this strip took `value` (id as in ParameterIds.h). Returns
    // true when the change needs the strip's de-click crossfade (a new filter type).
    bool applyParameter(int32_t id, double value);

    // Hands every effect the values its parameters hold now (construction).
    void syncParameters(const ParameterValues& params, int32_t strip);

    // Runs effect `type` on the block in place; NO FX and values beyond the list leave it
    // unchanged.
    void process(int32_t type, const EffectBlock& block);

    // Main thread, also while audio runs: the delay storage of every effect the strip has
    // begun to use becomes resident in full (Effect::populateUsedStorage).
    void populateUsedStorage();

private:
    struct Instances;
    std::unique_ptr<Instances> fx;
    std::array<Effect*, kEffectTypeCount> byType{};
};

}  // namespace skinthunder
