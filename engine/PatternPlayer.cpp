#include "engine/PatternPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace skinthunder {

PatternPlayer::PatternPlayer(int32_t stripIndex) : strip(stripIndex) {}

void PatternPlayer::setPattern(int32_t note, int32_t stepCount, const uint8_t* steps) {
    EventList& list = lists[stagingIndex];
    list.count = 0;
    const int32_t used = std::clamp(stepCount, 0, kMaxSteps);
    const double stepBeats = used > 0 ? kPatternLength / used : 0.0;
    const double frame = 1.0 / samplesPerBeat();
    for (int32_t j = 0; j < used; ++j) {
        if (!steps[j])
            continue;
        const double on = stepBeats * j;
        // The note lasts one step less one frame, so back-to-back steps retrigger cleanly.
        list.events[list.count++] = {0x90, note, 127, on};
        list.events[list.count++] = {0x80, note, 0, on + stepBeats - frame};
    }
    std::sort(list.events.begin(), list.events.begin() + list.count,
              [](const PatternEvent& a, const PatternEvent& b) { return a.beat < b.beat; });
    const int32_t previous = middle.exchange(stagingIndex | kNewMark, std::memory_order_acq_rel);
    stagingIndex = previous & ~kNewMark;
}

void PatternPlayer::takeNewPattern() {
    if (!(middle.load(std::memory_order_acquire) & kNewMark))
        return;
    const int32_t fresh = middle.exchange(activeIndex, std::memory_order_acq_rel);
    activeIndex = fresh & ~kNewMark;
    eventIndex = eventsBefore(beatPosition);
}

int32_t PatternPlayer::eventsBefore(double beat) const {
    const EventList& list = lists[activeIndex];
    int32_t count = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.events[i].beat < beat)
            ++count;
    return count;
}

void PatternPlayer::setSamplesPerBeat(double value) {
    // A tempo so small or so odd that a beat has no finite, positive length keeps the old one.
    if (value > 0.0 && std::isfinite(value))
        spb.store(value, std::memory_order_relaxed);
}

void PatternPlayer::start(double hostBeats) {
    beatPosition = std::fmod(hostBeats, kPatternLength);
    if (!(beatPosition >= 0.0))
        beatPosition = 0.0;  // a negative or undefined host position starts at the bar's top
    running = true;
    // A start in mid-bar: the bar began position beats before this block, so the events
    // still to come keep their frames relative to the bar's (virtual) first frame.
    wrapOffset = -std::llround(beatPosition * samplesPerBeat());
    eventIndex = eventsBefore(beatPosition);
}

void PatternPlayer::stop() {
    running = false;
    eventIndex = 0;
    blockCount = 0;
    blockFrame = 0;
    releaseCursor = 0;
}

void PatternPlayer::beginBlock(int32_t count) {
    blockFrame = 0;
    frameEntered = false;
    blockCount = 0;
    if (!running || count <= 0)
        return;
    takeNewPattern();
    blockCount = count;
    blockSamplesPerBeat = samplesPerBeat();
    blockIncrement = 1.0 / blockSamplesPerBeat;
}

bool PatternPlayer::nextNote(NoteEvent& out) {
    for (; releaseCursor < kNoteCount; ++releaseCursor) {
        if (noteOnFlags[releaseCursor]) {
            noteOnFlags[releaseCursor] = 0;
            out = {kNoteOffEvent, releaseCursor++, 0, 0};
            return true;
        }
    }
    const EventList& list = lists[activeIndex];
    for (; blockFrame < blockCount; ++blockFrame, frameEntered = false, beatPosition += blockIncrement) {
        if (!frameEntered) {
            if (beatPosition >= kPatternLength) {
                eventIndex = 0;
                wrapOffset = blockFrame;
                beatPosition -= kPatternLength;
            }
            frameEntered = true;
        }
        if (eventIndex < list.count && beatPosition >= list.events[eventIndex].beat) {
            const PatternEvent& event = list.events[eventIndex++];
            // The event's frame from the bar's start, placed in this block: exact while all
            // blocks have the same size. The position crossed the event's beat at this frame,
            // so that frame decides whenever the two disagree by more than the rounding to
            // whole frames (an exact frame at the end of the previous block, blocks of other
            // sizes, a tempo change inside the bar): never a block early or late.
            const int64_t frame = std::llround(event.beat * blockSamplesPerBeat) + wrapOffset;
            const int32_t placed = static_cast<int32_t>(((frame % blockCount) + blockCount) % blockCount);
            const int32_t offset = std::abs(placed - blockFrame) <= 1 ? placed : blockFrame;
            const bool on = event.status == 0x90;
            noteOnFlags[static_cast<uint32_t>(event.note) % kNoteCount] = on ? 1 : 0;
            out = {on ? kNoteOnEvent : kNoteOffEvent, event.note, offset, event.velocity};
            return true;
        }
    }
    return false;
}

}  // namespace skinthunder
