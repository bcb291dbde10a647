/*
 * Opens a top-level X11 window for a VST3 editor view, attaches the view through an IPlugFrame,
 * serves the host's own X connection through the shared RunLoop, and drives input through
 * XTestInput. `open` builds the window and calls `attach`, which opens the display, filters its
 * errors, creates and maps the window, registers the connection with the run loop, then attaches
 * the view and adopts any size it reports afterwards. Each input method acts through XTestInput
 * and then calls `settle`, pumping the loop for one step so the plug-in reacts before the next.
 * `detach`, run by the destructor, undoes `attach` in reverse and copes with a partial attach.
 * Paint counts and screenshots read back what the plug-in drew.
 */
#include "tools/vst3host/EditorWindow.h"

#include "tools/vst3host/FUnknownHelpers.h"
#include "tools/vst3host/XTestInput.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace skinthunder::vst3host {

using namespace Steinberg;

namespace {

// Size used when the view reports none, or a zero or negative one, before attaching.
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;
// Eleven settles make up one drag (move, press, eight moves, release), so a drag pumps about 165
// ms.
constexpr double kStepMs = 15.0;  // what one input step pumps, so the plug-in sees it
// Pumped between the two clicks of `doubleClick`.
constexpr double kDoubleClickGapMs = 60.0;
// Background pixel handed to XCreateSimpleWindow for the top-level window.
constexpr unsigned long kBackground = 0x303030;

// Xlib has one error handler per process, shared by the host and the plug-ins it loaded.
// Errors on the host's own connections (a window that a plug-in destroyed, for example) are
// the host's to ignore; every other error goes on to the handler that was there before.
std::mutex hostDisplaysMutex;
// Connections opened by live EditorWindow instances; guarded by hostDisplaysMutex, like
// `previousHandler`.
std::vector<Display*> hostDisplays;
// Stays set after every display is removed, because `onXError` is never uninstalled.
XErrorHandler previousHandler = nullptr;

// Installed process-wide; the return value of 0 just ends handling for errors on the host's
// connections.
int onXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard<std::mutex> lock(hostDisplaysMutex);
        if (std::find(hostDisplays.begin(), hostDisplays.end(), display) != hostDisplays.end()) {
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void addHostDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(hostDisplaysMutex);
    // Installs only when the list is empty. The handler is never uninstalled, so a later install
    // returns `onXError` itself, and keeping that as previous would make the handler call itself
    // forever.
    if (hostDisplays.empty()) {
        XErrorHandler previous = XSetErrorHandler(onXError);
        if (previous != onXError) {
            previousHandler = previous;
        }
    }
    hostDisplays.push_back(display);
}

void removeHostDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(hostDisplaysMutex);
    // Erase-remove drops every entry for this connection.
    hostDisplays.erase(std::remove(hostDisplays.begin(), hostDisplays.end(), display), hostDisplays.end());
}

// Waits (at most `timeoutMs`) for the server to report that `window` is mapped.
bool waitForMap(Display* display, Window window, int timeoutMs) {
    // XCheckTypedWindowEvent takes only this window's MapNotify and leaves other events queued for
    // `handleEvents`.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        if (XCheckTypedWindowEvent(display, window, MapNotify, &event)) {
            return true;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        // The result is ignored; poll only sleeps until input arrives or 10 ms pass before the
        // next check.
        poll(&descriptor, 1, 10);
    }
    return false;
}

// Equal minimum and maximum hints ask the window manager to keep the size fixed; when the hints
// cannot be allocated nothing is set.
void setFixedSize(Display* display, Window window, int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) {
        return;
    }
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

}  // namespace

//--- The frame given to the view -------------------------------------------------------

class EditorWindow::Frame final : public IPlugFrame {
public:
    Frame(EditorWindow& owner, bool offerRunLoop) : owner(owner), offerRunLoop(offerRunLoop) {}

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        return owner.resizeView(view, newSize);
    }

    // Answers IPlugFrame itself, Linux::IRunLoop from the owner's loop when `offerRunLoop` allows
    // it, and otherwise clears `obj`.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) {
            return kInvalidArgument;
        }
        if (offerInterface<IPlugFrame>(this, iid, obj)) {
            return kResultOk;
        }
        if (offerRunLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
            return owner.loop.queryInterface(iid, obj);
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is only tracked: the EditorWindow's unique_ptr owns the frame, and `release` never
    // deletes it.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

private:
    EditorWindow& owner;
    bool offerRunLoop;
    std::atomic<uint32> references{0};
};

//--- The host's own X connection on the run loop ---------------------------------------

class EditorWindow::DisplayHandler final : public Linux::IEventHandler {
public:
    explicit DisplayHandler(EditorWindow& owner) : owner(owner) {}

