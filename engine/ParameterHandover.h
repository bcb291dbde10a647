#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/ParameterIds.h"

namespace skinthunder {

// Parameter changes whose side effects belong to the audio thread (effect resets and
// settings, voice tuning), handed over by a state restored on the main thread while audio
// runs.
//
// The restore stores the new values at once, so every reader sees the newest state, and
// marks each changed id here with the value the audio thread last acted on (`previous`).
// At the start of its next block the audio thread takes every marked id and acts on the
// value the parameter holds then. A second restore before that block marks its ids in the
// same set and keeps the `previous` of an id already marked, so the audio thread always
// moves from what it last acted on to the newest value and never to an older one.
//
// Nothing allocates after construction. The audio thread never waits: while the main
// thread writes, `take` finds nothing and the ids wait one more block. The main thread
// waits only while the audio thread takes (a short yield loop).
class ParameterHandover {
public:
    ParameterHandover();

    // Main thread: marks ids for the audio thread between construction and destruction.
    class Writer {
    public:
        explicit Writer(ParameterHandover& handover);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // `previous` is the value the audio thread acted on before this change.
        void mark(int32_t id, double previous);

    private:
        ParameterHandover& owner;
    };

    // Calls act(id, previous) for every marked id, in the order they were first marked,
    // and empties the set. The audio thread at the start of a block, or the main thread
    // when no audio runs. False when nothing was taken.
    template <typename Act>
    bool take(Act&& act) {
        int32_t expected = kReady;
        if (!status.compare_exchange_strong(expected, kTaking, std::memory_order_acq_rel))
            return false;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t id = ids[k];
            marked[id] = false;
            act(id, previous[id]);
        }
        count = 0;
        status.store(kEmpty, std::memory_order_release);
        return true;
    }

    // Whether ids wait for the audio thread (tests).
    bool pending() const { return status.load(std::memory_order_acquire) == kReady; }

private:
    enum : int32_t { kEmpty, kReady, kTaking, kWriting };

    std::atomic<int32_t> status{kEmpty};
    int32_t count = 0;
    std::unique_ptr<int32_t[]> ids;
    std::unique_ptr<double[]> previous;
    std::unique_ptr<bool[]> marked;
};

}  // namespace skinthunder
