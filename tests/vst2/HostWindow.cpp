/*
 * Opens its own X connection and a top-level window whose id a plug-in editor gets as its parent,
 * and waits up to 5 s for the server to report the window mapped. Clicks and drags go through
 * XTestInput on the same display and window, and the caller's idle callback runs between every
 * step for stepMilliseconds(). Size reads and screenshots follow an XSync so that earlier requests
 * have reached the server. `create` must succeed before any other member is used, and the
 * destructor closes the window and then the display.
 */
#include "tests/vst2/HostWindow.h"

#include "tools/vst3host/XTestInput.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace skinthunder::nkstest {

std::unique_ptr<HostWindow> HostWindow::create(int width, int height, std::string& error) {
    // The constructor is private, so std::make_unique cannot reach it; `new` inside this static
    // member can.
    std::unique_ptr<HostWindow> host(new HostWindow);
    host->display = XOpenDisplay(nullptr);
    if (!host->display) {
        error = "no X server (the editor tests run under skinthunder-xvfb-run)";
        return nullptr;
    }
    host->window = XCreateSimpleWindow(host->display, DefaultRootWindow(host->display), 0, 0,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0x000000);
    // Without StructureNotifyMask no MapNotify is queued for this window, and the poll below would
    // time out.
    XSelectInput(host->display, host->window, StructureNotifyMask);
    XMapWindow(host->display, host->window);
    XSync(host->display, False);
    // A window manager maps the window when it has framed it, a little later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent event;
    // XCheckTypedWindowEvent does not block, so the loop polls every 5 ms, about 1000 times before
    // the 5 s deadline.
    while (!XCheckTypedWindowEvent(host->display, host->window, MapNotify, &event)) {
        if (std::chrono::steady_clock::now() > deadline) {
            error = "the X server did not map the host's window";
            // Dropping `host` runs the destructor, which destroys the window and closes the
            // display.
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return host;
}

HostWindow::~HostWindow() {
    if (!display)
        return;
    if (window)
        XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void* HostWindow::parentPointer() const {
    // An X window id is an integer, so it travels as a pointer-sized integer value and not as an
    // address.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

void HostWindow::resize(int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The XSync lets a width() or height() that follows read the new size.
    XSync(display, False);
}

int HostWindow::width() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.width;
}

int HostWindow::height() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.height;
}

namespace {

// How long each input step idles the editor: 20 ms, or 100 ms on a display with a window
// manager, which passes the presses it grabs on only once it runs (later on a loaded machine),
// so that a step is done when it returns.
double stepMilliseconds() {
    const char* manager = std::getenv("SKINTHUNDER_XVFB_WINDOW_MANAGER");
    // An empty value counts as unset.
    return manager && *manager ? 100.0 : 20.0;
}

}  // namespace

void HostWindow::idleFor(const std::function<void()>& idle, double milliseconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64_t>(milliseconds * 1000));
    // The do-while calls `idle` at least once, even for 0 ms.
    do {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool HostWindow::click(int x, int y, const std::function<void()>& idle, int button) {
    const auto settle = [&] { idleFor(idle, stepMilliseconds()); };
    vst3host::XTestInput input(display, window, settle);
    if (!input.available() || !input.movePointer(x, y))
        return false;
    settle();
    // The comma operator runs a settle between press and release, and the release is tried only if
    // the press succeeded.
    const bool clicked = input.button(button, true) && (settle(), input.button(button, false));
    settle();
    return clicked;
}

bool HostWindow::drag(int fromX, int fromY, int toX, int toY, const std::function<void()>& idle) {
    const auto settle = [&] { idleFor(idle, stepMilliseconds()); };
    vst3host::XTestInput input(display, window, settle);
    if (!input.available() || !input.movePointer(fromX, fromY))
        return false;
    settle();
    bool done = input.button(1, true);
    settle();
    constexpr int kSteps = 8;
    for (int step = 1; done && step <= kSteps; ++step) {
        // Integer steps: from x 10 to 30, step 3 gives 10 + 20 * 3 / 8 = 17, and step 8 lands
        // exactly on toX.
        done = input.movePointer(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
        settle();
    }
    done = done && input.button(1, false);
    settle();
    return done;
}

bool HostWindow::screenshot(vst3host::Screenshot& image, std::string& error) {
    // Sends this connection's pending requests and waits for the server before capturing.
    XSync(display, False);
    return vst3host::Screenshot::capture(display, window, image, error);
}

}  // namespace skinthunder::nkstest