    // The descriptor is the display connection, so any readiness drains every pending event.
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { owner.handleEvents(); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        return queryOneInterface<Linux::IEventHandler>(this, iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

private:
    EditorWindow& owner;
    std::atomic<uint32> references{0};
};

//--- EditorWindow ------------------------------------------------------------------------

EditorWindow::EditorWindow(RunLoop& runLoop) : loop(runLoop) {}

std::unique_ptr<EditorWindow> EditorWindow::open(Vst::IEditController* controller, RunLoop& runLoop,
                                                 const Options& options, std::string& error) {
    if (!controller) {
        error = "no controller";
        return nullptr;
    }
    // `owned` adopts the reference createView returns; the window keeps its own in `plugView`.
    IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
    if (!view) {
        error = "the controller has no editor view";
        return nullptr;
    }
    return open(view, runLoop, options, error);
}

std::unique_ptr<EditorWindow> EditorWindow::open(IPlugView* view, RunLoop& runLoop, const Options& options,
                                                 std::string& error) {
    if (!view) {
        error = "no view";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<EditorWindow> window(new EditorWindow(runLoop));
    // On failure the unique_ptr destroys the window, and its `detach` undoes whatever `attach` had
    // already done.
    if (!window->attach(view, options, error)) {
        return nullptr;
    }
    return window;
}

EditorWindow::~EditorWindow() {
    detach();
}

bool EditorWindow::attach(IPlugView* view, const Options& options, std::string& error) {
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        error = "the view does not support X11EmbedWindowID";
        return false;
    }
    // An empty name becomes nullptr so Xlib falls back to $DISPLAY.
    display = XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str());
    if (!display) {
        const char* name = options.display.empty() ? std::getenv("DISPLAY") : options.display.c_str();
        error = name && *name ? "cannot open the X display " + std::string(name)
                              : std::string("cannot open the X display: DISPLAY is not set");
        return false;
    }
    // Registered before any window exists, so errors on this connection are filtered from the
    // start.
    addHostDisplay(display);

    ViewRect size;
    if (view->getSize(&size) != kResultOk || size.getWidth() <= 0 || size.getHeight() <= 0) {
        size = ViewRect(0, 0, kDefaultWidth, kDefaultHeight);
    }
    const int screen = DefaultScreen(display);
    topLevel = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(size.getWidth()),
                                   static_cast<unsigned>(size.getHeight()), 0, 0, kBackground);
    // StructureNotifyMask is what makes the server send the MapNotify that `waitForMap` looks for.
    XSelectInput(display, topLevel, StructureNotifyMask);
    XStoreName(display, topLevel, options.title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // _NET_WM_NAME carries the title as UTF-8 alongside the WM_NAME set by XStoreName.
    XChangeProperty(display, topLevel, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options.title.data()),
                    static_cast<int>(options.title.size()));
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    deleteAtom = deleteWindow;
    // With WM_DELETE_WINDOW the window manager sends a ClientMessage instead of cutting the
    // connection; `handleEvents` turns it into `closeAsked`.
    XSetWMProtocols(display, topLevel, &deleteWindow, 1);
    if (view->canResize() != kResultTrue) {
        setFixedSize(display, topLevel, size.getWidth(), size.getHeight());
    }
    XMapWindow(display, topLevel);
    // XSync sends the map request before the wait; a timeout fails `attach` and `detach` destroys
    // the window.
    XSync(display, False);
    if (!waitForMap(display, topLevel, 5000)) {
        error = "the X server did not map the window";
        return false;
    }

    displayHandler = std::make_unique<DisplayHandler>(*this);
    loop.registerEventHandler(displayHandler.get(), ConnectionNumber(display));
    frame = std::make_unique<Frame>(*this, options.offerRunLoop);
    // Input gets `settle` as its callback, so it can pump the loop.
    input = std::make_unique<XTestInput>(display, topLevel, [this] { settle(); });

    // Set before `attached` so `detach` clears the frame even when the view refuses; `removed` is
    // called only once `attached` is true.
    plugView = view;
    view->setFrame(frame.get());
    // The X window id is passed as a pointer-sized integer, as X11EmbedWindowID expects.
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(topLevel));
    if (view->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk) {
        error = "the view refused to attach";
        return false;
    }
    attached = true;

    // The view may know its size only now.
    ViewRect now;
    // For example a view that reported nothing (400x300 used) and reports 800x600 now gets the
    // window resized to 800x600, with fixed hints updated first; `onSize` is not called here.
    if (view->getSize(&now) == kResultOk && now.getWidth() > 0 && now.getHeight() > 0 &&
        (now.getWidth() != size.getWidth() || now.getHeight() != size.getHeight())) {
        if (view->canResize() != kResultTrue) {
            setFixedSize(display, topLevel, now.getWidth(), now.getHeight());
        }
        XResizeWindow(display, topLevel, static_cast<unsigned>(now.getWidth()), static_cast<unsigned>(now.getHeight()));
        XSync(display, False);
    }
    return true;
}

