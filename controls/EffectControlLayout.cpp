#include "controls/EffectControlLayout.h"

#include <array>

#include "engine/ParameterIds.h"

namespace skinthunder {
namespace {

using Controls = std::vector<EffectControl>;

const std::array<Controls, kEffectTypeCount>& layouts() {
    static const std::array<Controls, kEffectTypeCount> table = {
        Controls{},  // NO FX: an empty page
        Controls{{param::kFilterType, "TYPE", kOptionMenuControl},
                 {param::kFilterCutoff, "CUTOFF", kKnobControl},
                 {param::kFilterResonance, "RESONANCE", kKnobControl},
                 {param::kFilterEnvelope, "ENVELOPE", kKnobControl}},
        Controls{{param::kReverbDry, "DRY", kKnobControl},
                 {param::kReverbWet, "WET", kKnobControl},
                 {param::kReverbSize, "ROOM SIZE", kKnobControl},
                 {param::kReverbLowCut, "LO CUT", kKnobControl},
                 {param::kReverbHighCut, "HI CUT", kKnobControl}},
        Controls{{param::kSynthverbDry, "DRY", kKnobControl},
                 {param::kSynthverbWet, "WET", kKnobControl},
                 {param::kSynthverbSize, "ROOM SIZE", kKnobControl},
                 {param::kSynthverbFilter, "ABSORPTION", kKnobControl}},
        Controls{{param::kOverdriveGain, "DRIVE", kKnobControl}, {param::kOverdriveDryWet, "DRY/WET", kKnobControl}},
        Controls{{param::kFourBandFuzzLowDrive, "LO DRIVE", kKnobControl},
                 {param::kFourBandFuzzLowMidDrive, "LO MID DRIVE", kKnobControl},
                 {param::kFourBandFuzzHighMidDrive, "HI MID DRIVE", kKnobControl},
                 {param::kFourBandFuzzHighDrive, "HI DRIVE", kKnobControl}},
        Controls{{param::kDistofuzzDrive, "DRIVE", kKnobControl}, {param::kDistofuzzGain, "GAIN", kKnobControl}},
        Controls{{param::kRageclipDrive, "DRIVE", kKnobControl}, {param::kRageclipTune, "TUNE", kKnobControl}},
        Controls{{param::kChorusMix, "LEVEL", kKnobControl},
                 {param::kChorusDelay, "DELAY", kKnobControl},
                 {param::kChorusRate, "RATE", kKnobControl},
                 {param::kChorusDepth, "DEPTH", kKnobControl},
                 {param::kChorusSpread, "SPREAD", kKnobControl}},
        // Depth before feedback, although their blocks lie the other way round.
        Controls{{param::kPhaserRate, "RATE", kKnobControl},
                 {param::kPhaserDepth, "DEPTH", kKnobControl},
                 {param::kPhaserFeedback, "FEEDBACK", kKnobControl}},
        Controls{{param::kFlangerMix, "DRY/WET", kKnobControl},
                 {param::kFlangerDelay, "DELAY", kKnobControl},
                 {param::kFlangerRate, "RATE", kKnobControl},
                 {param::kFlangerDepth, "DEPTH", kKnobControl},
                 {param::kFlangerFeedback, "FEEDBACK", kKnobControl}},
        Controls{{param::kDelayVolume, "VOLUME", kKnobControl},
                 {param::kDelayTime, "TIME", kKnobControl},
                 {param::kDelayFeedback, "FEEDBACK", kKnobControl},
                 {param::kDelayTone, "FILTER", kKnobControl},
                 {param::kDelayPingPong, "PINGPONG", kToggleButtonControl},
                 {param::kDelaySync, "SYNC", kToggleButtonControl}},
    };
    return table;
}

}  // namespace

const std::vector<EffectControl>& EffectControlLayout::controls(int32_t type) {
    static const Controls none;
    return type >= 0 && type < kEffectTypeCount ? layouts()[static_cast<size_t>(type)] : none;
}

const std::vector<std::string>& EffectControlLayout::optionTexts(int32_t baseId) {
    static const std::vector<std::string> filterTypes = {"LP", "HP", "BP"};
    static const std::vector<std::string> none;
    return baseId == param::kFilterType ? filterTypes : none;
}

const std::vector<EffectType>& EffectControlLayout::pageOrder() {
    static const std::vector<EffectType> order = {kNoFx,   kReverb, kSynthverb, kDistofuzz, kRageclip, kFourBandFuzz,
                                                  kChorus, kFilter, kOverdrive, kFlanger,   kDelay,    kPhaser};
    return order;
}

std::vector<int32_t> EffectControlLayout::baseIds(int32_t type) {
    std::vector<int32_t> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.baseId);
    return out;
}

std::vector<std::string> EffectControlLayout::captions(int32_t type) {
    std::vector<std::string> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.caption);
    return out;
}

std::vector<ControlKind> EffectControlLayout::kinds(int32_t type) {
    std::vector<ControlKind> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.kind);
    return out;
}

}  // namespace skinthunder
