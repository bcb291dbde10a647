/*
 * Allocates the marked-id arrays once and implements the main thread's Writer, which claims the
 * status, records each id's first previous value and publishes the set when destroyed.
 */
#include "engine/ParameterHandover.h"

#include <thread>

namespace skinthunder {

ParameterHandover::ParameterHandover()
    : ids(std::make_unique<int32_t[]>(param::kCount)),
      previous(std::make_unique<double[]>(param::kCount)),
      marked(std::make_unique<bool[]>(param::kCount)) {}

ParameterHandover::Writer::Writer(ParameterHandover& handover) : owner(handover) {
    for (;;) {
        int32_t current = owner.status.load(std::memory_order_acquire);
        if (current == kTaking) {
            std::this_thread::yield();
            continue;
        }
        // Entering from kEmpty or kReady lets a second restore add to a set not yet taken; a
        // spurious weak failure only repeats the loop.
        if (owner.status.compare_exchange_weak(current, kWriting, std::memory_order_acq_rel))
            return;
    }
}

ParameterHandover::Writer::~Writer() {
    // kReady only when ids were marked, so take finds nothing to do after an empty write.
    owner.status.store(owner.count > 0 ? kReady : kEmpty, std::memory_order_release);
}

void ParameterHandover::Writer::mark(int32_t id, double previous) {
    if (!param::isValid(id) || owner.marked[id])
        return;  // an id already marked keeps the value the audio thread acted on
    owner.marked[id] = true;
    owner.previous[id] = previous;
    owner.ids[owner.count++] = id;
}

}  // namespace skinthunder
