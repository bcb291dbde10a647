#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/EffectType.h"
#include "engine/EngineLimits.h"
#include "engine/effects/Effect.h"

namespace skinthunder {

class ParameterValues;

// One strip's effects: three instances of every effect, one for each slot that may hold
// it, so that every slot runs a state of its own. A slot that switches to an effect takes
// the first instance of it that no other slot of the strip holds and keeps it until it
// switches away (a bypassed slot keeps its instance too). An effect that one slot holds
// therefore always runs the first instance, also after a move to another slot (it carries
// on as it was, as a bypass and back does); two or three slots of the same type run the
// effect two or three times in series, each pass with its own state (passes sharing one
// state would feed it back into itself twice per block and ring up without bound).
//
// Built once with the engine, so switching a slot's effect never allocates; the instances'
// delay storage takes memory only once a slot has written it (EffectStorage). The strip has
// one set of effect parameters, which every instance of the effect takes (applyParameter).
// Audio thread: assignSlot, resetSlot, applyParameter and process, never allocating.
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

    // Rate-dependent set-up of every instance (main thread, no audio running).
    void prepare(double sampleRate, int32_t maxBlockSize);

    // Slot `slot` (0..2) switched to `type`: it gives back the instance it held and takes
    // the first instance of `type` no other slot of the strip holds, which starts again
    // (Effect::reset). NO FX and types beyond the list hold none. Slots beyond the three
    // are ignored.
    void assignSlot(int32_t slot, int32_t type);

    // The bypass of slot `slot` changed: the instance it holds starts again.
    void resetSlot(int32_t slot);

    // An effect parameter of this strip took `value` (id as in ParameterIds.h); every
    // instance of the effect takes it. Returns true when the change needs the strip's
    // de-click crossfade (a new filter type).
    bool applyParameter(int32_t id, double value);

    // Hands every instance the values its parameters hold now (construction).
    void syncParameters(const ParameterValues& params, int32_t strip);

    // Runs the instance slot `slot` holds on the block in place; a slot holding none
    // leaves it unchanged.
    void process(int32_t slot, const EffectBlock& block);

    // Main thread, also while audio runs: the delay storage of every instance a slot has
    // begun to use becomes resident in full (Effect::populateUsedStorage).
    void populateUsedStorage();

private:
    // The instance slot `slot` holds; nullptr when it holds none.
    Effect* slotEffect(int32_t slot) const;

    struct Instances;  // one of every effect
    using ByType = std::array<Effect*, kEffectTypeCount>;

    std::unique_ptr<Instances[]> fx;         // kSlotCount sets
    std::array<ByType, kSlotCount> sets{};   // set n's instance of each type
    std::array<Effect*, kSlotCount> held{};  // the instance each slot holds
};

}  // namespace skinthunder
