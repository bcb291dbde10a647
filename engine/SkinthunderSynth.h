#pragma once

// The sound engine: one object per plug-in instance.
//
// Threads, and how the engine keeps them apart
// ---------------------------------------------
// Three kinds of thread use the engine:
//  * the audio thread (the host's process call): beginBlock, setTransport,
//    followTransport / the sequencer calls, applyParameter for host parameter changes,
//    noteOn / noteOff, setOutputChannels, renderBlock, endBlock;
//  * the main thread (messages, timers, host state calls): the strip operations
//    (loading, folders, names, colours, preview, removal), the state chunk, the display
//    snapshots, the play-head position, MIDI learn and the note table, takeNoteEvents,
//    readScopeRing, takeMasterPeaks, runMainThreadTasks;
//  * one worker at a time (random kit, undo, redo), started by the main thread.
//
// The audio thread never allocates, locks, waits or does I/O. Memory that may go unused
// (every strip's effect state, a sample's zero tail) is reserved once on the main thread,
// kernel-zeroed, and takes pages only where it is written (os::ZeroedMemory): the blocks
// in which an effect is first used may take page faults for its state, never an
// allocation or a lock of the program, until the next `runMainThreadTasks` makes that
// state resident in full. What crosses between the audio thread and the other threads
// does so without locks:
//  * parameter values and the values both sides touch (sample region points, voice
//    counts, flags) are relaxed atomics; a main-thread reader may see a value one block
//    old, never a torn one;
//  * strip samples are published by a single atomic pointer store; a replaced sample is
//    retired, not freed, and `collectRetiredSamples` deletes it only once no voice holds
//    it and every audio section that could have picked it up has ended
//    (`AudioSectionTracker`); the preview sample is swapped the same way;
//  * note events, scope values and step patterns travel through single-producer,
//    single-consumer rings and buffers (`NoteEventRing`, `ScopeRing`, `PatternPlayer`);
//  * work the audio thread may not do itself is requested through flags: a random kit
//    asked for by the RANDOM! parameter starts, and dropped notes are reported, on the
//    next `runMainThreadTasks`, and so does the file preview of a pad whose strip no
//    note plays; voices of a removed strip are released in the next block;
//  * a restored state's parameter values are stored at once, so `getState` and every
//    other reader see the newest accepted state; while audio runs (`setProcessing(true)`)
//    the side effects that belong to the audio thread (effect resets and settings, voice
//    tuning) are handed to it (`ParameterHandover`) and done at its next `beginBlock`, so
//    they never race the effects they touch. A newer state always wins over an older one
//    that is still waiting there; when no audio runs (before activation, after
//    deactivation) the main thread does the waiting side effects itself first.
// The strip state of the main thread and of the worker (slots, paths, folders, file
// lists, names, history) is guarded by one mutex (`stripMutex`), which the audio thread
// never takes. It is held only to read or publish that state, never across file
// input or output: files are decoded and folders listed first, and the result is
// published under the lock. The owner's timer asks with `LockPolicy::SkipIfBusy`, so it
// never waits for a worker; the settings file has a lock of its own (`settingsMutex`).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSectionTracker.h"
#include "engine/DisplayRecords.h"
#include "engine/EngineLimits.h"
#include "engine/NoteEventRing.h"
#include "engine/ParameterHandover.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterValues.h"
#include "engine/PatternPlayer.h"
#include "engine/ScopeRing.h"
#include "engine/TransportState.h"
#include "engine/VoiceContext.h"

namespace skinthunder {

class Sample;
class StripEffects;
namespace block {
struct BusMidpoint;
}
class Voice;
class FadeTable;

// The timer flags: raised by engine operations or the owner, read and cleared by the
// owner's main-thread timer after it has sent the matching message.
struct TimerFlags {
    std::atomic<bool> displayDirty{false};
    std::atomic<bool> sampleViewDirty{false};
    std::atomic<bool> noteEventsPending{false};
    std::atomic<bool> transportChanged{false};
    std::atomic<bool> sequencerStopped{false};
    std::atomic<bool> paramsRestored{false};
    std::atomic<bool> noteTableRestored{false};
    // A restored state brought the strips' step patterns (`stepPattern`).
    std::atomic<bool> stepPatternsRestored{false};
};

// Whether a main-thread reader waits for the strip lock or gives up while another thread
// publishes (the owner's timer skips one tick rather than wait).
enum class LockPolicy { Wait, SkipIfBusy };

class SkinthunderSynth {
public:
    static constexpr int kStripCount = skinthunder::kStripCount;
    static constexpr int kVoiceCount = skinthunder::kVoiceCount;
    static constexpr int kSlotCount = skinthunder::kSlotCount;
    static constexpr int kBusCount = skinthunder::kBusCount;
    static constexpr int kNoteCount = skinthunder::kNoteCount;

