#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace skinthunder {

// The kinds of NoteEvent.
enum NoteEventKind : int32_t {
    kNoteOnEvent = 1,
    kNoteOffEvent = 2,
};

// A played or released note as the editor's pad display learns of it: 16 bytes,
// little-endian int32 fields.
struct NoteEvent {
    int32_t kind;      // a NoteEventKind
    int32_t note;      // 0..127
    int32_t offset;    // frame offset inside the block
    int32_t velocity;  // the curved velocity for note-ons, the caller's for note-offs
};
static_assert(sizeof(NoteEvent) == 16, "NoteEvent is a 16-byte record");

// The 64-entry list of note events between two drains by the main thread's timer.
// One producer (the audio thread appends) and one consumer (the timer takes): a
// single-producer, single-consumer ring that never blocks either side. Between two
// drains it behaves like a list whose write index wraps to 0 after entry 63: after
// n appends `take` returns the last n mod 64 events (all n when n <= 64), and an
// overflow is reported through `overrun`. An entry the producer overwrites while the
// consumer copies it is dropped, never handed out torn.
class NoteEventRing {
public:
    static constexpr int kCapacity = 64;

    // Audio thread.
    void append(const NoteEvent& event);

    // Main thread: copies the pending events (oldest first) into out, which must hold
    // kCapacity entries; returns their number.
    int take(NoteEvent* out);

    // Main thread: whether events are waiting.
    bool hasPending() const;

    // Main thread: true once an overflow lost events since the last call; clears it.
    bool takeOverrun();

    // Empties the ring; only while no producer runs.
    void clear();

private:
    struct Slot {
        std::atomic<int32_t> fields[4];
    };
    std::array<Slot, kCapacity> slots{};
    std::atomic<uint64_t> started{0};  // appends begun
    std::atomic<uint64_t> written{0};  // appends completed; the producer's index
    uint64_t taken = 0;                // appends already handed out; consumer-owned
    bool overrun = false;
};

}  // namespace skinthunder
