#include "engine/SkinthunderSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Sample.h"
#include "engine/StripEffects.h"
#include "engine/Voice.h"
#include "engine/effects/EffectCatalogue.h"
#include "engine/effects/FadeTable.h"
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/DebugOutput.h"
#include "platform/rspl/InterpPack.h"
#include "platform/os/FileSystem.h"

namespace skinthunder {

namespace {

// The engine's starting values (every other id starts at 0); the effect parameters' values
// are in their catalogue rows.
struct DefaultBlock {
    int32_t base;
    double value;
};

constexpr DefaultBlock kStripBlockDefaults[] = {
    {param::kVolume, 1.0},
    {param::kPitch, 0.5},
    {param::kPan, 0.5},
    {param::kSampleZoom, 1.0},
    {param::kResampleMode, 1.0},
    {param::kLoopEnd, 1.0},
    {param::kEnd, 1.0},
};

constexpr DefaultBlock kGlobalDefaults[] = {
    {param::kMasterVolume, 1.0},     {param::kTune, 0.5},         {param::kAntiAlias, 1.0},
    {param::kTuneRange, 1.0},        {param::kPadVelocity, 1.0},  {param::kKnobSpeed, 1.0},
    {param::kWavDisplay, 1.0 / 3.0}, {param::kUnlistedOne, 1.0}, {param::kPreviewVolume, 1.0},
    {param::kMiddleC, 1.0},
};

constexpr int32_t kLastStrip = SkinthunderSynth::kStripCount - 1;

bool inRange(int32_t id, int32_t base, int32_t blocks = 1) {
    return id >= base && id < base + 16 * blocks;
}

// A tempo so slow or so fast that no music has it (a beat of ages, or of a few samples)
// would drive the sequencers' frame arithmetic out of range: it counts as no tempo.
bool isMusicalTempo(double tempo) {
    return tempo >= kMinTempo && tempo <= kMaxTempo;
}

}  // namespace

SkinthunderSynth::SkinthunderSynth() {
    // Voices, effects, crossfades and sequencers exist from construction on; nothing on
    // the render path ever creates one.
    for (auto& strip : effects)
        strip = std::make_unique<StripEffects>();
    for (auto& fade : crossfades)
        fade = std::make_unique<FadeTable>();
    for (int32_t s = 0; s < kStripCount; ++s) {
        players[s] = std::make_unique<PatternPlayer>(s);
        stepPatterns[s].strip = s;
        stepPatterns[s].stepCount = 16;
    }
    for (auto& voice : voices)
        voice = std::make_unique<Voice>(rspl::InterpPack::shared());
    sampleView = std::make_unique<SampleDisplayBlock>();
    *sampleView = SampleDisplayBlock{};

    // The process's locale is the host's: on Linux paths are already UTF-8 bytes, so the
    // engine does not switch the locale (that would change the host's number formatting).

    SettingsData settings;
    const std::string settingsPath = settingsFilePath();
    {
        SettingsFile file(settingsPath);
        if (!file.read(settings)) {
            // Create the file empty when it does not exist yet; an existing file that
            // cannot be read is left alone.
            if (!os::fileExists(settingsPath) && !getSettingsFolder().empty())
                file.write(settings);
        }
    }

    buildBuiltInKit();

    for (int32_t id = 0; id < param::kCount; ++id)
        params.set(id, startingValue(id));
    for (int32_t s = 0; s < kStripCount; ++s)
        effects[s]->syncParameters(params, s);
    for (int32_t s = 0; s < kStripCount; ++s)
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            slotType[slot][s] = 0;

    resetNoteTable();
    noteEvents.clear();
    masterRing.clear();
    for (ScopeRing& ring : stripRings)
        ring.clear();

    SettingsSection& plugin = settings.get("Plugin");
    for (int32_t s = 0; s < kStripCount; ++s) {
        const std::string& folder = plugin.get("samplepath" + std::to_string(s));
        if (!folder.empty()) {
            {
                std::lock_guard<std::mutex> lock(stripMutex);
                stripFolders[s] = folder;
            }
            scanStripFolder(folder, s);
        }
    }
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        for (int32_t s = 0; s < kStripCount; ++s) {
            stripRandomFlags[s].store(1, std::memory_order_relaxed);
            const std::string& value = plugin.get("israndom" + std::to_string(s));
            if (!value.empty())
                stripRandomFlags[s].store(static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)),
                                          std::memory_order_relaxed);
        }
        for (int32_t s = 0; s < kStripCount; ++s) {
            stripNames[s] = std::to_string(s + 1);
            stripColors[s] = "#1CACF5FF";
        }
        iniRandom = !plugin.get("random").empty();
    }

    loadStartupPreset();
}