    SkinthunderSynth();
    ~SkinthunderSynth();

    SkinthunderSynth(const SkinthunderSynth&) = delete;
    SkinthunderSynth& operator=(const SkinthunderSynth&) = delete;

    // ---- host settings and parameters -------------------------------------------------
    // The value a parameter holds in a new engine, before any host value, state or start-up
    // preset (0 for an id outside 0..1183). The controller starts its parameters at these
    // values too, so that a host reads from it what the engine plays.
    static double startingValue(int32_t id);
    // Sample rate and largest block; runs on activation, never during rendering.
    void prepare(double sampleRate, int32_t maxBlockSize);
    // Stores a parameter value and acts on it. False for an id outside 0..1183, a value
    // that is not finite, or a value equal to the stored one.
    bool applyParameter(int32_t id, double value);
    // Main thread: a value set outside the audio block (the editor's edit of a parameter the
    // host may not pass on to the audio thread). Stored at once, its side effects done as a
    // restored state's are (see the contract above); false as for applyParameter.
    bool applyParameterOnMainThread(int32_t id, double value);
    double parameter(int32_t id) const { return params[id]; }
    void setTransport(const TransportState& context);
    const TransportState& transport() const { return transportState; }
    void setOutputChannels(int32_t count);
    void setPresetName(const std::string& name);
    void setStripRandom(int32_t strip, int32_t on);
    // Tells the engine whether the owner's audio thread is running (see the contract above).
    void setProcessing(bool running) { processing.store(running, std::memory_order_release); }

    // ---- the audio block --------------------------------------------------------------
    // First call of every block: the side effects of a state restored while audio ran.
    void beginBlock();
    // Follows the host transport for one block: starts or stops the sequencers when the
    // play state changes, hands tempo changes to them and advances all 16 players.
    void followTransport(int32_t count);
    // Renders output bus `bus` into its channels (channel 1 only when the bus has two).
    // Returns false when nothing reached the bus and it holds count zeros, true when
    // something was mixed onto it (which may still add up to zeros): the owner learns
    // which outputs are silent without looking at them.
    bool renderBlock(float* const* channels, int32_t count, int32_t bus);
    // After the last bus: fills the scope rings and ends the block's tempo change.
    void endBlock(int32_t count);
    // Main thread: the two master peaks summed since the last call, then zeroed.
    void takeMasterPeaks(float peaks[2]);

    // ---- notes and the note table -----------------------------------------------------
    void noteOn(int32_t note, int32_t velocity, int32_t offset, uint8_t flags);
    void noteOff(int32_t note, int32_t velocity, int32_t offset, uint8_t flags);
    void assignNote(int32_t note, int32_t strip);
    void startMidiLearn(int32_t strip);
    void stopMidiLearn();
    void postNoteEvent(int32_t kind, int32_t note, int32_t offset, int32_t velocity);
    // Main thread: copies the pending note events into out (room for 64); returns their count.
    int32_t takeNoteEvents(NoteEvent* out);
    void resetNoteTable();
    // Writes the note table to the registry store; returns 0 or the store's error code.
    int32_t saveNoteTable();
    void copyNoteTable(int32_t out[kNoteCount]) const;
    int32_t noteTableEntry(int32_t note) const;
    // The lowest note mapped to a strip, or -1.
    int32_t firstNoteOfStrip(int32_t strip) const;
    bool midiLearnActive() const { return learnActive.load(std::memory_order_relaxed); }

    // ---- step sequencer ---------------------------------------------------------------
    void setSequencerTempo(double sampleRate, double tempo);
    void startSequencer(double hostBeats);
    void stopSequencer();
    void processPatterns(int32_t count);
    // Main thread: the strip's sequencer takes the pattern for the lowest note that plays the
    // strip, and the engine keeps it as the strip's pattern (saved with the state). False, and
    // nothing changes, for a strip outside 0..15 or one that no note plays.
    bool setStepPattern(const StepPattern& pattern);
    // Main thread: the pattern the strip's sequencer last took (its strip, its step count
    // clamped to 0..128, its steps as 0 or 1 and 0 beyond the count); 16 empty steps at first.
    StepPattern stepPattern(int32_t strip) const;
    const PatternPlayer& patternPlayer(int32_t strip) const { return *players[strip]; }