// Order matters: view removed, frame cleared, reference dropped; input reset while the display is
// still open; the handler unregistered before its descriptor closes.
void EditorWindow::detach() {
    if (plugView) {
        if (attached) {
            plugView->removed();
        }
        plugView->setFrame(nullptr);
        plugView = nullptr;
    }
    attached = false;
    input.reset();
    if (displayHandler) {
        loop.unregisterEventHandler(displayHandler.get());
    }
    if (display) {
        if (topLevel) {
            XDestroyWindow(display, topLevel);
        }
        // XSync makes the destroy reach the server while the connection is still in
        // `hostDisplays`, so errors it causes are ignored.
        XSync(display, False);
        removeHostDisplay(display);
        XCloseDisplay(display);
        display = nullptr;
    }
    topLevel = 0;
}

int EditorWindow::width() const {
    XWindowAttributes attributes;
    // 0 once the display is closed or when the attributes cannot be read.
    return display && XGetWindowAttributes(display, topLevel, &attributes) ? attributes.width : 0;
}

int EditorWindow::height() const {
    XWindowAttributes attributes;
    return display && XGetWindowAttributes(display, topLevel, &attributes) ? attributes.height : 0;
}

// Drains everything queued. Only the delete request and keyboard-mapping changes are acted on;
// every other event is discarded.
void EditorWindow::handleEvents() {
    while (display && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.window == topLevel &&
            static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom) {
            closeAsked = true;
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

void EditorWindow::pump(double milliseconds) {
    // Events already read into Xlib's queue leave the descriptor quiet, so they are drained here
    // rather than waiting for the run loop.
    handleEvents();
    loop.runFor(milliseconds);
    handleEvents();
}

void EditorWindow::settle() {
    pump(kStepMs);
}

// `requests` counts every call, rejected ones too; `resizes` counts only honoured ones. `inResize`
// refuses a resizeView made from inside the view's own `onSize`, which would otherwise recurse.
tresult EditorWindow::resizeView(IPlugView* view, ViewRect* newSize) {
    ++requests;
    if (!view || view != plugView || !newSize) {
        return kInvalidArgument;
    }
    if (newSize->getWidth() <= 0 || newSize->getHeight() <= 0 || inResize) {
        return kResultFalse;
    }
    if (view->canResize() != kResultTrue) {
        setFixedSize(display, topLevel, newSize->getWidth(), newSize->getHeight());
    }
    XResizeWindow(display, topLevel, static_cast<unsigned>(newSize->getWidth()),
                  static_cast<unsigned>(newSize->getHeight()));
    XSync(display, False);
    inResize = true;
    // The view gets a copy, so changes it makes to the rect never reach the caller's `newSize`.
    ViewRect given = *newSize;
    view->onSize(&given);
    inResize = false;
    ++resizes;
    return kResultTrue;
}

// checkSizeConstraint may adjust the rect: asking 500x300 of a view that clamps to 600x400 gives a
// 600x400 window. The resize counters are not touched.
bool EditorWindow::userResize(int newWidth, int newHeight) {
    if (!plugView || newWidth <= 0 || newHeight <= 0 || plugView->canResize() != kResultTrue) {
        return false;
    }
    ViewRect rect(0, 0, newWidth, newHeight);
    if (plugView->checkSizeConstraint(&rect) != kResultTrue || rect.getWidth() <= 0 || rect.getHeight() <= 0) {
        return false;
    }
    XResizeWindow(display, topLevel, static_cast<unsigned>(rect.getWidth()), static_cast<unsigned>(rect.getHeight()));
    XSync(display, False);
    plugView->onSize(&rect);
    return true;
}

bool EditorWindow::inputAvailable() const {
    return input && input->available();
}

bool EditorWindow::movePointer(int x, int y) {
    const bool done = input && input->movePointer(x, y);
    // Settles even when no input exists, but then returns false.
    settle();
    return done;
}

bool EditorWindow::click(int x, int y, int button) {
    bool done = input && input->movePointer(x, y);
    settle();
    // Short-circuiting means no button is pressed when the move failed.
    done = done && input->button(button, true) && input->button(button, false);
    settle();
    return done;
}

bool EditorWindow::press(int x, int y, int button) {
    bool done = input && input->movePointer(x, y);
    settle();
    done = done && input->button(button, true);
    settle();
    return done;
}

bool EditorWindow::release(int button) {
    const bool done = input && input->button(button, false);
    settle();
    return done;
}

bool EditorWindow::doubleClick(int x, int y) {
    bool done = input && input->movePointer(x, y);
    settle();
    done = done && input->button(1, true) && input->button(1, false);
    // A person's two clicks lie a little apart, well within a double click's time. A window
    // manager that grabs the buttons (to focus the window, then passing each press on) must
    // have passed the first on before the second comes, or it keeps the second.
    pump(kDoubleClickGapMs);
    done = done && input->button(1, true) && input->button(1, false);
    settle();
    return done;
}

bool EditorWindow::drag(int fromX, int fromY, int toX, int toY, int button) {
    bool done = input && input->movePointer(fromX, fromY);
    settle();
    done = done && input->button(button, true);
    settle();
    constexpr int kSteps = 8;
    for (int step = 1; done && step <= kSteps; ++step) {
        // Integer steps: from 0 to 100 gives 12, 25, 37, 50, 62, 75, 87, 100, so the last move
        // lands exactly on the target.
        done = input->movePointer(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
        settle();
    }
    done = done && input->button(button, false);
    settle();
    return done;
}

bool EditorWindow::wheel(int x, int y, const std::string& direction, int steps) {
    // Core X buttons 4 to 7 are the wheel directions; each notch is one press and release.
    const int button = direction == "up"      ? 4
                       : direction == "down"  ? 5
                       : direction == "left"  ? 6
                       : direction == "right" ? 7
                                              : 0;
    if (!button || steps < 1) {
        return false;
    }
    bool done = input && input->movePointer(x, y);
    settle();
    // All notches are sent back to back, with a single settle after them.
    for (int i = 0; done && i < steps; ++i) {
        done = input->button(button, true) && input->button(button, false);
    }
    settle();
    return done;
}

bool EditorWindow::key(const std::string& name) {
    const bool done = input && input->key(name);
    settle();
    return done;
}

bool EditorWindow::type(const std::string& text) {
    const bool done = input && input->type(text);
    settle();
    return done;
}

bool EditorWindow::hide() {
    if (!display) {
        return false;
    }
    // Only the top-level window is unmapped; the view stays attached and its frame stays set.
    XUnmapWindow(display, topLevel);
    XSync(display, False);
    settle();
    return true;
}

bool EditorWindow::show() {
    if (!display) {
        return false;
    }
    XMapWindow(display, topLevel);
    XSync(display, False);
    // Returns false when the server reports no MapNotify within 5 s.
    const bool mapped = waitForMap(display, topLevel, 5000);
    settle();
    return mapped;
}

EditorWindow::PaintStats EditorWindow::paintStats() const {
    PaintStats stats;
    if (!display) {
        return stats;
    }
    // With only_if_exists set, None means no client ever created the atom, so stats stay unknown.
    const Atom property = XInternAtom(display, "_SKINTHUNDER_PAINTS", True);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (property == None || !XQueryTree(display, topLevel, &root, &parent, &children, &count)) {
        return stats;
    }
    // Only direct children are searched, and the first that carries a valid property ends the
    // loop.
    for (unsigned i = 0; i < count && !stats.known; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], property, 0, 3, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            type == XA_CARDINAL && format == 32 && items == 3 && data) {
            // Format 32 items arrive as longs.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            stats.known = true;
            stats.paints = static_cast<long long>(values[0] & 0xffffffffu);
            // Each long is masked to 32 bits before joining; values 7, 0x10, 0x1 give 7 paints and
            // 4294967312 pixels.
            stats.pixels = static_cast<long long>((values[1] & 0xffffffffu) | ((values[2] & 0xffffffffu) << 32));
        }
        if (data) {
            XFree(data);
        }
    }
    if (children) {
        XFree(children);
    }
    return stats;
}

bool EditorWindow::screenshot(Screenshot& image, std::string& error) {
    if (!display) {
        error = "the window is closed";
        return false;
    }
    // Pumps first so pending paints happen, then XSync before capturing.
    settle();
    XSync(display, False);
    return Screenshot::capture(display, topLevel, image, error);
}

bool EditorWindow::settledScreenshot(Screenshot& image, std::string& error, int fromRow) {
    if (!screenshot(image, error))
        return false;
    // At most 30 rounds of 100 ms; if the image never settles it still returns true with the last
    // capture.
    for (int round = 0; round < 30; ++round) {
        pump(100);
        Screenshot again;
        if (!screenshot(again, error))
            return false;
        // `fromRow` is clamped into 0..height and scaled to a pixel index: row 50 of a
        // 400-pixel-wide image skips 20000 pixels. The size checks come first, so std::equal only
        // runs on images of equal size.
        const size_t from = static_cast<size_t>(std::clamp(fromRow, 0, again.height)) * again.width;
        const bool settled = again.width == image.width && again.height == image.height &&
                             std::equal(again.pixels.begin() + from, again.pixels.end(), image.pixels.begin() + from);
        image = std::move(again);
        if (settled)
            break;
    }
    return true;
}

}  // namespace skinthunder::vst3host