SkinthunderSynth::~SkinthunderSynth() {
    saveNoteTable();
    // A task that has not begun sees the cleared flag and does nothing; a running one
    // finishes its current step.
    taskBusy.exchange(false);
    if (task.valid())
        task.wait();
    for (auto& slot : slots)
        delete slot.exchange(nullptr);
    for (Sample* sample : retiredSamples)
        delete sample;
    delete previewSample.exchange(nullptr);
}

void SkinthunderSynth::prepare(double sampleRate, int32_t maxBlockSize) {
    // No audio runs here: a restored state's waiting side effects are done first.
    takeHandedOverParameters();
    // A rate no effect can be designed for, or a block no buffer should be made for, is
    // never taken: the engine runs at 44100 Hz, or with the largest block there is.
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate))
        sampleRate = 44100.0;
    maxBlockSize = std::clamp<int32_t>(maxBlockSize, 1, kMaxBlockSize);
    const bool sizeChanged = maxBlockSize != currentMaxBlockSize || !masterMix;
    currentSampleRate = sampleRate;
    currentMaxBlockSize = maxBlockSize;

    for (auto& voice : voices)
        voice->prepare(sampleRate, maxBlockSize);

    if (sizeChanged) {
        const auto zeroed = [maxBlockSize]() {
            auto buffer = std::make_unique<float[]>(static_cast<size_t>(maxBlockSize));
            std::fill(buffer.get(), buffer.get() + maxBlockSize, 0.0f);
            return buffer;
        };
        masterMix = zeroed();
        for (int32_t s = 0; s < kStripCount; ++s) {
            stripScopes[s] = zeroed();
            stripBuffers[s][0] = zeroed();
            stripBuffers[s][1] = zeroed();
        }
        stripDirtyFrames.fill(0);
        scopeDirtyFrames.fill(0);
        masterMixDirtyFrames = 0;
    }

    for (auto& strip : effects)
        strip->prepare(sampleRate, maxBlockSize);

    panCoefficient = std::exp(-2.0f * 3.14159265359f / (static_cast<float>(sampleRate) * 0.01f));
    for (auto& state : panState)
        state = {0.0f, 0.0f};
    panTargetsFor.fill(std::nanf(""));

    setSequencerTempo(sampleRate, sequencerTempo);
}

bool SkinthunderSynth::applyParameter(int32_t id, double value) {
    if (!param::isValid(id) || !std::isfinite(value))
        return false;
    const double previous = params[id];
    if (previous == value)
        return false;
    params.set(id, value);
    actOnParameter(id, value);
    return true;
}

double SkinthunderSynth::startingValue(int32_t id) {
    static const std::array<double, param::kCount> values = [] {
        std::array<double, param::kCount> v{};
        for (const DefaultBlock& block : kStripBlockDefaults)
            for (int32_t s = 0; s < kStripCount; ++s)
                v[block.base + s] = block.value;
        for (const EffectDescription& row : kEffectCatalogue)
            for (const EffectParameter& parameter : row.parameters)
                for (int32_t s = 0; s < kStripCount; ++s)
                    v[parameter.baseId + s] = parameter.engineDefault;
        for (const DefaultBlock& single : kGlobalDefaults)
            v[single.base] = single.value;
        v[param::kLoop + kLastStrip] = 1.0;
        v[param::kStripMode + kLastStrip] = 1.0;
        return v;
    }();
    return param::isValid(id) ? values[id] : 0.0;
}