    // ---- display snapshots ------------------------------------------------------------
    void pushMasterScope(int32_t count);
    void pushStripScopes(int32_t count);
    // ring -1 is the master ring, 0..15 the strips; out holds ScopeRing::kSize bytes.
    int32_t readScopeRing(int32_t ring, int8_t* out);
    // Both answer false, filling nothing, when the strips are busy under SkipIfBusy.
    bool fillDisplayRecord(LockPolicy policy = LockPolicy::Wait);
    bool fillSampleInfo(LockPolicy policy = LockPolicy::Wait);
    bool computePeaks(const SampleDisplayBlock& request);
    bool computePeaksAt(const SampleDisplayBlock& request);
    DisplayRecord& displayRecord() { return display; }
    const SampleDisplayBlock& sampleDisplayBlock() const { return *sampleView; }
    const SampleInfoRecord& sampleInfo() const { return sampleInfoRecord; }

    // ---- pads ---------------------------------------------------------------------------
    // Audio thread. A pad plays the lowest note mapped to its strip (flag 1, the pad
    // velocity, at least 8); when no note plays the strip, its file is previewed from
    // the next `runMainThreadTasks`. A strip without audio, or outside 0..15, does nothing.
    void triggerPad(int32_t strip);
    // Audio thread: reports a note-off of the strip's lowest note to the editor; no voice
    // is released.
    void releasePad(int32_t strip);
    // Main thread: the play position of the strip's sample as a fraction of its frames;
    // none when the strip has no audio or its sample is being replaced right now.
    std::optional<double> playHeadFraction(int32_t strip) const;

    // ---- state chunk and presets ------------------------------------------------------
    std::vector<uint8_t> getStateChunk();
    bool setStateChunk(const uint8_t* bytes, int32_t size);
    // The parameter values of a state chunk as a restore takes them (clamped to 0..1), read from
    // its first bytes alone: the version, the parameter count and the values (16 + 8 x 1184
    // bytes at most). False, `values` undefined, when those bytes do not hold them.
    static bool readStateParameters(const uint8_t* bytes, size_t size, std::vector<double>& values);
    static constexpr size_t kStateParametersBytes = 16 + 8 * static_cast<size_t>(kParameterIdCount);
    void loadStartupPreset();
    bool restorePresetFile(const std::string& path);
    struct ResolvedPath {
        std::string path;
        bool missing;
    };
    ResolvedPath resolveSamplePath(const std::string& path) const;
    ResolvedPath resolveFolderPath(const std::string& path) const;

    // ---- strips, samples, random kits -------------------------------------------------
    void buildBuiltInKit();
    bool loadSampleIntoStrip(const std::string& path, int32_t strip, bool setFolder);
    bool setStripFolder(const std::string& folder, int32_t strip);
    void scanStripFolder(const std::string& folder, int32_t strip);
    int32_t findFileIndex(const std::string& path, int32_t strip) const;
    bool previousSample(int32_t strip);
    bool nextSample(int32_t strip);
    bool randomizeStrip(int32_t strip, bool recordHistory);
    void randomizeAll();
    void undoRandom();
    void redoRandom();
    void appendHistory();
    void collectRetiredSamples();
    bool removeSample(int32_t strip);
    bool previewFile(const std::string& path);
    bool setStripName(const std::string& name, int32_t strip);
    void autoNameStrips();
    void resetStripNames();
    void storeStripColor(int32_t strip, const std::string& colour);
    void storeLeftColor(const std::string& colour);
    bool setPresetNameFromPath(const std::string& path);
    // Waits until no random-kit, undo or redo task runs (tests and shutdown).
    void waitForTask();
    // Called with each file path a strip is about to read, on the loading thread and with
    // no engine lock held (tests use it to hold a loader). Set it before any work starts.
    void setFileLoadObserver(std::function<void(const std::string&)> observer);
    bool taskRunning() const { return taskBusy.load(std::memory_order_acquire); }

    // Main thread, from the owner's timer: starts work the audio thread has requested, and
    // makes the state of effects that have begun to play resident in full.
    void runMainThreadTasks();

    // ---- read access for the owner, the display code and tests ------------------------
    // The sample a strip plays now (audio thread, or main thread under the strip lock).
    Sample* stripSample(int32_t strip) const;
    std::string presetName() const;
    std::string stripName(int32_t strip) const;
    std::string stripColor(int32_t strip) const;
    std::string leftColor() const;
    std::string stripFolder(int32_t strip) const;
    std::string stripSamplePath(int32_t strip) const;
    std::vector<std::string> stripFileList(int32_t strip) const;
    int32_t stripRandom(int32_t strip) const;
    int32_t historySize() const;
    int32_t historyIndex() const;
    size_t retiredSampleCount() const;
    const Voice& voice(int32_t index) const { return *voices[index]; }
    double sampleRate() const { return currentSampleRate; }
    int32_t maxBlockSize() const { return currentMaxBlockSize; }
    int32_t selectedStrip() const;
    bool stripsReady() const { return kitBuilt.load(std::memory_order_acquire); }

