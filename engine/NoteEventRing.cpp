#include "engine/NoteEventRing.h"

#include <algorithm>

namespace skinthunder {

void NoteEventRing::append(const NoteEvent& event) {
    const uint64_t index = written.load(std::memory_order_relaxed);
    // Like a sequence lock: a consumer that sees any field of this event also sees that
    // its write had started, and so can tell the slot was being reused.
    started.store(index + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    Slot& slot = slots[index % kCapacity];
    slot.fields[0].store(event.kind, std::memory_order_relaxed);
    slot.fields[1].store(event.note, std::memory_order_relaxed);
    slot.fields[2].store(event.offset, std::memory_order_relaxed);
    slot.fields[3].store(event.velocity, std::memory_order_relaxed);
    written.store(index + 1, std::memory_order_release);
}

bool NoteEventRing::hasPending() const {
    return written.load(std::memory_order_acquire) != taken;
}

int NoteEventRing::take(NoteEvent* out) {
    const uint64_t end = written.load(std::memory_order_acquire);
    const uint64_t pending = end - taken;
    // With more than a ring's worth the wrapped list kept only what followed its last wrap.
    uint64_t first = taken;
    if (pending > kCapacity) {
        overrun = true;
        first = end - pending % kCapacity;
    }

    int count = 0;
    for (uint64_t i = first; i < end; ++i) {
        const Slot& slot = slots[i % kCapacity];
        out[count].kind = slot.fields[0].load(std::memory_order_relaxed);
        out[count].note = slot.fields[1].load(std::memory_order_relaxed);
        out[count].offset = slot.fields[2].load(std::memory_order_relaxed);
        out[count].velocity = slot.fields[3].load(std::memory_order_relaxed);
        ++count;
    }

    // Entries whose slot the producer began to reuse while they were being copied may
    // be torn: drop them (they are the oldest of the batch) and report the overflow.
    std::atomic_thread_fence(std::memory_order_acquire);
    const uint64_t after = started.load(std::memory_order_relaxed);
    int dropped = 0;
    if (after > first + kCapacity) {
        const uint64_t overwrittenUpTo = after - kCapacity;  // slots of indices below this were reused
        dropped = static_cast<int>(std::min<uint64_t>(overwrittenUpTo - first, static_cast<uint64_t>(count)));
        overrun = true;
    }
    if (dropped > 0) {
        for (int i = dropped; i < count; ++i)
            out[i - dropped] = out[i];
        count -= dropped;
    }
    taken = end;
    return count;
}

bool NoteEventRing::takeOverrun() {
    const bool was = overrun;
    overrun = false;
    return was;
}

void NoteEventRing::clear() {
    taken = written.load(std::memory_order_acquire);
    overrun = false;
}

}  // namespace skinthunder