bool SkinthunderSynth::applyParameterOnMainThread(int32_t id, double value) {
    if (!param::isValid(id) || !std::isfinite(value) || params[id] == value)
        return false;
    storeOnMainThread(id, &value, 1);
    return true;
}

void SkinthunderSynth::storeOnMainThread(int32_t first, const double* values, int32_t count) {
    if (!processing.load(std::memory_order_acquire)) {
        // No audio runs: what an earlier change handed to a block that never came is done
        // first, so these changes start from it.
        takeHandedOverParameters();
        for (int32_t k = 0; k < count; ++k)
            applyParameter(first + k, values[k]);
        return;
    }
    // Audio runs: every value is stored now; the audio thread does the side effects that are
    // its own at its next block.
    ParameterHandover::Writer writer(handover);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t id = first + k;
        const double previous = params[id];
        const double value = values[k];
        if (!std::isfinite(value) || value == previous)
            continue;
        params.set(id, value);
        if (actsOnAudioThread(id))
            writer.mark(id, previous);
        else
            actOnParameter(id, value);
    }
}

bool SkinthunderSynth::actsOnAudioThread(int32_t id) {
    return id == param::kTune || id == param::kTuneRange || inRange(id, param::kFxType, kSlotCount) ||
           inRange(id, param::kFxBypass, kSlotCount) || StripEffects::isEffectParameter(id);
}

void SkinthunderSynth::actOnParameter(int32_t id, double value) {
    AudioSectionTracker::Scope section(audioSections);
    if (id == param::kTune) {
        for (auto& voice : voices)
            voice->setTune(static_cast<float>(value));
    } else if (id == param::kSelectPad) {
        flags.displayDirty = true;
        flags.sampleViewDirty = true;
    } else if (id == param::kTuneRange) {
        for (auto& voice : voices)
            voice->setTuneRange(static_cast<float>(value));
    } else if (id == param::kRandomKit) {
        // A random kit loads files and starts a worker: never on the audio thread. The
        // owner's main-thread timer starts it through runMainThreadTasks.
        if (value != 0.0 && iniRandom)
            randomKitRequested = true;
    } else if (inRange(id, param::kLoop)) {
        flags.sampleViewDirty = true;
    } else if (id >= param::kLoopStart && id < param::kEnd + 16) {
        applyRegionPoint(id, value);
    } else if (inRange(id, param::kStripMode, 2)) {
        flags.displayDirty = true;
    } else if (inRange(id, param::kFxType, kSlotCount)) {
        const int32_t slot = (id - param::kFxType) / 16;
        const int32_t strip = (id - param::kFxType) % 16;
        const int32_t type = static_cast<int32_t>(std::lround(kEffectTypeSteps * value));
        if (type != slotType[slot][strip]) {
            slotType[slot][strip] = type;
            effects[strip]->assignSlot(slot, type);
            crossfadeArmed[strip] = true;
        }
    } else if (inRange(id, param::kFxBypass, kSlotCount)) {
        const int32_t slot = (id - param::kFxBypass) / 16;
        const int32_t strip = (id - param::kFxBypass) % 16;
        const bool on = value >= 0.5;
        if (on != slotBypassed[slot][strip]) {
            slotBypassed[slot][strip] = on;
            effects[strip]->resetSlot(slot);
            crossfadeArmed[strip] = true;
        }
    } else if (id == param::kMiddleC) {
        flags.displayDirty = true;
    } else if (StripEffects::isEffectParameter(id)) {
        const int32_t strip = param::stripOf(id, kFirstEffectParameterId);
        if (effects[strip]->applyParameter(id, value))
            crossfadeArmed[strip] = true;
    }
}

