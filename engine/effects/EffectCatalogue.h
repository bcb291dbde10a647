#pragma once

// Every effect type described once, as constant data: the name its menus show, its
// parameters (ids, keys, defaults, how their values read as text) and the controls of its
// page. The engine's effect slots and starting values, the parameter table, the effect pages
// and the value texts all read these rows and restate none of it. No SDK or GUI type.
//
// The rows are in page order (NO FX first), which is also the order in which hosts list the
// effect parameters and the order of their id blocks. A row's parameters are in the order
// hosts list them; the effect's own parameter k is the k-th block of 16 ids from the row's
// lowest id (StripEffects hands them over by that rule).

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/EffectType.h"
#include "engine/EngineLimits.h"
#include "engine/ParameterIds.h"

namespace skinthunder {

// How a parameter's value reads as text while it is edited; the editor's value texts pick
// their formatter by it. `none`: the parameter shows no text.
enum class ValueTextKind : int32_t {
    none,
    decibels,
    semitones,
    pan,
    percent,
    roomSize,
    cutoffHertz,
    chorusDelay,
    chorusRate,
    dryWet,
    flangerDelay,
    delayTime,
    delayTone,
    phaserRate,
};

// The kind of a page's control. Any other value produces no control.
enum ControlKind : int32_t { kKnobControl = 0, kOptionMenuControl = 1, kToggleButtonControl = 2 };

// A constant list inside the catalogue (a pointer to a constant array and its length).
template <typename T>
struct CatalogueList {
    const T* items = nullptr;
    int32_t count = 0;

    constexpr const T* begin() const { return items; }
    constexpr const T* end() const { return items + count; }
    constexpr int32_t size() const { return count; }
    constexpr bool empty() const { return count == 0; }
    constexpr const T& operator[](int32_t index) const { return items[index]; }
};

template <typename T, size_t N>
constexpr CatalogueList<T> listOf(const T (&items)[N]) {
    return {items, static_cast<int32_t>(N)};
}

// One block of 16 per-strip effect parameters (strip s at baseId + s).
struct EffectParameter {
    int32_t baseId;
    const char* key;       // the title format hosts see, "%d" standing for the strip 1..16
    double defaultValue;   // the default the parameter reports to hosts
    double engineDefault;  // the engine's starting value (differs for three parameters)
    ValueTextKind valueText;
};

// One control of an effect's page: the parameter block it edits (its tag is baseId + strip),
// the caption under it, its kind and, for an option menu, the entries in order.
struct EffectControl {
    int32_t baseId;
    const char* caption;
    ControlKind kind;
    CatalogueList<const char*> options = {};
};

struct EffectDescription {
    EffectType type;
    const char* name;                           // as the type menus show it
    CatalogueList<EffectParameter> parameters;  // in host order
    CatalogueList<EffectControl> controls;      // left to right on the page

