/*
 * Keeps a process-wide list of adopted Xlib connections behind a recursive mutex, and holds Xlib's
 * two error handlers while the list is not empty. onError counts the protocol errors of each
 * adopted connection and passes other connections' errors to the handler it replaced. onIOError
 * returns for an adopted connection, so Xlib goes on to that connection's exit handler,
 * onConnectionExit, which calls the owner's callback. ErrorTrap reads the count on construction
 * and again after a sync.
 */
#include "platform/vstgui/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace VSTGUI {
namespace X11 {

namespace {

struct Adopted {
    Display* display;
    ConnectionLostCallback onLost;
    void* context;
    // Only grows; ErrorTrap compares two readings of it.
    unsigned long errors;
};

struct Handlers {
    std::recursive_mutex mutex;
    std::vector<Adopted> displays;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIOError = nullptr;
    bool installed = false;
};

Handlers& handlers() {
    static Handlers instance;
    return instance;
}

Adopted* find(Handlers& h, Display* display) {
    auto it = std::find_if(h.displays.begin(), h.displays.end(),
                           [display](const Adopted& a) { return a.display == display; });
    return it == h.displays.end() ? nullptr : &*it;
}

int onError(Display* display, XErrorEvent* event) {
    Handlers& h = handlers();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(h.mutex);
        // Xlib ignores this return value; the error is only counted.
        if (Adopted* adopted = find(h, display)) {
            ++adopted->errors;
            return 0;
        }
        previous = h.previousError;
    }
    // The earlier handler runs after the lock is released, so foreign code never runs while this
    // mutex is held.
    return previous ? previous(display, event) : 0;
}

// Called first when a connection breaks; for ours it returns, so that Xlib goes on to the
// connection's exit handler instead of ending the process.
int onIOError(Display* display) {
    Handlers& h = handlers();
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(h.mutex);
        if (find(h, display))
            return 0;
        previous = h.previousIOError;
    }
    return previous ? previous(display) : 0;
}

void onConnectionExit(Display* display, void*) {
    Handlers& h = handlers();
    ConnectionLostCallback onLost = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(h.mutex);
        if (Adopted* adopted = find(h, display)) {
            onLost = adopted->onLost;
            context = adopted->context;
            // Cleared so that a second exit call finds no callback to run.
            adopted->onLost = nullptr;  // once
        }
    }
    // Called outside the lock, so the callback may call releaseDisplay or other functions here.
    if (onLost)
        onLost(context);
}

}  // namespace

void adoptDisplay(Display* display, ConnectionLostCallback onLost, void* context) {
    if (!display)
        return;
    Handlers& h = handlers();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    // Adopting a display twice keeps its first callback and context.
    if (find(h, display))
        return;
    if (!h.installed) {
        // The handlers in place at first install are saved, so non-adopted connections keep their
        // behaviour.
        h.previousError = XSetErrorHandler(onError);
        h.previousIOError = XSetIOErrorHandler(onIOError);
        h.installed = true;
    }
    h.displays.push_back({display, onLost, context, 0});
    XSetIOErrorExitHandler(display, onConnectionExit, nullptr);
}

void releaseDisplay(Display* display) {
    Handlers& h = handlers();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    h.displays.erase(std::remove_if(h.displays.begin(), h.displays.end(),
                                    [display](const Adopted& a) { return a.display == display; }),
                     h.displays.end());
    if (!h.displays.empty() || !h.installed)
        return;
    // Put the earlier handlers back, unless another handler was installed over ours.
    const XErrorHandler current = XSetErrorHandler(h.previousError);
    // The returned handler is the one just replaced; anything other than ours is put back over the
    // restored one.
    if (current != onError)
        XSetErrorHandler(current);
    const XIOErrorHandler currentIO = XSetIOErrorHandler(h.previousIOError);
    if (currentIO != onIOError)
        XSetIOErrorHandler(currentIO);
    h.installed = false;
}

unsigned long errorCount(Display* display) {
    Handlers& h = handlers();
    std::lock_guard<std::recursive_mutex> lock(h.mutex);
    const Adopted* adopted = find(h, display);
    // An unadopted display gives 0, so an ErrorTrap on it never reports a failure.
    return adopted ? adopted->errors : 0;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), errorsBefore_(errorCount(display)) {}

bool ErrorTrap::failed() {
    // XSync waits for the server to answer every request sent so far, so their errors reach
    // onError before the count is read.
    XSync(display_, False);
    return errorCount(display_) != errorsBefore_;
}

}  // namespace X11
}  // namespace VSTGUI