void SkinthunderSynth::applyRegionPoint(int32_t id, double value) {
    const int32_t strip = (id - param::kLoopStart) % 16;
    Sample* sample = stripSample(strip);
    if (!sample)
        return;
    const int32_t frames = sample->frames;
    const int32_t last = std::max(0, frames - 1);
    // Values from outside 0..1 (a damaged state) are taken at the nearest end.
    const float fraction = static_cast<float>(std::clamp(value, 0.0, 1.0));
    const int32_t r = static_cast<int32_t>(std::lround(static_cast<float>(frames) * fraction));
    const auto relaxed = std::memory_order_relaxed;

    // Each point stays on its side of its partner; every result is also kept inside the
    // sample, so a 0- or 1-frame sample can never produce a negative read position.
    if (id < param::kLoopEnd) {
        const int32_t loopEnd = sample->loopEnd.load(relaxed);
        sample->loopStart.store(std::clamp(std::max(0, std::min(loopEnd - 1, std::max(0, r))), 0, last), relaxed);
    } else if (id < param::kStart) {
        const int32_t loopStart = sample->loopStart.load(relaxed);
        sample->loopEnd.store(
            std::clamp(std::min(frames - 1, std::max(loopStart + 1, std::min(frames - 1, r))), 0, last), relaxed);
    } else if (id < param::kEnd) {
        const int32_t end = sample->end.load(relaxed);
        sample->start.store(std::clamp(std::min(end - 1, std::min(frames - 1, std::max(0, r))), 0, last), relaxed);
    } else {
        const int32_t e = std::max(sample->start.load(relaxed) + 1, r);
        sample->end.store(std::clamp(e < frames ? e : frames - 1, 0, last), relaxed);
    }
    if (strip == selectedStrip())
        flags.sampleViewDirty = true;
}

void SkinthunderSynth::setTransport(const TransportState& context) {
    TransportState next = context;
    next.contextValid = true;
    if (!next.tempoValid || !std::isfinite(next.tempo))
        next.tempo = 120.0;
    if (next.tempo != 0.0 && !isMusicalTempo(next.tempo)) {
        next.tempo = 120.0;
        next.tempoValid = false;
    }
    if (!next.projectTimeMusicValid || !std::isfinite(next.projectTimeMusic))
        next.projectTimeMusic = 0.0;
    if (!next.barPositionValid || !std::isfinite(next.barPositionMusic))
        next.barPositionMusic = 0.0;
    if (!(next.hostSampleRate > 0.0))
        next.hostSampleRate = currentSampleRate;
    next.samplesPerBeat = next.tempo > 0.0 ? next.hostSampleRate * 60.0 / next.tempo : 0.0;
    transportState = next;
}

void SkinthunderSynth::followTransport(int32_t count) {
    if (count <= 0 || transportState.projectTimeMusic < 0.0)
        return;
    if (transportState.playing != wasPlaying) {
        if (transportState.playing) {
            startSequencer(transportState.projectTimeMusic);
        } else {
            stopSequencer();
            flags.sequencerStopped = true;
        }
        wasPlaying = transportState.playing;
        flags.transportChanged = true;
    }
    if (transportState.tempo != sequencerTempo) {
        sequencerTempo = transportState.tempo;
        tempoChanged = true;
        setSequencerTempo(currentSampleRate, sequencerTempo);
    } else if (tempoChanged) {
        setSequencerTempo(currentSampleRate, sequencerTempo);
    }
    processPatterns(count);
}

void SkinthunderSynth::setOutputChannels(int32_t count) {
    outputChannels = std::clamp(count, 1, 2);
}

void SkinthunderSynth::setPresetName(const std::string& name) {
    std::lock_guard<std::mutex> lock(stripMutex);
    preset = name.substr(0, static_cast<size_t>(kMaxStateTextBytes));  // what a state can carry
}

void SkinthunderSynth::setStripRandom(int32_t strip, int32_t on) {
    if (strip < 0 || strip >= kStripCount)
        return;
    stripRandomFlags[strip].store(on, std::memory_order_relaxed);
}

