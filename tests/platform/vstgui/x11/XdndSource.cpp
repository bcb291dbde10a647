/*
 * Plays the source side of an XDND drag on a second X connection, so the binding under test sees a
 * drag from another client. A 1×1 window that is never mapped owns XdndSelection and names the
 * source in every message. enter, position, leave and drop send client messages to a target
 * window, then run the test's loop through the supplied callback and call serve. serve answers
 * SelectionRequests from the offered (type, data) pairs and records the target's XdndStatus and
 * XdndFinished replies. offer must come before enter, since enter announces only the types held at
 * that moment.
 */
#include "tests/platform/vstgui/x11/XdndSource.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace skinthunder::test {

XdndSource::XdndSource(std::function<void(double)> pump) : pump_(std::move(pump)) {
    display_ = XOpenDisplay(nullptr);
    EXPECT_NE(display_, nullptr);
    if (!display_)
        return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSync(display_, False);
}

XdndSource::~XdndSource() {
    if (!display_)
        return;
    vanish();
    XCloseDisplay(display_);
}

// Zeroing window_ makes a later call, including the destructor's, do nothing.
void XdndSource::vanish() {
    if (window_) {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = 0;
    }
}

void XdndSource::offer(std::vector<std::pair<std::string, std::string>> typedData) {
    data_ = std::move(typedData);
}

// None maps to an empty string without asking the server; XFree releases Xlib's copy of the name.
std::string XdndSource::atomName(unsigned long atom) {
    if (atom == None)
        return "";
    char* name = XGetAtomName(display_, atom);
    std::string result = name ? name : "";
    if (name)
        XFree(name);
    return result;
}

// l[0] always carries the source window; format 32 sends the five longs as 32-bit items, and
// XFlush sends at once without waiting for a reply.
void XdndSource::send(unsigned long target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display_, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display_, target, False, NoEventMask, &event);
    XFlush(display_);
}

void XdndSource::enter(unsigned long target, long version) {
    // Ownership is taken before the announcement, so the target's conversion requests come to this
    // window.
    XSetSelectionOwner(display_, XInternAtom(display_, "XdndSelection", False), window_, CurrentTime);
    std::vector<Atom> types;
    for (const auto& offered : data_)
        types.push_back(XInternAtom(display_, offered.first.c_str(), False));
    // The message holds at most three types; with more, all of them go into XdndTypeList and bit 0
    // of l1 is set. With four types the property holds all four, the message still carries the
    // first three, and the flag is 1.
    const bool many = types.size() > 3;
    if (many) {
        XChangeProperty(display_, window_, XInternAtom(display_, "XdndTypeList", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    }
    long inMessage[3] = {0, 0, 0};
    for (size_t i = 0; i < types.size() && i < 3; ++i)
        inMessage[i] = static_cast<long>(types[i]);
    // Replies from an earlier step are cleared, so a stale status or finish cannot satisfy a later
    // wait.
    lastStatus = {};
    lastFinished = {};
    // The version sits in the top byte: version 5 gives 0x05000000, or 0x05000001 with the list
    // flag.
    send(target, "XdndEnter", (version << 24) | (many ? 1 : 0), inMessage[0], inMessage[1], inMessage[2]);
    pump_(20);
    // Serving after the pump answers any data request the target makes on entering.
    serve();
}

bool XdndSource::position(unsigned long target, int rootX, int rootY, const std::string& action) {
    lastStatus = {};
    // Root coordinates are packed x in the high 16 bits and y in the low: (100, 50) gives
    // 0x00640032; the action atom goes in l4.
    send(target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(XInternAtom(display_, action.c_str(), False)));
    // True only if an XdndStatus arrives within waitFor's three seconds.
    return waitFor([this] { return lastStatus.received; });
}

void XdndSource::leave(unsigned long target) {
    send(target, "XdndLeave", 0, 0, 0, 0);
    pump_(30);
    serve();
}

bool XdndSource::drop(unsigned long target) {
    lastFinished = {};
    send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    // Data requests the target makes while dropping are answered by serve inside waitFor.
    return waitFor([this] { return lastFinished.received; });
}

// The deadline is real time. Each round pumps 5 ms and serves before checking, so a reply drained
// in that round already counts.
bool XdndSource::waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        pump_(5);
        serve();
        if (done())
            return true;
    }
    return false;
}

// Answers data requests and records the target's messages.
void XdndSource::serve() {
    // XSync first, so events the server has for this connection are queued before the drain.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            ++dataRequests;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            // The requested target is matched to the offered types by name; with no match the
            // property stays None, which refuses the conversion. With a duplicate type the last
            // pair's data is what stays in the property.
            const std::string wanted = atomName(request.target);
            for (const auto& offered : data_) {
                if (offered.first == wanted) {
                    XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered.second.data()),
                                    static_cast<int>(offered.second.size()));
                    reply.xselection.property = request.property;
                }
            }
            XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
            XFlush(display_);
        } else if (event.type == ClientMessage) {
            const std::string type = atomName(event.xclient.message_type);
            if (type == "XdndStatus") {
                lastStatus.received = true;
                // Bit 0 of l1 is the accept flag; the action atom is in l4 for a status and in l2
                // for a finish.
                lastStatus.accept = (event.xclient.data.l[1] & 1) != 0;
                lastStatus.action = atomName(static_cast<Atom>(event.xclient.data.l[4]));
            } else if (type == "XdndFinished") {
                lastFinished.received = true;
                lastFinished.accepted = (event.xclient.data.l[1] & 1) != 0;
                lastFinished.action = atomName(static_cast<Atom>(event.xclient.data.l[2]));
            }
        }
    }
}

}  // namespace skinthunder::test
