/*
 * Drives the module's one shared run loop from a host's idle call. Each handler and timer is
 * stored with its own reference and a serial number per registration. A run first collects what is
 * ready, then calls each collected handler only if its serial is still registered, so calls may
 * unregister or re-register anyone, themselves included.
 */
#include "platform/vst3/wrapper/WrapperRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace Steinberg
{
namespace Vst
{
namespace
{

// The module's run loop while it exists; it clears this when it goes.
WrapperRunLoop* sharedRunLoop = nullptr;

}  // namespace

// A later caller gets an extra reference on the existing loop; the first takes the creation
// reference through owned, so the count is not raised twice.
IPtr<WrapperRunLoop> WrapperRunLoop::instance()
{
    if (sharedRunLoop)
        return IPtr<WrapperRunLoop>(sharedRunLoop);
    sharedRunLoop = new WrapperRunLoop;
    return owned(sharedRunLoop);
}

// Only the loop that is shared clears the pointer, so the next instance call makes a fresh one.
WrapperRunLoop::~WrapperRunLoop()
{
    if (sharedRunLoop == this)
        sharedRunLoop = nullptr;
}

tresult PLUGIN_API WrapperRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    // The same handler may be registered for several descriptors; each entry gets its own serial.
    events.push_back({IPtr<Linux::IEventHandler>(handler), fd, nextSerial++});
    return kResultOk;
}

tresult PLUGIN_API WrapperRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    // Removes every entry of the handler at once; kResultFalse when it had none.
    const auto end = std::remove_if(events.begin(), events.end(),
                                    [handler](const EventEntry& entry) { return entry.handler == handler; });
    if (end == events.end())
        return kResultFalse;
    events.erase(end, events.end());
    return kResultOk;
}

tresult PLUGIN_API WrapperRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    const Clock::duration interval = std::chrono::milliseconds(milliseconds);
    timers.push_back({IPtr<Linux::ITimerHandler>(handler), interval, Clock::now() + interval, nextSerial++});
    return kResultOk;
}

tresult PLUGIN_API WrapperRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto end = std::remove_if(timers.begin(), timers.end(),
                                    [handler](const TimerEntry& entry) { return entry.handler == handler; });
    if (end == timers.end())
        return kResultFalse;
    timers.erase(end, timers.end());
    return kResultOk;
}

int32 WrapperRunLoop::pump()
{
    // The loop may go with the last handler's release inside a call.
    IPtr<WrapperRunLoop> keepAlive(this);
    // Event handlers are served before timers, and the result counts both.
    return runEventHandlers() + runTimers(false);
}

int32 WrapperRunLoop::fireTimersNow()
{
    IPtr<WrapperRunLoop> keepAlive(this);
    return runTimers(true);
}

bool WrapperRunLoop::timerStillRegistered(uint64 serial) const
{
    return std::any_of(timers.begin(), timers.end(), [serial](const TimerEntry& e) { return e.serial == serial; });
}

bool WrapperRunLoop::eventStillRegistered(uint64 serial) const
{
    return std::any_of(events.begin(), events.end(), [serial](const EventEntry& e) { return e.serial == serial; });
}

int32 WrapperRunLoop::runTimers(bool all)
{
    // The calls may change the list: take what is due first, call each only while it is still
    // registered.
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<uint64, IPtr<Linux::ITimerHandler>>> due;
    for (TimerEntry& entry : timers)
    {
        if (all || entry.due <= now)
        {
            // The next due time counts from now, not from the old due time: a 10 ms timer late by
            // 35 ms is called once and is next due 10 ms later, with no catch-up calls.
            entry.due = now + entry.interval;
            due.emplace_back(entry.serial, entry.handler);
        }
    }
    int32 called = 0;
    for (auto& [serial, handler] : due)
    {
        // A serial removed by an earlier call in this batch is skipped; a handler re-registered
        // meanwhile has a new serial and waits for the next run.
        if (!timerStillRegistered(serial))
            continue;
        handler->onTimer();
        ++called;
    }
    return called;
}

int32 WrapperRunLoop::runEventHandlers()
{
    if (events.empty())
        return 0;
    std::vector<pollfd> descriptors;
    descriptors.reserve(events.size());
    for (const EventEntry& entry : events)
        descriptors.push_back({entry.fd, POLLIN, 0});
    // A zero timeout makes poll return at once; nothing ready and an error both mean no calls.
    if (poll(descriptors.data(), descriptors.size(), 0) <= 0)
        return 0;
    std::vector<std::pair<uint64, IPtr<Linux::IEventHandler>>> ready;
    std::vector<Linux::FileDescriptor> readyFds;
    // descriptors[i] matches events[i] because no handler has run yet; hang-ups and errors also
    // count as ready.
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        if (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR))
        {
            ready.emplace_back(events[i].serial, events[i].handler);
            // The descriptor is copied out, since the entry may be gone by the time its handler is
            // called.
            readyFds.push_back(events[i].fd);
        }
    }
    int32 called = 0;
    for (size_t i = 0; i < ready.size(); ++i)
    {
        if (!eventStillRegistered(ready[i].first))
            continue;
        ready[i].second->onFDIsSet(readyFds[i]);
        ++called;
    }
    return called;
}

}  // namespace Vst
}  // namespace Steinberg