    // The row's lowest id and the end of its last block; the effect's parameter k is the
    // block at firstId() + 16 k.
    constexpr int32_t firstId() const {
        int32_t first = param::kCount;
        for (const EffectParameter& p : parameters)
            first = p.baseId < first ? p.baseId : first;
        return first;
    }
    constexpr int32_t idsEnd() const { return firstId() + kStripCount * parameters.size(); }
};

namespace effectrows {

// A single-precision constant widened to double, as the engine's starting values hold it.
constexpr double single(float value) {
    return static_cast<double>(value);
}

using V = ValueTextKind;

inline constexpr EffectParameter kReverbParameters[] = {
    {param::kReverbDry, "rev3dry-%d", 1.0, 1.0, V::percent},
    {param::kReverbWet, "rev3wet-%d", 0.5, 0.5, V::percent},
    {param::kReverbSize, "rev3size-%d", 0.66, single(0.66f), V::roomSize},
    {param::kReverbLowCut, "rev3locut-%d", 0.85, single(0.85f), V::cutoffHertz},
    {param::kReverbHighCut, "rev3hicut-%d", 0.15, single(0.15f), V::cutoffHertz},
};
inline constexpr EffectControl kReverbControls[] = {
    {param::kReverbDry, "DRY", kKnobControl},        {param::kReverbWet, "WET", kKnobControl},
    {param::kReverbSize, "ROOM SIZE", kKnobControl}, {param::kReverbLowCut, "LO CUT", kKnobControl},
    {param::kReverbHighCut, "HI CUT", kKnobControl},
};

// The engine starts its dry and wet higher than the defaults hosts are told.
inline constexpr EffectParameter kSynthverbParameters[] = {
    {param::kSynthverbDry, "rev1dry-%d", 0.5, 1.0, V::percent},
    {param::kSynthverbWet, "rev1wet-%d", 0.2, single(0.6f), V::percent},
    {param::kSynthverbSize, "rev1size-%d", 0.5, 0.5, V::roomSize},
    {param::kSynthverbFilter, "rev1filter-%d", 0.5, 0.5, V::percent},
};
inline constexpr EffectControl kSynthverbControls[] = {
    {param::kSynthverbDry, "DRY", kKnobControl},
    {param::kSynthverbWet, "WET", kKnobControl},
    {param::kSynthverbSize, "ROOM SIZE", kKnobControl},
    {param::kSynthverbFilter, "ABSORPTION", kKnobControl},
};

// Hosts list the gain before the drive, although the drive's block comes first.
inline constexpr EffectParameter kDistofuzzParameters[] = {
    {param::kDistofuzzGain, "fuzzgain-%d", 0.8, single(0.8f), V::percent},
    {param::kDistofuzzDrive, "fuzzdrive-%d", 0.5, 0.5, V::percent},
};
inline constexpr EffectControl kDistofuzzControls[] = {
    {param::kDistofuzzDrive, "DRIVE", kKnobControl},
    {param::kDistofuzzGain, "GAIN", kKnobControl},
};

inline constexpr EffectParameter kRageclipParameters[] = {
    {param::kRageclipDrive, "clipdrive-%d", 0.5, 0.5, V::percent},
    {param::kRageclipTune, "cliptune-%d", 0.5, 0.5, V::percent},
};
inline constexpr EffectControl kRageclipControls[] = {
    {param::kRageclipDrive, "DRIVE", kKnobControl},
    {param::kRageclipTune, "TUNE", kKnobControl},
};

inline constexpr EffectParameter kFourBandFuzzParameters[] = {
    {param::kFourBandFuzzLowDrive, "fuzzeqldrive-%d", 0.6, single(0.6f), V::percent},
    {param::kFourBandFuzzLowMidDrive, "fuzzeqlmdrive-%d", 0.6, single(0.6f), V::percent},
    {param::kFourBandFuzzHighMidDrive, "fuzzeqhmdrive-%d", 0.4, single(0.4f), V::percent},
    {param::kFourBandFuzzHighDrive, "fuzzeqhdrive-%d", 0.6, single(0.6f), V::percent},
};
inline constexpr EffectControl kFourBandFuzzControls[] = {
    {param::kFourBandFuzzLowDrive, "LO DRIVE", kKnobControl},
    {param::kFourBandFuzzLowMidDrive, "LO MID DRIVE", kKnobControl},
    {param::kFourBandFuzzHighMidDrive, "HI MID DRIVE", kKnobControl},
    {param::kFourBandFuzzHighDrive, "HI DRIVE", kKnobControl},
};

inline constexpr EffectParameter kChorusParameters[] = {
    {param::kChorusMix, "chorusmix-%d", 0.7, single(0.7f), V::percent},
    {param::kChorusDelay, "chorusdelay-%d", 0.4, single(0.4f), V::chorusDelay},
    {param::kChorusRate, "chorusrate-%d", 0.3, single(0.3f), V::chorusRate},
    {param::kChorusDepth, "chorusdepth-%d", 0.12, single(0.12f), V::percent},
    {param::kChorusSpread, "chorusspread-%d", 0.0, 0.0, V::percent},
};
inline constexpr EffectControl kChorusControls[] = {
    {param::kChorusMix, "LEVEL", kKnobControl},     {param::kChorusDelay, "DELAY", kKnobControl},
    {param::kChorusRate, "RATE", kKnobControl},     {param::kChorusDepth, "DEPTH", kKnobControl},
    {param::kChorusSpread, "SPREAD", kKnobControl},
};

inline constexpr EffectParameter kFilterParameters[] = {
    {param::kFilterType, "filtertype-%d", 0.0, 0.0, V::none},
    {param::kFilterCutoff, "filtercutoff-%d", 1.0, 1.0, V::cutoffHertz},
    {param::kFilterResonance, "filterres-%d", 0.0, 0.0, V::percent},
    {param::kFilterEnvelope, "filterenv-%d", 0.0, 0.0, V::percent},
};
inline constexpr const char* kFilterTypeTexts[] = {"LP", "HP", "BP"};
inline constexpr EffectControl kFilterControls[] = {
    {param::kFilterType, "TYPE", kOptionMenuControl, listOf(kFilterTypeTexts)},
    {param::kFilterCutoff, "CUTOFF", kKnobControl},
    {param::kFilterResonance, "RESONANCE", kKnobControl},
    {param::kFilterEnvelope, "ENVELOPE", kKnobControl},
};

// The engine starts its drive at half while hosts are told 0.
inline constexpr EffectParameter kOverdriveParameters[] = {
    {param::kOverdriveGain, "overdrivegain-%d", 0.0, 0.5, V::percent},
    {param::kOverdriveDryWet, "overdriveDW-%d", 0.5, 0.5, V::dryWet},
};
inline constexpr EffectControl kOverdriveControls[] = {
    {param::kOverdriveGain, "DRIVE", kKnobControl},
    {param::kOverdriveDryWet, "DRY/WET", kKnobControl},
};

inline constexpr EffectParameter kFlangerParameters[] = {
    {param::kFlangerMix, "flangermix-%d", 0.47, single(0.47f), V::dryWet},
    {param::kFlangerDelay, "flangerdelay-%d", 0.1, single(0.1f), V::flangerDelay},
    {param::kFlangerRate, "flangerrate-%d", 0.2, single(0.2f), V::percent},
    {param::kFlangerDepth, "flangerdepth-%d", 0.9, single(0.9f), V::percent},
    {param::kFlangerFeedback, "flangerfeedback-%d", 0.75, single(0.75f), V::percent},
};
inline constexpr EffectControl kFlangerControls[] = {
    {param::kFlangerMix, "DRY/WET", kKnobControl},       {param::kFlangerDelay, "DELAY", kKnobControl},
    {param::kFlangerRate, "RATE", kKnobControl},         {param::kFlangerDepth, "DEPTH", kKnobControl},
    {param::kFlangerFeedback, "FEEDBACK", kKnobControl},
};

inline constexpr EffectParameter kDelayParameters[] = {
    {param::kDelayMix, "delaymix-%d", 0.5, 0.5, V::dryWet},
    {param::kDelayVolume, "delayvol-%d", 0.75, 0.75, V::decibels},
    {param::kDelayTime, "delaytime-%d", 0.5, 0.5, V::delayTime},
    {param::kDelayFeedback, "delayfdbk-%d", 0.25, 0.25, V::percent},
    {param::kDelayTone, "delaytune-%d", 0.5, 0.5, V::delayTone},
    {param::kDelayPingPong, "delayping-%d", 0.0, 0.0, V::none},
    {param::kDelaySync, "delaysync-%d", 1.0, 1.0, V::none},
};
// The mix has no control on the page.
inline constexpr EffectControl kDelayControls[] = {
    {param::kDelayVolume, "VOLUME", kKnobControl},
    {param::kDelayTime, "TIME", kKnobControl},
    {param::kDelayFeedback, "FEEDBACK", kKnobControl},
    {param::kDelayTone, "FILTER", kKnobControl},
    {param::kDelayPingPong, "PINGPONG", kToggleButtonControl},
    {param::kDelaySync, "SYNC", kToggleButtonControl},
};

inline constexpr EffectParameter kPhaserParameters[] = {
    {param::kPhaserRate, "phaserrate-%d", 0.5, 0.5, V::phaserRate},
    {param::kPhaserFeedback, "phaserfeedback-%d", 0.7, 0.7, V::percent},
    {param::kPhaserDepth, "phaserdepth-%d", 0.95, 0.95, V::percent},
};
// Depth before feedback, although their blocks lie the other way round.
inline constexpr EffectControl kPhaserControls[] = {
    {param::kPhaserRate, "RATE", kKnobControl},
    {param::kPhaserDepth, "DEPTH", kKnobControl},
    {param::kPhaserFeedback, "FEEDBACK", kKnobControl},
};

}  // namespace effectrows

// The rows, in page order.
inline constexpr EffectDescription kEffectCatalogue[] = {
    {kNoFx, "NO FX", {}, {}},
    {kReverb, "REVERB", listOf(effectrows::kReverbParameters), listOf(effectrows::kReverbControls)},
    {kSynthverb, "SYNTHVERB", listOf(effectrows::kSynthverbParameters), listOf(effectrows::kSynthverbControls)},
    {kDistofuzz, "DISTOFUZZ", listOf(effectrows::kDistofuzzParameters), listOf(effectrows::kDistofuzzControls)},
    {kRageclip, "RAGECLIP", listOf(effectrows::kRageclipParameters), listOf(effectrows::kRageclipControls)},
    {kFourBandFuzz, "4BAND-FUZZ", listOf(effectrows::kFourBandFuzzParameters),
     listOf(effectrows::kFourBandFuzzControls)},
    {kChorus, "ST CHORUS", listOf(effectrows::kChorusParameters), listOf(effectrows::kChorusControls)},
    {kFilter, "FILTER", listOf(effectrows::kFilterParameters), listOf(effectrows::kFilterControls)},
    {kOverdrive, "OVERDRIVE", listOf(effectrows::kOverdriveParameters), listOf(effectrows::kOverdriveControls)},
    {kFlanger, "FLANGER", listOf(effectrows::kFlangerParameters), listOf(effectrows::kFlangerControls)},
    {kDelay, "DELAY", listOf(effectrows::kDelayParameters), listOf(effectrows::kDelayControls)},
    {kPhaser, "PHASER", listOf(effectrows::kPhaserParameters), listOf(effectrows::kPhaserControls)},
};

// The row of a type; null for values outside the types.
constexpr const EffectDescription* findEffect(int32_t type) {
    for (const EffectDescription& row : kEffectCatalogue)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The parameter block holding `id` (any strip's id of it); null for ids of no effect.
constexpr const EffectParameter* findEffectParameter(int32_t id) {
    for (const EffectDescription& row : kEffectCatalogue)
        for (const EffectParameter& p : row.parameters)
            if (id >= p.baseId && id < p.baseId + kStripCount)
                return &p;
    return nullptr;
}

// The effect parameters' ids lie from the lowest row's first id up to the highest row's
// last block (ids without a parameter between rows included).
constexpr int32_t firstEffectParameterId() {
    int32_t first = param::kCount;
    for (const EffectDescription& row : kEffectCatalogue)
        if (!row.parameters.empty() && row.firstId() < first)
            first = row.firstId();
    return first;
}
constexpr int32_t effectParameterIdsEnd() {
    int32_t end = 0;
    for (const EffectDescription& row : kEffectCatalogue)
        if (!row.parameters.empty() && row.idsEnd() > end)
            end = row.idsEnd();
    return end;
}
inline constexpr int32_t kFirstEffectParameterId = firstEffectParameterId();
inline constexpr int32_t kEffectParameterIdsEnd = effectParameterIdsEnd();

// The names the type menus show, by EffectType.
constexpr std::array<const char*, kEffectTypeCount> effectNamesByType() {
    std::array<const char*, kEffectTypeCount> names{};
    for (const EffectDescription& row : kEffectCatalogue)
        names[static_cast<size_t>(row.type)] = row.name;
    return names;
}
inline constexpr std::array<const char*, kEffectTypeCount> kEffectNames = effectNamesByType();

namespace effectrows {

// Every type has exactly one row.
constexpr bool everyTypeOnce() {
    if (std::size(kEffectCatalogue) != static_cast<size_t>(kEffectTypeCount))
        return false;
    for (int32_t type = 0; type < kEffectTypeCount; ++type) {
        int32_t rows = 0;
        for (const EffectDescription& row : kEffectCatalogue)
            rows += row.type == type ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return true;
}

// A row's blocks are the consecutive blocks from its lowest id (each exactly once), and
// every page control edits one of the row's own parameters.
constexpr bool rowIsWellFormed(const EffectDescription& row) {
    const int32_t first = row.firstId();
    for (int32_t k = 0; k < row.parameters.size(); ++k) {
        int32_t found = 0;
        for (const EffectParameter& p : row.parameters)
            found += p.baseId == first + kStripCount * k ? 1 : 0;
        if (found != 1)
            return false;
    }
    for (const EffectControl& control : row.controls) {
        bool own = false;
        for (const EffectParameter& p : row.parameters)
            own = own || p.baseId == control.baseId;
        if (!own || (control.kind == kOptionMenuControl) == control.options.empty())
            return false;
    }
    return true;
}

// Rows follow each other in id order without sharing an id, inside the parameter ids.
constexpr bool rowsInIdOrder() {
    int32_t end = 0;
    for (const EffectDescription& row : kEffectCatalogue) {
        if (!rowIsWellFormed(row))
            return false;
        if (row.parameters.empty())
            continue;
        if (row.firstId() < end)
            return false;
        end = row.idsEnd();
    }
    return end <= param::kCount;
}

static_assert(everyTypeOnce(), "every effect type needs exactly one catalogue row");
static_assert(rowsInIdOrder(), "catalogue rows must lie in id order, their blocks consecutive");

}  // namespace effectrows

}  // namespace skinthunder
