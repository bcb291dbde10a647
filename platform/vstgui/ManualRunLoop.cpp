/*
 * Implements a run loop driven by hand: timers fire only when advanceTo moves the virtual clock
 * now_, and descriptors are checked only when pollFds is called. While a dispatch runs,
 * dispatchDepth_ is above zero, so unregistering marks timers dead instead of erasing them and
 * indices stay valid; compact sweeps them once the dispatch ends.
 */
#include "platform/vstgui/ManualRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace VSTGUI {

bool ManualRunLoop::registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) {
    if (!handler)
        return false;
    // An interval of 0 would leave due equal to now_ after each firing, and advanceTo would never
    // leave its loop.
    intervalMs = std::max<uint32_t>(intervalMs, 1);
    // Re-registering a live handler restarts it; at now_ 100 with 50 ms it is next due at 150.
    for (Timer& t : timers_) {
        if (t.handler == handler && t.alive) {
            t.interval = intervalMs;
            t.due = now_ + intervalMs;
            return true;
        }
    }
    timers_.push_back({handler, intervalMs, now_ + intervalMs, true});
    return true;
}

void ManualRunLoop::unregisterTimer(IRunLoopTimerHandler* handler) {
    // Entries die in place while a dispatch walks the list; they are swept afterwards.
    for (Timer& t : timers_)
        if (t.handler == handler)
            t.alive = false;
    compact();
}

bool ManualRunLoop::registerFdHandler(IRunLoopFdHandler* handler, int fd) {
    if (!handler || fd < 0)
        return false;
    // Only an identical pair is ignored; the same handler with another descriptor gets a second
    // entry.
    for (const Fd& f : fds_)
        if (f.handler == handler && f.fd == fd)
            return true;
    fds_.push_back({handler, fd});
    return true;
}

void ManualRunLoop::unregisterFdHandler(IRunLoopFdHandler* handler) {
    fds_.erase(std::remove_if(fds_.begin(), fds_.end(), [&](const Fd& f) { return f.handler == handler; }), fds_.end());
}

size_t ManualRunLoop::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.alive; }));
}

void ManualRunLoop::compact() {
    if (dispatchDepth_ > 0)
        return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.alive; }),
                  timers_.end());
}

void ManualRunLoop::advanceTo(uint64_t target) {
    if (target < now_)
        return;
    ++dispatchDepth_;
    for (;;) {
        // The earliest due timer within the step; ties go to the one registered first.
        size_t best = timers_.size();
        for (size_t i = 0; i < timers_.size(); ++i) {
            const Timer& t = timers_[i];
            if (!t.alive || t.due > target)
                continue;
            // The strict comparison keeps the lower index on equal due times.
            if (best == timers_.size() || t.due < timers_[best].due)
                best = i;
        }
        if (best == timers_.size())
            break;
        Timer& t = timers_[best];
        // The max keeps the clock from running backwards.
        now_ = std::max(now_, t.due);
        // With more than 16 intervals left before the target, missed ticks are dropped. With
        // interval 10, firing at 10 and advancing to 1000 leaves 990, so the next due time is 1010
        // and the timer fires once; advancing to 100 instead fires it at 10, 20, ... 100.
        const uint64_t backlog = 16ull * t.interval;
        t.due = (target - now_ > backlog) ? target + t.interval : t.due + t.interval;
        if (t.due <= now_)
            t.due = now_ + t.interval;
        IRunLoopTimerHandler* handler = t.handler;  // `t` may move when the callback registers timers
        handler->onRunLoopTimer();
    }
    // The clock lands on the target even when no timer fell due exactly there.
    now_ = target;
    --dispatchDepth_;
    compact();
}

int ManualRunLoop::pollFds(int timeoutMs) {
    if (fds_.empty())
        return 0;
    std::vector<pollfd> polls;
    polls.reserve(fds_.size());
    for (const Fd& f : fds_)
        polls.push_back({f.fd, POLLIN, 0});
    const int ready = ::poll(polls.data(), polls.size(), timeoutMs);
    if (ready <= 0)
        return 0;
    // Handlers may unregister themselves or others: dispatch from a copy, checking each is
    // still registered when its turn comes.
    const std::vector<Fd> snapshot = fds_;
    int dispatched = 0;
    for (size_t i = 0; i < polls.size(); ++i) {
        // Hang-up and error are dispatched too, so the handler finds end of file or the error by
        // reading.
        if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // The snapshot lines up with polls because both come from fds_ before any callback has
        // run.
        const Fd& f = snapshot[i];
        const bool stillThere =
            std::any_of(fds_.begin(), fds_.end(), [&](const Fd& g) { return g.handler == f.handler && g.fd == f.fd; });
        if (!stillThere)
            continue;
        f.handler->onRunLoopFdReadable(f.fd);
        ++dispatched;
    }
    return dispatched;
}

}  // namespace VSTGUI
