#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace skinthunder {

// Lets the main thread free memory the audio thread may still be reading, without the
// audio thread ever waiting. The audio thread marks the stretch of code in which it may
// pick up a strip's sample or the preview sample (`Scope`); after the main thread has
// unpublished a pointer, `waitForRunningSections` returns once every section that could
// still have seen the old pointer has ended. Sections are short (one block at most), so
// the wait is a brief yield loop, and when no audio runs it returns at once.
class AudioSectionTracker {
public:
    class Scope {
    public:
        explicit Scope(AudioSectionTracker& tracker) : owner(tracker) { owner.enter(); }
        ~Scope() { owner.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AudioSectionTracker& owner;
    };

    // Audio thread; sections nest.
    void enter() { depth.fetch_add(1, std::memory_order_seq_cst); }
    void leave() {
        if (depth.fetch_sub(1, std::memory_order_seq_cst) == 1)
            exits.fetch_add(1, std::memory_order_seq_cst);
    }

    // Main or worker thread, after unpublishing a pointer with a sequentially consistent store.
    void waitForRunningSections() const {
        const uint64_t seen = exits.load(std::memory_order_seq_cst);
        if (depth.load(std::memory_order_seq_cst) == 0)
            return;
        while (exits.load(std::memory_order_seq_cst) == seen)
            std::this_thread::yield();
    }

private:
    std::atomic<int32_t> depth{0};
    std::atomic<uint64_t> exits{0};
};

}  // namespace skinthunder
