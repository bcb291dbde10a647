/*
 * Keeps the kit's timer and descriptor registrations in one process-wide registry that outlives
 * any run loop, and mirrors them onto whichever `IPlatformRunLoop` is current. The add and remove
 * calls update the registry first, then pass through to the current run loop if there is one.
 * `setCurrent` moves every registration from the old run loop to the new one, so handlers added
 * before any run loop exists start firing once one is set.
 */
#include "platform/vstgui/IPlatformRunLoop.h"

#include <algorithm>
#include <vector>

namespace VSTGUI {
namespace {

struct TimerEntry {
    IRunLoopTimerHandler* handler;
    uint32_t interval;
};
struct FdEntry {
    IRunLoopFdHandler* handler;
    int fd;
};

// Every registration the kit holds, whether or not a run loop is current.
struct Registry {
    IPlatformRunLoop* current = nullptr;
    std::vector<TimerEntry> timers;
    std::vector<FdEntry> fds;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void RunLoop::setCurrent(IPlatformRunLoop* runLoop) {
    Registry& r = registry();
    if (r.current == runLoop)
        return;
    // Each fd handler is unregistered once, even when it watches several descriptors, because
    // `unregisterFdHandler` takes only the handler.
    if (r.current) {
        for (const TimerEntry& t : r.timers)
            r.current->unregisterTimer(t.handler);
        std::vector<IRunLoopFdHandler*> seen;
        for (const FdEntry& f : r.fds) {
            if (std::find(seen.begin(), seen.end(), f.handler) != seen.end())
                continue;
            seen.push_back(f.handler);
            r.current->unregisterFdHandler(f.handler);
        }
    }
    // Setting `nullptr` only detaches: the registry keeps everything for the next run loop.
    r.current = runLoop;
    if (runLoop) {
        for (const TimerEntry& t : r.timers)
            runLoop->registerTimer(t.handler, t.interval);
        for (const FdEntry& f : r.fds)
            runLoop->registerFdHandler(f.handler, f.fd);
    }
}

IPlatformRunLoop* RunLoop::getCurrent() {
    return registry().current;
}

void RunLoop::addTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) {
    if (!handler)
        return;
    Registry& r = registry();
    // An interval of 0 becomes 1 ms.
    intervalMs = std::max<uint32_t>(intervalMs, 1);
    auto it = std::find_if(r.timers.begin(), r.timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
    // Adding a handler again only changes its interval, so the registry keeps one entry per
    // handler; the call reaches the current run loop either way.
    if (it != r.timers.end()) {
        it->interval = intervalMs;
    } else {
        r.timers.push_back({handler, intervalMs});
    }
    if (r.current)
        r.current->registerTimer(handler, intervalMs);
}

void RunLoop::removeTimer(IRunLoopTimerHandler* handler) {
    Registry& r = registry();
    auto it = std::find_if(r.timers.begin(), r.timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
    if (it == r.timers.end())
        return;
    r.timers.erase(it);
    if (r.current)
        r.current->unregisterTimer(handler);
}

void RunLoop::addFdHandler(IRunLoopFdHandler* handler, int fd) {
    if (!handler || fd < 0)
        return;
    Registry& r = registry();
    // A handler may watch several descriptors, but each handler and descriptor pair is stored
    // once.
    for (const FdEntry& f : r.fds)
        if (f.handler == handler && f.fd == fd)
            return;
    r.fds.push_back({handler, fd});
    if (r.current)
        r.current->registerFdHandler(handler, fd);
}

void RunLoop::removeFdHandler(IRunLoopFdHandler* handler) {
    Registry& r = registry();
    const auto before = r.fds.size();
    // Removes every descriptor of the handler; the run loop is told only when something was
    // removed.
    r.fds.erase(std::remove_if(r.fds.begin(), r.fds.end(), [&](const FdEntry& f) { return f.handler == handler; }),
                r.fds.end());
    if (r.fds.size() != before && r.current)
        r.current->unregisterFdHandler(handler);
}

bool RunLoop::hasTimer(const IRunLoopTimerHandler* handler) {
    const Registry& r = registry();
    return std::any_of(r.timers.begin(), r.timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
}

bool RunLoop::hasFdHandler(const IRunLoopFdHandler* handler) {
    const Registry& r = registry();
    return std::any_of(r.fds.begin(), r.fds.end(), [&](const FdEntry& f) { return f.handler == handler; });
}

}  // namespace VSTGUI
