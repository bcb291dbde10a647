// Notes and the note table: MIDI notes reach strips through the 128-entry table, start
// and release voices, and are reported to the editor through the note event ring.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/Voice.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/RegistryStore.h"

namespace skinthunder {

namespace {

constexpr const char* kNoteTableKey = "SOFTWARE\\Marrowfeld\\Tallowgong\\midiassign";
constexpr const char* kNoteTableValue = "notetab";

// Every public note entry point checks its note here first, so the table and noteVoice are only
// indexed within 0..kNoteCount-1.
bool validNote(int32_t note) {
    return note >= 0 && note < SkinthunderSynth::kNoteCount;
}

}  // namespace

void SkinthunderSynth::noteOn(int32_t note, int32_t velocity, int32_t offset, uint8_t noteFlags) {
    if (!stripsReady() || !validNote(note))
        return;
    AudioSectionTracker::Scope section(audioSections);
    offset = std::clamp(offset, 0, std::max(0, currentMaxBlockSize - 1));

    const int32_t learning = learnStrip.load(std::memory_order_relaxed);
    // Learning binds the first note that arrives while the transport is not playing to the learn
    // strip, then ends, so one learn assigns one note; an out-of-range learn strip leaves learning
    // on.
    if (learnActive.load(std::memory_order_relaxed) && !wasPlaying && learning >= 0 && learning < kStripCount) {
        noteTable[note].store(learning, std::memory_order_relaxed);
        learnActive.store(false, std::memory_order_relaxed);
    }

    int32_t curved = velocity;
    // Only notes with no flags go through the curve; pads pass 1 and keep their velocity. At
    // sensitivity 0, e is 1 and every velocity gives 127; at sensitivity 1, e is 0.05, so velocity
    // 127 gives 127 and velocity 1 gives 127*0.05 = 6.
    if (noteFlags == 0) {
        const float sensitivity = static_cast<float>(params[param::kVeloSens]);
        const double e = 1.0 - 0.95 * static_cast<double>(sensitivity);
        const double x = (std::max(velocity, 1) - 1) / 126.0;
        curved = static_cast<int32_t>(127.0 * e * std::pow(1.0 / e, std::pow(x, 0.8)));
    }
    // The event is posted before the strip lookup, so the editor sees the note even when no strip,
    // sample or voice plays it.
    noteEvents.append({kNoteOnEvent, note, offset, curved});
    flags.noteEventsPending.store(true, std::memory_order_relaxed);

    const int32_t strip = noteTable[note].load(std::memory_order_relaxed);
    if (strip < 0 || strip >= kStripCount)
        return;
    Sample* sample = stripSample(strip);
    if (!sample || sample->frames == 0)
        return;  // an empty strip plays nothing and takes no voice

    // A repeated note releases the voice it started before, so noteVoice tracks at most one voice
    // per note.
    if (Voice* previous = noteVoice[note]) {
        if (previous->isActive())
            previous->releaseVoice(note, offset, false, voiceSettings(previous->boundStrip()));
        noteVoice[note] = nullptr;
    }

    // The first inactive voice in index order is taken; no voice is stolen, so with all voices
    // busy the note is only counted as dropped.
    Voice* free = nullptr;
    for (int32_t v = 0; v < kVoiceCount; ++v) {
        if (!voices[v]->isActive()) {
            free = voices[v].get();
            // The bit puts the voice back into the active set that updateBusPlan and renderVoices
            // walk.
            activeVoices |= 1u << v;
            break;
        }
    }
    if (!free) {
        // Reported from the main thread: the audio thread makes no system calls.
        droppedNotes.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    free->bindSample(sample);
    clearPositionReports(strip);  // the newest voice of a strip reports its play position
    free->startVoice(note, curved, offset, voiceSettings(strip));
    free->setFlags(noteFlags);
    planStale = true;  // the start set the strip's bus
    noteVoice[note] = free;
}

// Unlike noteOn, this runs before the strips are ready. A flagged note-off only posts its event,
// so a voice started by a pad keeps playing until it ends by itself.
void SkinthunderSynth::noteOff(int32_t note, int32_t velocity, int32_t offset, uint8_t noteFlags) {
    if (!validNote(note))
        return;
    AudioSectionTracker::Scope section(audioSections);
    offset = std::clamp(offset, 0, std::max(0, currentMaxBlockSize - 1));
    noteEvents.append({kNoteOffEvent, note, offset, velocity});
    flags.noteEventsPending.store(true, std::memory_order_relaxed);
    if (noteFlags != 0)
        return;
    if (Voice* voice = noteVoice[note]) {
        if (voice->isActive())
            voice->releaseVoice(note, offset, false, voiceSettings(voice->boundStrip()));
        noteVoice[note] = nullptr;
    }
}

void SkinthunderSynth::assignNote(int32_t note, int32_t strip) {
    if (!validNote(note))
        return;
    // The strip is stored unchecked; noteOn treats any value outside 0..kStripCount-1 as
    // unassigned.
    noteTable[note].store(strip, std::memory_order_relaxed);
    flags.displayDirty = true;
}

void SkinthunderSynth::startMidiLearn(int32_t strip) {
    learnStrip.store(strip, std::memory_order_relaxed);
    learnActive.store(true, std::memory_order_relaxed);
}

void SkinthunderSynth::stopMidiLearn() {
    learnActive.store(false, std::memory_order_relaxed);
}

// Posts an event to the editor without starting or releasing a voice.
void SkinthunderSynth::postNoteEvent(int32_t kind, int32_t note, int32_t offset, int32_t velocity) {
    noteEvents.append({kind, note, offset, velocity});
    flags.noteEventsPending.store(true, std::memory_order_relaxed);
}

int32_t SkinthunderSynth::takeNoteEvents(NoteEvent* out) {
    return noteEvents.take(out);
}

void SkinthunderSynth::resetNoteTable() {
    // Notes 36 to 51 play strips 0 to 15 (note 40 plays strip 4); every other note is unassigned.
    for (int32_t note = 0; note < kNoteCount; ++note)
        noteTable[note].store(note >= 36 && note <= 51 ? note - 36 : -1, std::memory_order_relaxed);
}

int32_t SkinthunderSynth::saveNoteTable() {
    const std::string folder = getSettingsFolder();
    if (folder.empty())
        return -1;
    // Each entry is written as four bytes, lowest byte first; -1 becomes four 0xFF bytes.
    uint8_t bytes[kNoteCount * 4];
    for (int32_t note = 0; note < kNoteCount; ++note) {
        const auto entry = static_cast<uint32_t>(noteTable[note].load(std::memory_order_relaxed));
        for (int b = 0; b < 4; ++b)
            bytes[note * 4 + b] = static_cast<uint8_t>(entry >> (8 * b));
    }
    os::RegistryStore registry(folder + "/Registry");
    return registry.setBinaryValue(kNoteTableKey, kNoteTableValue, bytes, sizeof bytes);
}

void SkinthunderSynth::copyNoteTable(int32_t out[kNoteCount]) const {
    for (int32_t note = 0; note < kNoteCount; ++note)
        out[note] = noteTable[note].load(std::memory_order_relaxed);
}

int32_t SkinthunderSynth::noteTableEntry(int32_t note) const {
    return validNote(note) ? noteTable[note].load(std::memory_order_relaxed) : -1;
}

// The lowest note assigned to the strip, or -1 if none; the pads play and release this note.
int32_t SkinthunderSynth::firstNoteOfStrip(int32_t strip) const {
    for (int32_t note = 0; note < kNoteCount; ++note)
        if (noteTable[note].load(std::memory_order_relaxed) == strip)
            return note;
    return -1;
}

}  // namespace skinthunder
