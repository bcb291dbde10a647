#include "tests/vst2/HostWindow.h"

#include "tools/vst3host/XTestInput.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace skinthunder::nkstest {

std::unique_ptr<HostWindow> HostWindow::create(int width, int height, std::string& error) {
    std::unique_ptr<HostWindow> host(new HostWindow);
    host->display = XOpenDisplay(nullptr);
    if (!host->display) {
        error = "no X server (the editor tests run under skinthunder-xvfb-run)";
        return nullptr;
    }
    host->window = XCreateSimpleWindow(host->display, DefaultRootWindow(host->display), 0, 0,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0x000000);
    XMapWindow(host->display, host->window);
    XSync(host->display, False);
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
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

void HostWindow::resize(int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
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

void HostWindow::idleFor(const std::function<void()>& idle, double milliseconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64_t>(milliseconds * 1000));
    do {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool HostWindow::click(int x, int y, const std::function<void()>& idle) {
    const auto settle = [&] { idleFor(idle, 20); };
    vst3host::XTestInput input(display, window, settle);
    if (!input.available() || !input.movePointer(x, y))
        return false;
    settle();
    const bool clicked = input.button(1, true) && (settle(), input.button(1, false));
    settle();
    return clicked;
}

bool HostWindow::screenshot(vst3host::Screenshot& image, std::string& error) {
    XSync(display, False);
    return vst3host::Screenshot::capture(display, window, image, error);
}

}  // namespace skinthunder::nkstest
