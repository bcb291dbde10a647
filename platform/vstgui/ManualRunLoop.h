#pragma once

#include "platform/vstgui/IPlatformRunLoop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VSTGUI {

// A run loop with a clock of its own that only moves when told: for tests (a fake clock), for
// the gallery and benchmarks, and for bindings whose host drives the plug-in through idle calls
// instead of lending a run loop (they call `advanceTo` with a monotonic clock on every idle).
//
// `advance`/`advanceTo` fire every timer whose due time falls within the step, earliest first,
// each as often as its interval fits (a 100 ms timer fires twice in an advance of 250 ms). A
// timer that has fallen more than 16 intervals behind (a long gap between idle calls) fires once
// and restarts from the current time rather than firing the whole backlog. A timer registered at
// time t first fires at t + interval.
class ManualRunLoop final : public IPlatformRunLoop {
public:
    ManualRunLoop() = default;
    ManualRunLoop(const ManualRunLoop&) = delete;
    ManualRunLoop& operator=(const ManualRunLoop&) = delete;

    bool registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) override;
    void unregisterTimer(IRunLoopTimerHandler* handler) override;
    bool registerFdHandler(IRunLoopFdHandler* handler, int fd) override;
    void unregisterFdHandler(IRunLoopFdHandler* handler) override;

    uint64_t now() const { return now_; }
    void advance(uint64_t milliseconds) { advanceTo(now_ + milliseconds); }
    void advanceTo(uint64_t milliseconds);

    // Waits up to `timeoutMs` (0: does not wait) for any registered descriptor to become
    // readable and calls the handlers of those that are. Returns how many were dispatched.
    int pollFds(int timeoutMs);

    size_t timerCount() const;
    size_t fdCount() const { return fds_.size(); }

private:
    struct Timer {
        IRunLoopTimerHandler* handler;
        uint32_t interval;
        uint64_t due;
        bool alive;
    };
    struct Fd {
        IRunLoopFdHandler* handler;
        int fd;
    };
    std::vector<Timer> timers_;
    std::vector<Fd> fds_;
    uint64_t now_ = 0;
    int dispatchDepth_ = 0;

    void compact();
};

}  // namespace VSTGUI
