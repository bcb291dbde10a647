/*
 * Appends notes to a fixed array and refuses them once it is full.
 */
#include "vst2/PendingNotes.h"

namespace skinthunder::nks {

bool PendingNotes::push(const PendingNote& note) {
    if (size >= kCapacity)
        return false;
    notes[size++] = note;
    return true;
}

}  // namespace skinthunder::nks
