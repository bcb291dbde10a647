// The editor's pads and the waveform's play head: both read a strip's sample, so they live
// here, where the rules that keep a sample alive while it is read are kept.

#include <algorithm>

#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"

namespace skinthunder {

namespace {

bool validStrip(int32_t strip) {
    return strip >= 0 && strip < SkinthunderSynth::kStripCount;
}

}  // namespace

void SkinthunderSynth::triggerPad(int32_t strip) {
    if (!validStrip(strip) || !stripsReady())
        return;
    // Inside an audio section the strip's sample cannot be freed while it is looked at.
    AudioSectionTracker::Scope section(audioSections);
    const Sample* sample = stripSample(strip);
    if (!sample || !sample->hasAudio())
        return;
    const int32_t note = firstNoteOfStrip(strip);
    if (note < 0) {
        // No note plays the strip: its file is previewed, which reads the file, so the
        // main thread does it.
        padPreviewStrip.store(strip, std::memory_order_release);
        return;
    }
    const auto velocity = static_cast<int32_t>(params[param::kPadVelocity] * 127.0);
    noteOn(note, std::clamp(velocity, 8, 127), 0, 1);
}

void SkinthunderSynth::releasePad(int32_t strip) {
    if (!validStrip(strip) || !stripsReady())
        return;
    AudioSectionTracker::Scope section(audioSections);
    const Sample* sample = stripSample(strip);
    if (!sample || !sample->hasAudio())
        return;
    const int32_t note = firstNoteOfStrip(strip);
    if (note >= 0)
        postNoteEvent(kNoteOffEvent, note, 0, static_cast<int32_t>(params[param::kPadVelocity] * 127.0));
}

std::optional<double> SkinthunderSynth::playHeadFraction(int32_t strip) const {
    if (!validStrip(strip))
        return std::nullopt;
    // Retired samples are deleted only under the strip lock. The play head is drawn again
    // on the next tick, so a busy lock is no reason to wait.
    const std::unique_lock<std::mutex> lock(stripMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    const Sample* sample = stripSample(strip);
    if (!sample || !sample->hasAudio())
        return std::nullopt;
    return static_cast<double>(sample->playPos.load(std::memory_order_relaxed)) / static_cast<double>(sample->frames);
}

}  // namespace skinthunder
