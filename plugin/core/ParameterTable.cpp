#include "plugin/core/ParameterTable.h"

#include <cstdio>

#include "engine/SkinthunderSynth.h"
#include "engine/effects/EffectCatalogue.h"

namespace skinthunder {
namespace {

using namespace paramflags;

// One block of 16 per-strip parameters.
struct StripBlock {
    int base;
    const char* key;  // with "%d" for the strip number 1..16
    double defaultValue;
    int32_t flags;
    double lastStripDefault;  // the default of strip 16 (only "loop-%d" and "stripmode-%d" differ)
};

constexpr StripBlock block(int base, const char* key, double defaultValue, int32_t flags = kAutomatable) {
    return {base, key, defaultValue, flags, defaultValue};
}

// Host order, step 2: per strip, the mixer parameters.
constexpr StripBlock kMixerBlocks[] = {
    block(param::kVolume, "Volume %d", 1.0),
    block(param::kPitch, "Pitch %d", 0.5),
    block(param::kPan, "Pan %d", 0.5),
    block(param::kAttack, "Attack %d", 0.0),
    block(param::kRelease, "Release %d", 0.0),
    block(param::kMute, "Mute %d", 0.0),
    block(param::kSolo, "Solo %d", 0.0),
    block(param::kOutIndex, "Out index %d", 0.0),
    block(param::kResampleMode, "Resmp mode %d", 1.0),
    block(param::kSampleZoom, "samplezoom%d", 1.0, kHiddenReadOnly),
    block(param::kSamplePos, "samplepos%d", 0.0, kHiddenReadOnly),
};

// A single (global) parameter.
struct Single {
    int id;
    const char* title;
    double defaultValue;
    int32_t flags;
};

// Host order, step 3 (the list parameter "AntiAlias" is made separately at its place).
constexpr Single kGlobalSingles[] = {
    {param::kMasterVolume, "Volume", 1.0, kAutomatable},
    {param::kTune, "Tune", 0.5, kAutomatable},
    {param::kSelectPad, "SelectPad", 0.0, kHidden},
    {param::kPitchBend, "PitchBend", 0.0, kAutomatable},
    {param::kTransposeMidiOut, "TransposeMidoOut", 0.0, kAutomatable},
    {param::kAntiAlias, "AntiAlias", 1.0, kAutomatable},
    {param::kVeloSens, "VeloSens", 0.0, kAutomatable},
    {param::kTuneRange, "TuneRange", 1.0, kAutomatable},
    {param::kPadVelocity, "PadVelocity", 1.0, kAutomatable},
    {param::kKnobSpeed, "Knob Speed", 1.0, kAutomatable},
    {param::kTabSettings, "TabSettings", 0.0, kAutomatable},
    {param::kRandomKit, "RANDOM!", 0.0, kAutomatable},
    {param::kLeftTab, "leftTab", 0.0, kHidden},
    {param::kWavDisplay, "wav display", 1.0 / 3.0, kAutomatable},
};

// Host order, step 4: per strip, the sample settings.
constexpr StripBlock kSampleBlocks[] = {
    {param::kStripMode, "stripmode-%d", 0.0, kAutomatable, 1.0},
    block(param::kStretchMode, "stretchmode-%d", 0.0),
    block(param::kPlayMode, "playmode-%d", 0.0),
    {param::kLoop, "loop-%d", 0.0, kAutomatable, 1.0},
    block(param::kLoopStart, "loopstart-%d", 0.0),
    block(param::kLoopEnd, "loopend-%d", 1.0),
    block(param::kStart, "start-%d", 0.0),
    block(param::kEnd, "end-%d", 1.0),
    block(param::kBarLength, "barlen-%d", 0.0),
};

// Host order, step 5.
constexpr Single kNoteSeqEditSingle = {param::kNoteSeqEdit, "noteseqedit", 0.0, kAutomatable};

// Host order, step 6: per strip, the effect slots and the strip's tab pages.
constexpr StripBlock kSlotBlocks[] = {
    block(param::kFxType, "fx1Id-%d", 0.0, kHidden),
    block(param::kFxType + kStripCount, "fx2Id-%d", 0.0, kHidden),
    block(param::kFxType + 2 * kStripCount, "fx3Id-%d", 0.0, kHidden),
    block(param::kFxBypass, "fx1bypass-%d", 0.0),
    block(param::kFxBypass + kStripCount, "fx2bypass-%d", 0.0),
    block(param::kFxBypass + 2 * kStripCount, "fx3bypass-%d", 0.0),
    block(param::kTabStrip, "TabStrip-%d", 0.0, kHidden),
    block(param::kTabFx, "TabFX-%d", 0.0, kHidden),
};

// Host order, step 7: per strip, the effect parameters, row by row of the catalogue.
std::vector<StripBlock> effectBlocks() {
    std::vector<StripBlock> blocks;
    for (const EffectDescription& row : kEffectCatalogue)
        for (const EffectParameter& parameter : row.parameters)
            blocks.push_back(block(parameter.baseId, parameter.key, parameter.defaultValue));
    return blocks;
}

// Host order, step 8.
constexpr Single kPreviewSingles[] = {
    {param::kSetFolderOnImport, "SetFolderOnImport", 0.0, kAutomatable},
    {param::kAutoSetStripName, "AutoSetStripName", 0.0, kAutomatable},
    {param::kPreviewVolume, "previewsmpvol", 1.0, kAutomatable},
    {param::kPreviewOut, "previewsmpout", 0.0, kAutomatable},
    {param::kAutoPlayPreview, "autoplaypreview", 0.0, kAutomatable},
    {param::kMiddleC, "middleC", 1.0, kAutomatable},
};

// "dB" for the strip volumes and the master volume, "%" for the knob speed.
std::string unitsOf(int id) {
    if ((id >= param::kVolume && id < param::kVolume + kStripCount) || id == param::kMasterVolume)
        return "dB";
    if (id == param::kKnobSpeed)
        return "%";
    return {};
}

ParameterEntry makeEntry(int id, std::string key, std::string title, int strip, double defaultValue, int32_t flags) {
    ParameterEntry entry;
    entry.id = id;
    entry.key = std::move(key);
    entry.title = std::move(title);
    entry.strip = strip;
    entry.defaultValue = defaultValue;
    // A parameter starts at the engine's own starting value, which differs from its published
    // default for a few ids: a host reads from the controller what the engine plays, and never
    // hands the engine the default in its place (as hosts that push their copies of the values
    // back when they restore a session do).
    entry.initialValue = SkinthunderSynth::startingValue(id);
    entry.flags = flags;
    entry.units = unitsOf(id);
    return entry;
}

ParameterEntry stripEntry(const StripBlock& b, int strip) {
    char title[64];
    std::snprintf(title, sizeof(title), b.key, strip + 1);
    const double defaultValue = strip == kStripCount - 1 ? b.lastStripDefault : b.defaultValue;
    return makeEntry(b.base + strip, b.key, title, strip, defaultValue, b.flags);
}

ParameterEntry singleEntry(const Single& s) {
    ParameterEntry entry = makeEntry(s.id, s.title, s.title, -1, s.defaultValue, s.flags);
    if (s.id == param::kAntiAlias) {
        // The one list parameter: "OFF", "ON", "ON" by default.
        entry.listEntries = {"OFF", "ON"};
        entry.stepCount = 1;
    }
    return entry;
}

template <typename Blocks>
void appendStripMajor(std::vector<ParameterEntry>& out, const Blocks& blocks) {
    for (int strip = 0; strip < kStripCount; ++strip)
        for (const StripBlock& b : blocks)
            out.push_back(stripEntry(b, strip));
}

}  // namespace

ParameterTable::ParameterTable() {
    entries.reserve(kParameterCount);
    appendStripMajor(entries, kMixerBlocks);
    for (const Single& s : kGlobalSingles)
        entries.push_back(singleEntry(s));
    appendStripMajor(entries, kSampleBlocks);
    entries.push_back(singleEntry(kNoteSeqEditSingle));
    appendStripMajor(entries, kSlotBlocks);
    appendStripMajor(entries, effectBlocks());
    for (const Single& s : kPreviewSingles)
        entries.push_back(singleEntry(s));

    indexById.assign(param::kCount, -1);
    for (size_t i = 0; i < entries.size(); ++i)
        indexById[static_cast<size_t>(entries[i].id)] = static_cast<int>(i);
}

const ParameterTable& ParameterTable::get() {
    static const ParameterTable table;
    return table;
}

const ParameterEntry* ParameterTable::find(int id) const {
    const int index = hostIndexOf(id);
    return index < 0 ? nullptr : &entries[static_cast<size_t>(index)];
}

int ParameterTable::hostIndexOf(int id) const {
    if (!param::isValid(id))
        return -1;
    return indexById[static_cast<size_t>(id)];
}

bool ParameterTable::isParameterHole(int id) {
    return id == 183 || id == 186 || id == 187 || id == 189 || (id >= 995 && id <= 1010) || (id >= 1171 && id <= 1177);
}

}  // namespace skinthunder
