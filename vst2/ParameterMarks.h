#pragma once

// A set of parameter ids (0..1183) that any thread may mark and one thread takes: lock-free,
// allocation-free, one bit per id. The native VST2 effect keeps two: the host values waiting
// for the next audio block, and the ids whose new value the editor shows at its next idle call.
//
// `mark` may run on any number of threads at once; `take` and `clear` on one thread at a time.
// A mark made while `take` runs is either taken by it or left for the next `take`, never lost.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/ParameterIds.h"

namespace skinthunder::nks {

class ParameterMarks {
public:
    // Ids outside 0..1183 are ignored.
    void mark(int32_t id);
    void markAll();
    bool isMarked(int32_t id) const;
    void clear();

    // Clears the marks and calls `f (id)` for each id that was marked, in rising order.
    template <typename F>
    void take(F&& f) {
        for (std::size_t word = 0; word < kWords; ++word) {
            uint64_t bits = words[word].exchange(0, std::memory_order_acq_rel);
            while (bits != 0) {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                f(static_cast<int32_t>(word * 64 + static_cast<std::size_t>(bit)));
            }
        }
    }

private:
    static constexpr std::size_t kWords = (param::kCount + 63) / 64;
    std::array<std::atomic<uint64_t>, kWords> words{};
};

}  // namespace skinthunder::nks
