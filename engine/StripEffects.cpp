#include "engine/StripEffects.h"

#include <cmath>

#include "engine/EffectType.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "engine/effects/ChorusEffect.h"
#include "engine/effects/RageclipEffect.h"
#include "engine/effects/SynthverbEffect.h"
#include "engine/effects/DelayEffect.h"
#include "engine/effects/FilterEffect.h"
#include "engine/effects/FlangerEffect.h"
#include "engine/effects/FourBandFuzzEffect.h"
#include "engine/effects/DistofuzzEffect.h"
#include "engine/effects/OverdriveEffect.h"
#include "engine/effects/PhaserEffect.h"
#include "engine/effects/ReverbEffect.h"

namespace skinthunder {

namespace {

// The phasers sweep different ranges on the two channels.
constexpr double kLeftPhaserRange[2] = {440.0, 4000.0};
constexpr double kRightPhaserRange[2] = {420.0, 2000.0};

int32_t blockOf(int32_t id, int32_t base) {
    return (id - base) / kStripCount;
}

}  // namespace

struct StripEffects::Instances {
    FilterEffect filter;
    ReverbEffect reverb;
    SynthverbEffect synthVerb;
    OverdriveEffect overdrive;
    FourBandFuzzEffect fourBandFuzz;
    DistofuzzEffect distoFuzz;
    RageclipEffect clipper;
    ChorusEffect chorus;
    PhaserEffect phaserLeft;
    PhaserEffect phaserRight;
    FlangerEffect flanger;
    DelayEffect delay;
    // What the delay last learned of rate and tempo, so it follows both whenever it runs,
    // also when it is switched in later or sits on a bus after the first.
    int32_t delayRate = 0;
    double delayTempo = 0.0;
};

StripEffects::StripEffects() : fx(std::make_unique<Instances>()) {}
StripEffects::~StripEffects() = default;

void StripEffects::prepare(double sampleRate, bool rateChanged) {
    fx->distoFuzz.init();
    fx->clipper.prepare(sampleRate > 0.0 ? sampleRate : 44100.0);
    fx->chorus.reset(static_cast<int>(sampleRate));
    fx->flanger.prepare(sampleRate);
    fx->synthVerb.clear();
    fx->phaserLeft.setup(sampleRate, kLeftPhaserRange[0], kLeftPhaserRange[1]);
    fx->phaserRight.setup(sampleRate, kRightPhaserRange[0], kRightPhaserRange[1]);
    if (rateChanged)
        fx->reverb.rebuild(sampleRate);
    fx->filter.prepare(sampleRate);
}

void StripEffects::resetForSlotChange(int32_t type, double sampleRate) {
    switch (type) {
        case kChorus:
            fx->chorus.reset(static_cast<int>(sampleRate));
            break;
        case kSynthverb:
            fx->synthVerb.clear();
            break;
        case kReverb:
            fx->reverb.clear();
            break;
        default:
            break;
    }
}

bool StripEffects::applyParameter(int32_t id, double value, double previous) {
    using namespace param;
    if (id >= kReverbDry && id < kReverbHighCut + 16) {
        switch (blockOf(id, kReverbDry)) {
            case 0: fx->reverb.setDry(value); break;
            case 1: fx->reverb.setWet(value); break;
            case 2: fx->reverb.setSize(value); break;
            case 3: fx->reverb.setLowCut(value); break;
            default: fx->reverb.setHighCut(value); break;
        }
    } else if (id >= kSynthverbDry && id < kSynthverbFilter + 16) {
        switch (blockOf(id, kSynthverbDry)) {
            case 0: fx->synthVerb.setDryParam(value); break;
            case 1: fx->synthVerb.setWetParam(value); break;
            case 2: fx->synthVerb.setRoomSizeParam(value); break;
            default: fx->synthVerb.setDampingParam(value); break;
        }
    } else if (id >= kFourBandFuzzLowDrive && id < kFourBandFuzzHighDrive + 16) {
        fx->fourBandFuzz.setBandDrive(blockOf(id, kFourBandFuzzLowDrive), value);
    } else if (id >= kFilterType && id < kFilterType + 16) {
        return fx->filter.changeType(previous, value);
    } else if (id >= kDelayMix && id < kDelaySync + 16) {
        switch (blockOf(id, kDelayMix)) {
            case 0: fx->delay.setMix(value); break;
            case 1: fx->delay.setVolume(value); break;
            case 2: fx->delay.setDelayTime(value); break;
            case 3: fx->delay.setFeedback(value); break;
            case 4: fx->delay.setTone(value); break;
            case 5: fx->delay.setPingPong(value); break;
            default: fx->delay.setSync(value); break;
        }
    } else if (id >= kPhaserRate && id < kPhaserDepth + 16) {
        for (PhaserEffect* phaser : {&fx->phaserLeft, &fx->phaserRight}) {
            switch (blockOf(id, kPhaserRate)) {
                case 0: phaser->setRate(value); break;
                case 1: phaser->setFeedback(value); break;
                default: phaser->setDepth(value); break;
            }
        }
    }
    // Every other effect parameter is read by the slot dispatcher at each block.
    return false;
}

void StripEffects::syncParameters(const ParameterValues& params, int32_t strip) {
    // The filter type acts only on changes (it flushes filters and arms a crossfade).
    for (int32_t base = param::kReverbDry; base <= param::kPhaserDepth; base += kStripCount)
        if (base != param::kFilterType)
            applyParameter(base + strip, params[base + strip], params[base + strip]);
}

void StripEffects::process(int32_t type, float* left, float* right, int32_t count, const BlockContext& context) {
    using namespace param;
    const ParameterValues& p = context.params;
    const int32_t s = context.strip;
    float* const pair[2] = {left, right};
    const float* const input[2] = {left, right};

    switch (type) {
        case kFilter:
            fx->filter.process(left, right, count, p[kFilterType + s], p[kFilterCutoff + s],
                               p[kFilterResonance + s], p[kFilterEnvelope + s], context.stripIdle,
                               context.outputChannels);
            break;
        case kReverb:
            fx->reverb.process(left, right, count);
            break;
        case kSynthverb:
            fx->synthVerb.process(input, pair, count);
            break;
        case kOverdrive:
            fx->overdrive.process(left, right, count, p[kOverdriveGain + s], p[kOverdriveDryWet + s]);
            break;
        case kFourBandFuzz:
            fx->fourBandFuzz.processSlot(left, right, count);
            break;
        case kDistofuzz:
            fx->distoFuzz.processSlot(left, right, count, p[kDistofuzzDrive + s], p[kDistofuzzGain + s]);
            break;
        case kRageclip:
            fx->clipper.processSlot(left, right, count, p[kRageclipDrive + s], p[kRageclipTune + s]);
            break;
        case kChorus:
            fx->chorus.setParameters(p[kChorusMix + s], p[kChorusDelay + s], p[kChorusRate + s],
                                     p[kChorusDepth + s], p[kChorusSpread + s]);
            fx->chorus.process(input, pair, count);
            break;
        case kPhaser:
            fx->phaserLeft.process(left, count);
            fx->phaserRight.process(right, count);
            break;
        case kFlanger:
            fx->flanger.setParameters(p[kFlangerMix + s], p[kFlangerDelay + s], p[kFlangerRate + s],
                                      p[kFlangerDepth + s], p[kFlangerFeedback + s]);
            fx->flanger.process(input, pair, count);
            break;
        case kDelay: {
            const auto rate = static_cast<int32_t>(context.sampleRate);
            if (rate > 0 && context.tempo > 0.0 && std::isfinite(context.tempo) &&
                (rate != fx->delayRate || context.tempo != fx->delayTempo)) {
                fx->delay.setTempo(rate, context.tempo, context.sampleRate * 60.0 / context.tempo);
                fx->delay.setDelayTime(fx->delay.storedDelayTime());
                fx->delayRate = rate;
                fx->delayTempo = context.tempo;
            }
            fx->delay.process(input, pair, count, context.outputChannels);
            break;
        }
        default:
            break;  // NO FX and values beyond the list leave the strip unchanged
    }
}

}  // namespace skinthunder
