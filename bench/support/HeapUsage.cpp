/*
 * Takes one mallinfo2 snapshot and adds its in-use arena bytes to its mmapped-block bytes.
 */
#include "bench/support/HeapUsage.h"

#include <malloc.h>

namespace skinthunder::bench {

size_t heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace skinthunder::bench
