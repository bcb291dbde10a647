#include "engine/StripEffects.h"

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
    int32_t firstId;
    int32_t count;
    EffectType type;
};

constexpr int32_t kRangeCount = kEffectTypeCount - 1;  // every type but NO FX

constexpr std::array<ParameterRange, kRangeCount> parameterRanges() {
    std::array<ParameterRange, kRangeCount> ranges{};
    size_t n = 0;
    for (const EffectDescription& row : kEffectCatalogue)
        if (row.type != kNoFx)
            ranges[n++] = {row.firstId(), row.parameters.size(), row.type};
    return ranges;
}

constexpr std::array<ParameterRange, kRangeCount> kParameterRanges = parameterRanges();

constexpr int32_t idOf(int32_t firstId, int32_t index) {
    return firstId + kStripCount * index;
}

// Effect `type` runs on `effect`, which takes as many parameters as the type's row gives.
template <EffectType type, typename EffectClass>
void place(std::array<Effect*, kEffectTypeCount>& byType, EffectClass& effect) {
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

StripEffects::StripEffects() : fx(std::make_unique<Instances>()) {
    place<kFilter>(byType, fx->filter);
    place<kReverb>(byType, fx->reverb);
    place<kSynthverb>(byType, fx->synthverb);
    place<kOverdrive>(byType, fx->overdrive);
    place<kFourBandFuzz>(byType, fx->fourBandFuzz);
    place<kDistofuzz>(byType, fx->distofuzz);
    place<kRageclip>(byType, fx->rageclip);
    place<kChorus>(byType, fx->chorus);
    place<kPhaser>(byType, fx->phaser);
    place<kFlanger>(byType, fx->flanger);
    place<kDelay>(byType, fx->delay);
}

StripEffects::~StripEffects() = default;

bool StripEffects::isEffectParameter(int32_t id) {
    return id >= kFirstEffectParameterId && id < kEffectParameterIdsEnd;
}

void StripEffects::prepare(double sampleRate, int32_t maxBlockSize) {
    for (Effect* effect : byType)
        if (effect)
            effect->prepare(sampleRate, maxBlockSize);
}

Effect* StripEffects::effect(int32_t type) const {
    return type > kNoFx && type < kEffectTypeCount ? byType[type] : nullptr;
}

void StripEffects::resetEffect(int32_t type) {
    if (Effect* target = effect(type))
        target->reset();
}

bool StripEffects::applyParameter(int32_t id, double value) {
    for (const ParameterRange& range : kParameterRanges) {
        const int32_t offset = id - range.firstId;
        if (offset >= 0 && offset < kStripCount * range.count)
            return byType[range.type]->setParameter(offset / kStripCount, value);
    }
    return false;  // an id without a parameter
}

void StripEffects::syncParameters(const ParameterValues& params, int32_t strip) {
    for (const ParameterRange& range : kParameterRanges)
        for (int32_t index = 0; index < range.count; ++index)
            byType[range.type]->setParameter(index, params[idOf(range.firstId, index) + strip]);
}

void StripEffects::populateUsedStorage() {
    for (Effect* effect : byType)
        if (effect)
            effect->populateUsedStorage();
}

void StripEffects::process(int32_t type, const EffectBlock& block) {
    if (Effect* target = effect(type))
        target->process(block);
}

}  // namespace skinthunder
