#include "engine/StripEffects.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "engine/effects/ChorusEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/DistofuzzEffect.h"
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
// parameter list.
struct ParameterRange {
    int32_t firstId;
    int32_t count;
    EffectType type;
};

constexpr ParameterRange kParameterRanges[] = {
    {param::kReverbDry, ReverbEffect::kParameterCount, kReverb},
    {param::kSynthverbDry, SynthverbEffect::kParameterCount, kSynthverb},
    {param::kDistofuzzDrive, DistofuzzEffect::kParameterCount, kDistofuzz},
    {param::kRageclipDrive, RageclipEffect::kParameterCount, kRageclip},
    {param::kFourBandFuzzLowDrive, FourBandFuzzEffect::kParameterCount, kFourBandFuzz},
    {param::kChorusMix, ChorusEffect::kParameterCount, kChorus},
    {param::kFilterType, FilterEffect::kParameterCount, kFilter},
    {param::kOverdriveGain, OverdriveEffect::kParameterCount, kOverdrive},
    {param::kFlangerMix, FlangerEffect::kParameterCount, kFlanger},
    {param::kDelayMix, DelayEffect::kParameterCount, kDelay},
    {param::kPhaserRate, PhaserEffect::kParameterCount, kPhaser},
};

constexpr int32_t kFirstEffectId = param::kReverbDry;
constexpr int32_t kEffectIdsEnd = param::kPhaserDepth + kStripCount;

// Each effect's parameter list matches the ids, last parameter included.
constexpr int32_t idOf(int32_t firstId, int32_t index) {
    return firstId + kStripCount * index;
}
static_assert(idOf(param::kReverbDry, ReverbEffect::kHighCut) == param::kReverbHighCut);
static_assert(idOf(param::kSynthverbDry, SynthverbEffect::kFilter) == param::kSynthverbFilter);
static_assert(idOf(param::kDistofuzzDrive, DistofuzzEffect::kGain) == param::kDistofuzzGain);
static_assert(idOf(param::kRageclipDrive, RageclipEffect::kTune) == param::kRageclipTune);
static_assert(idOf(param::kFourBandFuzzLowDrive, FourBandFuzzEffect::kHighDrive) == param::kFourBandFuzzHighDrive);
static_assert(idOf(param::kChorusMix, ChorusEffect::kSpread) == param::kChorusSpread);
static_assert(idOf(param::kFilterType, FilterEffect::kEnvelope) == param::kFilterEnvelope);
static_assert(idOf(param::kOverdriveGain, OverdriveEffect::kDryWet) == param::kOverdriveDryWet);
static_assert(idOf(param::kFlangerMix, FlangerEffect::kFeedback) == param::kFlangerFeedback);
static_assert(idOf(param::kDelayMix, DelayEffect::kSync) == param::kDelaySync);
static_assert(idOf(param::kPhaserRate, PhaserEffect::kDepth) == param::kPhaserDepth);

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
    byType[kFilter] = &fx->filter;
    byType[kReverb] = &fx->reverb;
    byType[kSynthverb] = &fx->synthverb;
    byType[kOverdrive] = &fx->overdrive;
    byType[kFourBandFuzz] = &fx->fourBandFuzz;
    byType[kDistofuzz] = &fx->distofuzz;
    byType[kRageclip] = &fx->rageclip;
    byType[kChorus] = &fx->chorus;
    byType[kPhaser] = &fx->phaser;
    byType[kFlanger] = &fx->flanger;
    byType[kDelay] = &fx->delay;
}

StripEffects::~StripEffects() = default;

bool StripEffects::isEffectParameter(int32_t id) {
    return id >= kFirstEffectId && id < kEffectIdsEnd;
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