void SkinthunderSynth::beginBlock() {
    takeHandedOverParameters();
}

void SkinthunderSynth::takeHandedOverParameters() {
    // Each id moves from the value last acted on to the value it holds now, the newest.
    handover.take([this](int32_t id, double previous) {
        const double value = params[id];
        if (value != previous)
            actOnParameter(id, value);
    });
}

void SkinthunderSynth::runMainThreadTasks() {
    if (randomKitRequested.exchange(false))
        randomizeAll();
    const int32_t preview = padPreviewStrip.exchange(-1, std::memory_order_acq_rel);
    if (preview >= 0 && preview < kStripCount)
        previewFile(stripSamplePath(preview));
    for (uint32_t dropped = droppedNotes.exchange(0); dropped > 0; --dropped)
        os::debugOutput("POLYPHONY EXCEEDED!\n");
    // Effect state the audio thread has begun to use is made resident in full here, so
    // that it takes no more page faults for it.
    for (auto& strip : effects)
        strip->populateUsedStorage();
}

void SkinthunderSynth::setSequencerTempo(double sampleRate, double tempo) {
    if (tempo == 0.0 || !(sampleRate > 0.0))
        return;
    if (!isMusicalTempo(tempo))
        tempo = 120.0;
    for (auto& player : players)
        player->setSamplesPerBeat(60.0 / tempo * sampleRate);
}

void SkinthunderSynth::startSequencer(double hostBeats) {
    for (auto& player : players)
        player->start(hostBeats);
}

void SkinthunderSynth::stopSequencer() {
    AudioSectionTracker::Scope section(audioSections);
    for (auto& player : players) {
        player->stop();
        playPatternNotes(*player);
    }
}

void SkinthunderSynth::processPatterns(int32_t count) {
    AudioSectionTracker::Scope section(audioSections);
    for (auto& player : players) {
        player->beginBlock(count);
        playPatternNotes(*player);
    }
}

void SkinthunderSynth::playPatternNotes(PatternPlayer& player) {
    NoteEvent note;
    while (player.nextNote(note)) {
        if (note.kind == kNoteOnEvent)
            noteOn(note.note, note.velocity, note.offset, 0);
        else
            noteOff(note.note, note.velocity, note.offset, 0);
    }
}

bool SkinthunderSynth::setStepPattern(const StepPattern& pattern) {
    if (pattern.strip < 0 || pattern.strip >= kStripCount)
        return false;
    const int32_t note = firstNoteOfStrip(pattern.strip);
    if (note < 0)
        return false;  // no note plays this strip: the current pattern keeps playing
    StepPattern& kept = stepPatterns[pattern.strip];
    kept.strip = pattern.strip;
    kept.stepCount = std::clamp(pattern.stepCount, 0, PatternPlayer::kMaxSteps);
    for (int32_t j = 0; j < PatternPlayer::kMaxSteps; ++j)
        kept.steps[j] = j < kept.stepCount && pattern.steps[j] != 0 ? 1 : 0;
    players[pattern.strip]->setPattern(note, kept.stepCount, kept.steps);
    return true;
}

StepPattern SkinthunderSynth::stepPattern(int32_t strip) const {
    if (strip < 0 || strip >= kStripCount)
        return StepPattern{strip, 0, {}};
    return stepPatterns[strip];
}

Sample* SkinthunderSynth::stripSample(int32_t strip) const {
    if (strip < 0 || strip >= kStripCount)
        return nullptr;
    return slots[strip].load(std::memory_order_seq_cst);
}

int32_t SkinthunderSynth::selectedStrip() const {
    return static_cast<int32_t>(std::lround(params[param::kSelectPad] * 15.0));
}

void SkinthunderSynth::clearPositionReports(int32_t strip) {
    for (auto& voice : voices)
        if (voice->isActive() && voice->boundSample() && voice->boundSample()->strip == strip)
            voice->clearReportsPosition();
}

}  // namespace skinthunder