    TimerFlags flags;

private:
    using StripFlags = std::array<bool, kStripCount>;
    using StripMask = uint32_t;  // bit s for strip s
    static_assert(kStripCount <= 32, "one bit per strip");

    // Rendering helpers (audio thread). A strip "sounds" in a call when its buffers hold
    // that call's signal; the others are silent in the call and their buffers are not read.
    bool anySolo() const;
    StripVoiceSettings voiceSettings(int32_t strip) const;
    void clearPositionReports(int32_t strip);
    void clearStripBuffer(int32_t strip);
    StripMask renderVoices(int32_t count, int32_t bus);
    void updateBusPlan();
    bool busAtRest(int32_t bus);
    bool slotsRun(int32_t strip) const;
    void processEffectSlot(int32_t count, int32_t slot, const std::array<bool, kStripCount>& onBus);
    void boundStrip(int32_t strip, int32_t count);
    const std::array<float, 2>& panGains(int32_t strip);
    float gainTarget(int32_t strip) const;
    bool stripAtRest(int32_t strip);
    bool panAndMixSteady(int32_t strip, float* out0, float* out1, int32_t count, bool freshBus,
                         block::BusMidpoint* midpoint);
    void panStrip(int32_t strip, int32_t count, bool sounding);
    void mixStrip(int32_t strip, float* out0, float* out1, int32_t count, bool sounding);
    bool renderPreview(float* out0, float* out1, int32_t count, int32_t bus);
    void releasePendingStrips();
    // The side effects a restored state handed to the audio thread.
    void takeHandedOverParameters();
    // Plays the notes a step sequencer hands out (host notes: flags 0).
    void playPatternNotes(PatternPlayer& player);

    // Parameter side effects: what a stored value changes besides itself. Those of the ids
    // `actsOnAudioThread` names touch audio-thread state (effects, voices).
    void actOnParameter(int32_t id, double value);
    static bool actsOnAudioThread(int32_t id);
    void applyRegionPoint(int32_t id, double value);

    // Strip helpers. Those named Locked expect the caller to hold stripMutex; the others
    // take it themselves, only around what they publish.
    std::unique_ptr<Sample> readSampleFile(const std::string& path, int32_t strip) const;
    void publishSampleLocked(int32_t strip, std::unique_ptr<Sample> sample, const std::string& path);
    void writeStripFolderSetting(int32_t strip, const std::string& folder);
    bool stepSample(int32_t strip, int32_t direction);
    void appendHistoryLocked();
    void collectRetiredSamplesLocked();
    void replaceStripSample(int32_t strip, Sample* replacement);
    void applyHistoryRecord(const std::array<std::string, kStripCount>& record);
    void autoNameStripsLocked();
    bool setStripNameLocked(const std::string& name, int32_t strip);
    void startTask(void (SkinthunderSynth::*body)());
    void randomKitTask();
    void historyBackTask();
    void historyForwardTask();

    // State helpers.
    void applyStoredParameters(const double* values, int32_t count);
    // Stores the values of ids first .. first + count - 1 on the main thread: with audio
    // running, the side effects that belong to the audio thread wait for its next block.
    void storeOnMainThread(int32_t first, const double* values, int32_t count);

    // ---- members ------------------------------------------------------------------------
    std::string preset = "Default";
    int32_t outputChannels = 2;
    double currentSampleRate = 44100.0;
    int32_t currentMaxBlockSize = 256;
    ParameterValues params;

    // Strips and their samples.
    std::array<std::atomic<Sample*>, kStripCount> slots{};
    std::atomic<uint32_t> slotsPublished{0};  // counts the samples published to slots
    std::vector<Sample*> retiredSamples;  // replaced samples waiting for deletion
    std::atomic<bool> kitBuilt{false};
    std::atomic<Sample*> previewSample{nullptr};
    double previewPosition = 0.0;         // audio thread
    std::atomic<bool> previewPlaying{false};
    std::atomic<uint32_t> stripsToRelease{0};  // bit per strip, released at the next block
    std::atomic<int32_t> padPreviewStrip{-1};  // a pad's file to preview on the main thread

