/*
 * Owns one full set of effect instances per slot and lends them to slots by type. The constructor
 * builds the sets and fills a per-set table from effect type to instance, with `place` checking
 * each class's parameter count against its catalogue row at compile time. assignSlot gives a slot
 * the first instance of a type that no other slot holds and resets it, and process and resetSlot
 * act through that choice. A parameter change goes to that type's instance in every set. An
 * instance taken later therefore already carries current values.
 */
#include "engine/StripEffects.h"

#include <algorithm>

#include "engine/ParameterValues.h"
#include "engine/effects/ChorusEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/EffectCatalogue.h"
#include "engine/effects/FilterEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "engine/effects/ReverbEffect.h"
#include "engine/effects/SynthverbEffect.h"

namespace skinthunder {

namespace {

// Where each effect's parameters sit among the parameter ids: `count` blocks of 16
// consecutive ids (one per strip) from `firstId`, in the order of the effect's own
// parameter list. Taken from the catalogue's rows once, at compile time.
struct ParameterRange {
    // Id of parameter 0 for strip 0; parameter index i for strip s is firstId + kStripCount * i +
    // s.
    int32_t firstId;
    int32_t count;
    EffectType type;
};

constexpr int32_t kRangeCount = kEffectTypeCount - 1;  // every type but NO FX

constexpr std::array<ParameterRange, kRangeCount> parameterRanges() {
    std::array<ParameterRange, kRangeCount> ranges{};
    size_t n = 0;
    // Runs at compile time. The ranges keep the catalogue's row order, which applyParameter
    // searches in turn.
    for (const EffectDescription& row : kEffectCatalogue)
        if (row.type != kNoFx)
            ranges[n++] = {row.firstId(), row.parameters.size(), row.type};
    return ranges;
}

constexpr std::array<ParameterRange, kRangeCount> kParameterRanges = parameterRanges();

// For parameter index 2, this gives firstId + 2 * kStripCount; callers add the strip number to
// reach that strip's id.
constexpr int32_t idOf(int32_t firstId, int32_t index) {
    return firstId + kStripCount * index;
}

// Effect `type` runs on `effect`, which takes as many parameters as the type's row gives.
template <EffectType type, typename EffectClass>
void place(std::array<Effect*, kEffectTypeCount>& byType, EffectClass& effect) {
    // A class whose parameter count differs from its row stops the build.
    static_assert(findEffect(type)->parameters.size() == EffectClass::kParameterCount,
                  "an effect takes the parameters of its catalogue row");
    byType[type] = &effect;
}

}  // namespace

struct StripEffects::Instances {
    FilterEffect filter;
    ReverbEffect reverb;
    SynthverbEffect synthverb;
    OverdriveEffect overdrive;
    FourBandFuzzEffect fourBandFuzz;
    DistofuzzEffect distofuzz;
    RageclipEffect rageclip;
    ChorusEffect chorus;
    PhaserEffect phaser;
    FlangerEffect flanger;
    DelayEffect delay;
};

// The instances live on the heap in `fx`, and `sets` holds raw pointers into them, so both must
// live and die together with this object.
StripEffects::StripEffects() : fx(std::make_unique<Instances[]>(kSlotCount)) {
    for (int32_t n = 0; n < kSlotCount; ++n) {
        Instances& set = fx[n];
        ByType& byType = sets[n];
        place<kFilter>(byType, set.filter);
        place<kReverb>(byType, set.reverb);
        place<kSynthverb>(byType, set.synthverb);
        place<kOverdrive>(byType, set.overdrive);
        place<kFourBandFuzz>(byType, set.fourBandFuzz);
        place<kDistofuzz>(byType, set.distofuzz);
        place<kRageclip>(byType, set.rageclip);
        place<kChorus>(byType, set.chorus);
        place<kPhaser>(byType, set.phaser);
        place<kFlanger>(byType, set.flanger);
        place<kDelay>(byType, set.delay);
    }
}

StripEffects::~StripEffects() = default;

bool StripEffects::isEffectParameter(int32_t id) {
    return id >= kFirstEffectParameterId && id < kEffectParameterIdsEnd;
}

void StripEffects::prepare(double sampleRate, int32_t maxBlockSize) {
    for (const ByType& byType : sets)
        for (Effect* effect : byType)
            if (effect)
                effect->prepare(sampleRate, maxBlockSize);
}

void StripEffects::assignSlot(int32_t slot, int32_t type) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    // Cleared first, so the slot's previous instance counts as free again. With one set per slot,
    // the other slots hold at most kSlotCount - 1 instances of the type, and the search below
    // finds a free one.
    held[slot] = nullptr;
    // kNoFx and out-of-range types leave the slot empty.
    if (type <= kNoFx || type >= kEffectTypeCount)
        return;
    // The other two slots hold at most two of the three instances.
    for (const ByType& byType : sets) {
        Effect* candidate = byType[type];
        if (std::find(held.begin(), held.end(), candidate) == held.end()) {
            held[slot] = candidate;
            // The instance may have run in another slot before, so its state is cleared.
            candidate->reset();
            return;
        }
    }
}

void StripEffects::resetSlot(int32_t slot) {
    if (Effect* target = slotEffect(slot))
        target->reset();
}

Effect* StripEffects::slotEffect(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? held[slot] : nullptr;
}

bool StripEffects::applyParameter(int32_t id, double value) {
    for (const ParameterRange& range : kParameterRanges) {
        const int32_t offset = id - range.firstId;
        // The strip part of the offset is dropped: offset / kStripCount is the parameter index,
        // and the value reaches that type's instance in every set.
        if (offset >= 0 && offset < kStripCount * range.count) {
            bool crossfade = false;
            for (const ByType& byType : sets)
                crossfade = byType[range.type]->setParameter(offset / kStripCount, value) || crossfade;
            return crossfade;
        }
    }
    return false;  // an id without a parameter
}

void StripEffects::syncParameters(const ParameterValues& params, int32_t strip) {
    // Loads one strip's stored values into every instance of every type, reading each parameter's
    // id at idOf(firstId, index) + strip.
    for (const ByType& byType : sets)
        for (const ParameterRange& range : kParameterRanges)
            for (int32_t index = 0; index < range.count; ++index)
                byType[range.type]->setParameter(index, params[idOf(range.firstId, index) + strip]);
}

void StripEffects::populateUsedStorage() {
    for (const ByType& byType : sets)
        for (Effect* effect : byType)
            if (effect)
                effect->populateUsedStorage();
}

// A slot with no effect passes the block through untouched.
void StripEffects::process(int32_t slot, const EffectBlock& block) {
    if (Effect* target = slotEffect(slot))
        target->process(block);
}

}  // namespace skinthunder
