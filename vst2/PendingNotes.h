#pragma once

// The notes of the host's event lists between `processEvents` and the audio they belong to.
//
// A host hands a block's events before the block and may hand a block longer than the effect
// prepared for, which the effect then renders as consecutive sub-blocks (AudioEffect.h). Each
// note waits here until the sub-block that holds its frame, so it starts at that frame and
// after the block's transport and state have been taken. Fixed capacity, no allocation:
// audio thread only (`clear` also while no audio runs).

#include <array>
#include <cstddef>
#include <cstdint>

namespace skinthunder::nks {

struct PendingNote {
    bool on = false;  // note-on, else note-off
    uint8_t note = 0;
    uint8_t velocity = 0;
    int32_t frame = 0;  // in the host's block, as the host gave it
};

class PendingNotes {
public:
    static constexpr size_t kCapacity = 1024;

    // False, and nothing kept, when the list is full.
    bool push(const PendingNote& note);

    // Takes the notes of the sub-block [first, first + count) of a host block of `blockFrames`
    // frames, in the order they arrived, and calls `f (note, offset)` with the offset inside
    // the sub-block. A frame before the block counts as its first frame, a frame at or after
    // its end as its last.
    template <typename F>
    void takeSubBlock(int32_t first, int32_t count, int32_t blockFrames, F&& f) {
        size_t kept = 0;
        const int32_t lastFrame = blockFrames > 0 ? blockFrames - 1 : 0;
        for (size_t i = 0; i < size; ++i) {
            const PendingNote& note = notes[i];
            int32_t frame = note.frame < 0 ? 0 : note.frame;
            frame = frame > lastFrame ? lastFrame : frame;
            if (frame >= first && frame - first < count)
                f(note, frame - first);
            else
                notes[kept++] = note;
        }
        size = kept;
    }

    void clear() { size = 0; }
    size_t pending() const { return size; }

private:
    std::array<PendingNote, kCapacity> notes{};
    size_t size = 0;
};

}  // namespace skinthunder::nks
