#pragma once

// A VST2 host's window for a plug-in's editor: a top-level X11 window on a connection of the
// test's own, mapped (by the window manager, when the display has one) before `create`
// returns; its id is what the host hands effEditOpen. The host idles the editor as hosts do
// (effEditIdle every few milliseconds) and reads back what the server shows in the window.

#include "platform/vst2/AEffect.h"
#include "tools/vst3host/Screenshot.h"

#include <functional>
#include <memory>
#include <string>

namespace skinthunder::nkstest {

class HostWindow {
public:
    // Null, with the reason, without an X server.
    static std::unique_ptr<HostWindow> create(int width, int height, std::string& error);
    ~HostWindow();

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The window id as effEditOpen takes it.
    void* parentPointer() const;
    void resize(int width, int height);
    int width() const;
    int height() const;

    // Calls `idle` every 5 ms for `milliseconds` of real time.
    static void idleFor(const std::function<void()>& idle, double milliseconds);
    // A click at (x, y) of the window made by the X server (XTEST), as a user's (button 1
    // left, 3 right); `idle` runs between its steps so the plug-in sees each. False without
    // XTEST.
    bool click(int x, int y, const std::function<void()>& idle, int button = 1);
    // A left drag from one point to another in eight moves, each seen by the plug-in.
    bool drag(int fromX, int fromY, int toX, int toY, const std::function<void()>& idle);
    bool screenshot(vst3host::Screenshot& image, std::string& error);

private:
    HostWindow() = default;

    Display* display = nullptr;
    unsigned long window = 0;
};

}  // namespace skinthunder::nkstest
