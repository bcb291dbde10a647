#pragma once

#include <cstddef>

namespace skinthunder::bench {

// Bytes the C heap has handed out and not taken back right now, small blocks and mapped
// large blocks alike: the difference across a construction is what the object keeps.
size_t heapBytesInUse();

}  // namespace skinthunder::bench
