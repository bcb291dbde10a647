#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/EngineLimits.h"
#include "engine/NoteEventRing.h"

namespace skinthunder {

// One note of a step pattern, at a position in beats inside the one-bar pattern.
struct PatternEvent {
    int32_t status;  // 0x90 note on, 0x80 note off
    int32_t note;
    int32_t velocity;
    double beat;
};

// The "updatenotes" payload: a strip's step pattern (136 bytes).
struct StepPattern {
    int32_t strip;
    int32_t stepCount;
    uint8_t steps[128];  // non-zero = step on
};
static_assert(sizeof(StepPattern) == 136, "StepPattern layout");

// Plays one strip's one-bar pattern of up to 128 steps in time with the host transport,
// with frame-accurate offsets. The player knows nothing of the engine: for each block it
// hands out the notes that fall into it (`beginBlock`, then `nextNote` until it returns
// false), and the engine plays them.
//
// The main thread builds a new pattern while the audio thread plays the current one.
// They meet through three fixed buffers (a triple buffer): the main thread fills its own
// buffer and swaps it into the middle slot with a "new" mark; the audio thread swaps the
// middle slot with its active buffer at the next block when it sees the mark. The audio
// thread therefore sees either the previous pattern or the complete new one, and nothing
// allocates or locks on either side.
class PatternPlayer {
public:
    static constexpr int32_t kMaxSteps = 128;
    static constexpr int32_t kMaxEvents = 2 * kMaxSteps;
    static constexpr double kPatternLength = 4.0;  // beats: one bar of 4/4

    explicit PatternPlayer(int32_t strip);

    // Main thread: builds the pattern for note from the step flags and hands it over.
    void setPattern(int32_t note, int32_t stepCount, const uint8_t* steps);

    // Audio thread (or main thread while no audio runs).
    void setSamplesPerBeat(double value);
    void start(double hostBeats);
    // Stops the player; the notes it still holds come out of nextNote as note-offs
    // (velocity 0, offset 0).
    void stop();
    // Starts a block of count frames (nothing happens in it while the player is stopped).
    void beginBlock(int32_t count);
    // The next note of the block in time order, a note-on or note-off at its frame offset;
    // false when the block has no more.
    bool nextNote(NoteEvent& event);

    double samplesPerBeat() const { return spb.load(std::memory_order_relaxed); }
    double position() const { return beatPosition; }
    bool isRunning() const { return running; }
    bool holdsNote(int32_t note) const { return note >= 0 && note < kNoteCount && noteOnFlags[note] != 0; }
    // Audio thread: the events being played (after the last hand-over).
    int32_t activeEventCount() const { return lists[activeIndex].count; }
    const PatternEvent& activeEvent(int32_t index) const { return lists[activeIndex].events[index]; }

private:
    struct EventList {
        std::array<PatternEvent, kMaxEvents> events;
        int32_t count = 0;
    };
    static constexpr int32_t kNewMark = 4;

    void takeNewPattern();
    int32_t eventsBefore(double beat) const;

    const int32_t strip;
    double beatPosition = 0.0;
    std::atomic<double> spb{22050.0};
    int32_t eventIndex = 0;
    bool running = false;
    // Frame, counted from the first frame of the block in which it happened, at which the
    // pattern last began its bar: the wrap frame, or before a start in mid-bar the frame
    // the bar would have begun at (negative).
    int64_t wrapOffset = 0;
    std::array<int32_t, kNoteCount> noteOnFlags{};

    // The block being handed out: its frame count, the frame reached, whether that frame
    // has had its bar-wrap check, and the tempo it runs at.
    int32_t blockCount = 0;
    int32_t blockFrame = 0;
    bool frameEntered = false;
    double blockSamplesPerBeat = 0.0;
    double blockIncrement = 0.0;  // beats per frame
    // After stop: the next note to release.
    int32_t releaseCursor = kNoteCount;

    std::array<EventList, 3> lists;
    int32_t activeIndex = 0;         // audio thread
    int32_t stagingIndex = 1;        // main thread
    std::atomic<int32_t> middle{2};  // the exchanged buffer, with kNewMark when unread
};

}  // namespace skinthunder
