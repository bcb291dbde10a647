#pragma once

// Xlib reports errors through two process-wide handlers whose defaults end the process: one
// for protocol errors (a window the host destroyed under us), one for a connection that broke
// (the X server went away, or someone killed our client). A plug-in must never end its host, so
// every connection of the binding is adopted here: its protocol errors are recorded instead of
// fatal, and its loss is reported to its owner, after which Xlib treats the connection as dead
// and every further call on it returns at once. Connections that are not ours (the host's) keep
// the handlers that were installed before ours.
//
// The handlers are installed while at least one connection is adopted and put back when the
// last is released (unless someone installed another handler over ours meanwhile, which then
// stays). Main thread only.

typedef struct _XDisplay Display;

namespace VSTGUI {
namespace X11 {

using ConnectionLostCallback = void (*)(void* context);

// Adopts `display`; `onLost` is called (once) when the connection breaks.
void adoptDisplay(Display* display, ConnectionLostCallback onLost, void* context);
// Forgets `display` (call before closing it).
void releaseDisplay(Display* display);

// Counts the protocol errors of an adopted connection from its construction: `failed` syncs
// with the server and answers whether any request made in between failed.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    bool failed();

private:
    Display* display_;
    unsigned long errorsBefore_;
};

// Protocol errors seen on an adopted connection so far.
unsigned long errorCount(Display* display);

}  // namespace X11
}  // namespace VSTGUI