    std::array<std::string, kStripCount> stripFolders;
    std::array<std::string, kStripCount> stripSamplePaths;
    std::array<std::atomic<int32_t>, kStripCount> stripRandomFlags{};
    std::array<std::string, kStripCount> stripNames;
    std::array<std::string, kStripCount> stripColors;
    std::string leftPanelColor;
    std::array<std::vector<std::string>, kStripCount> stripFileLists;
    std::array<int32_t, kStripCount> fileCursors{};
    std::array<bool, kStripCount> fileCursorStale{};
    std::vector<std::array<std::string, kStripCount>> randomHistory;
    int32_t randomHistoryIndex = 0;
    bool iniRandom = false;
    std::atomic<bool> taskBusy{false};
    std::future<void> task;
    std::atomic<bool> randomKitRequested{false};
    mutable std::mutex stripMutex;
    std::mutex settingsMutex;  // the engine's own writes of the settings file, one at a time
    std::function<void(const std::string&)> fileLoadObserver;

    // Voices and notes.
    std::array<std::unique_ptr<Voice>, kVoiceCount> voices;
    uint32_t activeVoices = 0;  // bit per voice that may be sounding (audio thread)
    // Which strips and voices each bus renders, worked out again only when it may have
    // changed: a voice started (a start sets its sample's bus) or a strip's sample was
    // replaced (audio thread).
    std::array<uint32_t, kBusCount> planStrips{};
    std::array<uint32_t, kBusCount> planVoices{};
    uint32_t planSlotsPublished = 0;  // slotsPublished when the plan was worked out
    bool planStale = true;
    static_assert(kVoiceCount <= 32, "one bit per voice");
    std::array<Voice*, kNoteCount> noteVoice{};
    std::array<StripVoiceSettings, kStripCount> voiceSettingsScratch{};  // renderVoices' own
    PitchFactors pitchFactors;                                           // renderVoices' own
    std::array<std::atomic<int32_t>, kNoteCount> noteTable{};
    std::atomic<bool> learnActive{false};
    std::atomic<int32_t> learnStrip{-1};
    NoteEventRing noteEvents;
    std::atomic<uint32_t> droppedNotes{0};  // note-ons no voice was free for

    // Rendering.
    std::unique_ptr<float[]> masterMix;
    std::array<std::unique_ptr<float[]>, kStripCount> stripScopes;
    std::array<std::array<std::unique_ptr<float[]>, 2>, kStripCount> stripBuffers;
    // Leading frames of each strip buffer that may hold signal from an earlier call.
    std::array<int32_t, kStripCount> stripDirtyFrames{};
    // Leading frames of each strip scope buffer, and of the master mix, that hold values
    // of this block; beyond them the scope rings get zeros (the buffers' other frames hold
    // an earlier block's values).
    std::array<int32_t, kStripCount> scopeDirtyFrames{};
    int32_t masterMixDirtyFrames = 0;
    std::array<float, kStripCount> gainState{};
    std::array<std::array<float, 2>, kStripCount> panState{};
    float panCoefficient = 0.0f;
    // The pan gains of each strip and the Pan value they were computed for.
    std::array<std::array<float, 2>, kStripCount> panTargets{};
    std::array<float, kStripCount> panTargetsFor{};
    std::array<std::array<double, 2>, kStripCount> lastBusOut{};
    std::array<std::unique_ptr<FadeTable>, kStripCount> crossfades;
    std::array<bool, kStripCount> crossfadeArmed{};
    std::atomic<float> masterPeak[2] = {0.0f, 0.0f};
    AudioSectionTracker audioSections;

    // Effects.
    std::array<std::unique_ptr<StripEffects>, kStripCount> effects;
    // The effect type of each slot, round(11 x type parameter), kept here only: a change
    // hands the slot an instance of the type (StripEffects::assignSlot), which the
    // dispatcher runs and a bypass change resets. slotBypassed is the bypass state
    // (value 0.5 or more) last acted on; the slot itself runs only at a value of exactly 0.
    std::array<std::array<int32_t, kStripCount>, kSlotCount> slotType{};
    std::array<std::array<bool, kStripCount>, kSlotCount> slotBypassed{};
    bool tempoChanged = false;

    // Transport and sequencer.
    TransportState transportState;
    double sequencerTempo = 120.0;
    bool wasPlaying = false;
    std::array<std::unique_ptr<PatternPlayer>, kStripCount> players;
    std::array<StepPattern, kStripCount> stepPatterns{};  // main thread only

    // Whether audio runs, and a restored state's side effects waiting for its next block.
    std::atomic<bool> processing{false};
    ParameterHandover handover;

    // Display.
    ScopeRing masterRing;
    std::array<ScopeRing, kStripCount> stripRings;
    DisplayRecord display{};
    std::unique_ptr<SampleDisplayBlock> sampleView;
    SampleInfoRecord sampleInfoRecord;
};

}  // namespace skinthunder
