#pragma once

// The run loop the kit's timers and file-descriptor watches live on.
//
// The kit never waits or polls by itself: every timer (CVSTGUITimer, the menu's and the text
// edit's caret blink, the tooltip delay) and every watched descriptor (the file selector's pipe)
// is registered on the process-wide current run loop. A binding installs it:
//   - the VST3 editor view adapts the host's Linux run loop (from the IPlugFrame) to this
//     interface and installs it with `RunLoop::setCurrent` while its views are attached;
//   - the VST2 binding installs a ManualRunLoop and drives it from the host's idle calls;
//   - tests install a ManualRunLoop and move its clock by hand.
// A registration made while no run loop is current waits and is registered when one is set;
// `setCurrent` moves every registration from the previous run loop (which must still be alive
// at that moment) to the new one, and `setCurrent(nullptr)` parks them all again.
//
// Threads: main thread only, like everything in the kit. Handlers are called on the main
// thread from the run loop's dispatch; a handler may unregister itself or any other handler
// from inside its callback, and may register new ones. Handlers are not owned: whoever
// registers a handler unregisters it before destroying it.

#include <cstdint>

namespace VSTGUI {

class IRunLoopTimerHandler {
public:
    virtual void onRunLoopTimer() = 0;

protected:
    ~IRunLoopTimerHandler() = default;
};

class IRunLoopFdHandler {
public:
    // `fd` is readable (or at end of file, or in error: the handler finds out by reading).
    virtual void onRunLoopFdReadable(int fd) = 0;

protected:
    ~IRunLoopFdHandler() = default;
};

// What a binding's run loop offers. Registering a handler that is already registered replaces
// its interval (timers) or adds the descriptor (fd handlers). Unregistering an unknown handler
// does nothing. `unregisterFdHandler` forgets every descriptor of that handler.
class IPlatformRunLoop {
public:
    virtual ~IPlatformRunLoop() = default;

    virtual bool registerTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs) = 0;
    virtual void unregisterTimer(IRunLoopTimerHandler* handler) = 0;
    virtual bool registerFdHandler(IRunLoopFdHandler* handler, int fd) = 0;
    virtual void unregisterFdHandler(IRunLoopFdHandler* handler) = 0;
};

// The process-wide current run loop and the kit's registrations on it.
class RunLoop {
public:
    // Installs `runLoop` as current (nullptr: none). See the contract above.
    static void setCurrent(IPlatformRunLoop* runLoop);
    static IPlatformRunLoop* getCurrent();

    // Registers on the current run loop now, or when one is set. An interval of 0 counts as 1 ms.
    static void addTimer(IRunLoopTimerHandler* handler, uint32_t intervalMs);
    static void removeTimer(IRunLoopTimerHandler* handler);
    static void addFdHandler(IRunLoopFdHandler* handler, int fd);
    static void removeFdHandler(IRunLoopFdHandler* handler);

    static bool hasTimer(const IRunLoopTimerHandler* handler);
    static bool hasFdHandler(const IRunLoopFdHandler* handler);
};

}  // namespace VSTGUI
