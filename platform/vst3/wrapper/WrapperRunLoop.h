#pragma once

// The run loop that wrapped plug-ins live on when their host speaks another format.
//
// A VST2 or AAX host has no `Linux::IRunLoop` to offer; what it has is an idle call on its main
// thread (effIdle, effEditIdle, ...). Every wrapped instance of the module hands this one shared
// run loop to its processor and controller (through its host context) and to its editor (through
// the editor's frame), so all timers and event handlers of the module end up here, and `pump`,
// called from any instance's idle, serves them all:
//   - an event handler is called for each of its descriptors that is readable right now;
//   - a timer is called when its interval has passed since its last call (or its registration);
//     a host that idles less often than the interval gets one call per idle, never a burst.
// `fireTimersNow` calls every timer at once, for work that must not wait for the next idle
// (the wrapper's state restore reaches the controller that way).
//
// Everything here runs on the host's main thread. Handlers may register and unregister handlers
// (themselves included) from inside their calls.

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class WrapperRunLoop final : public FObject, public Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    /** The module's run loop, made on first use; it lives while someone holds it. */
    static IPtr<WrapperRunLoop> instance();

    /** Serves every handler that is due (see above). Returns how many were called. */
    int32 pump();
    /** Calls every registered timer now; their intervals start again. */
    int32 fireTimersNow();

    int32 timerCount() const { return static_cast<int32>(timers.size()); }
    int32 eventHandlerCount() const { return static_cast<int32>(events.size()); }

    //--- Linux::IRunLoop
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) SMTG_OVERRIDE;
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) SMTG_OVERRIDE;
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) SMTG_OVERRIDE;
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) SMTG_OVERRIDE;

    OBJ_METHODS(WrapperRunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    WrapperRunLoop() = default;
    ~WrapperRunLoop() override;

    struct TimerEntry
    {
        IPtr<Linux::ITimerHandler> handler;
        Clock::duration interval;
        Clock::time_point due;
        uint64 serial;
    };
    struct EventEntry
    {
        IPtr<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
        uint64 serial;
    };

    int32 runTimers(bool all);
    int32 runEventHandlers();
    bool timerStillRegistered(uint64 serial) const;
    bool eventStillRegistered(uint64 serial) const;

    std::vector<TimerEntry> timers;
    std::vector<EventEntry> events;
    uint64 nextSerial = 1;
};

}  // namespace Vst
}  // namespace Steinberg
