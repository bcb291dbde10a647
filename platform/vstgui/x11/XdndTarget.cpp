/*
 * Takes XDND drops for one window. It interns the protocol's atoms once, advertises version 5, and
 * steps one drag at a time through enter, position, data arrival and leave or drop. Client
 * messages and the SelectionNotify that answers the data request all arrive through handleEvent.
 * The data is asked for once per drag, at the first position. A position or drop that arrives
 * before the data is marked pending and replayed from onSelectionNotify. Replies go to the source
 * as client messages, and reset clears the whole drag state after a leave, finish or cancel.
 */
#include "platform/vstgui/x11/XdndTarget.h"

#include "platform/vstgui/UTF8.h"
#include "platform/vstgui/x11/UriList.h"
#include "platform/vstgui/x11/X11Input.h"

namespace {
// Xlib's headers define None as a macro.
constexpr VSTGUI::DragOperation kNoOperation = VSTGUI::DragOperation::None;
}  // namespace

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace VSTGUI {
namespace X11 {

namespace {

// onEnter ignores sources that speak a lower version, so their later messages find no source_ and
// are dropped.
constexpr long kMinimumVersion = 3;
// Data larger than one property read would come in increments (INCR), which we do not take.
constexpr long kMaximumDataWords = 16 * 1024 * 1024 / 4;

// The name is passed to parseUriList. The buffer keeps its last byte zero because a truncated
// gethostname result need not be terminated. The name is empty if the call fails.
std::string localHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

}  // namespace

XdndTarget::XdndTarget(Display* display, Window window, IPlatformFrameCallback* callback)
    : display_(display), window_(window), callback_(callback), hostName_(localHostName()) {
    const char* names[] = {"XdndAware",      "XdndEnter",
                           "XdndPosition",   "XdndStatus",
                           "XdndLeave",      "XdndDrop",
                           "XdndFinished",   "XdndSelection",
                           "XdndTypeList",   "XdndActionCopy",
                           "XdndActionMove", "text/uri-list",
                           "UTF8_STRING",    "text/plain;charset=utf-8",
                           "text/plain",     "_SKINTHUNDER_XDND_DATA"};
    // The 16 atoms must stay in the same order as names. The count 16 is written out both here and
    // in the call below.
    Atom atoms[16];
    XInternAtoms(display_, const_cast<char**>(names), 16, False, atoms);
    aware_ = atoms[0];
    enter_ = atoms[1];
    position_ = atoms[2];
    status_ = atoms[3];
    leave_ = atoms[4];
    drop_ = atoms[5];
    finished_ = atoms[6];
    selection_ = atoms[7];
    typeList_ = atoms[8];
    actionCopy_ = atoms[9];
    actionMove_ = atoms[10];
    uriList_ = atoms[11];
    utf8String_ = atoms[12];
    textUtf8_ = atoms[13];
    textPlain_ = atoms[14];
    property_ = atoms[15];
}

// Sets one atom-typed value, the version, so a source knows it may drop on this window.
void XdndTarget::announce() {
    const Atom version = kVersion;
    XChangeProperty(display_, window_, aware_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

// SelectionNotify counts only when it is for this window and for XdndSelection. A client message
// must have format 32. Anything else returns false and stays with the caller.
bool XdndTarget::handleEvent(const XEvent& event) {
    if (event.type == SelectionNotify) {
        if (event.xselection.requestor != window_ || event.xselection.selection != selection_)
            return false;
        onSelectionNotify(event.xselection.property);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    const Atom type = event.xclient.message_type;
    const long* data = event.xclient.data.l;
    if (type == enter_)
        onEnter(data);
    else if (type == position_)
        onPosition(data);
    else if (type == leave_)
        onLeave(data);
    else if (type == drop_)
        onDrop(data);
    else
        return false;
    return true;
}

// A new enter while another drag is in progress first ends the old one, with a leave if the kit
// had seen its enter. The version sits in the high byte of data[1].
void XdndTarget::onEnter(const long* data) {
    if (source_ != None)
        cancel();
    const long version = (data[1] >> 24) & 0xff;
    if (version < kMinimumVersion)
        return;
    source_ = static_cast<Window>(data[0]);
    version_ = std::min(version, kVersion);

    std::vector<Atom> offered;
    // Bit 0 of data[1] means the source lists its types, up to 1024 of them, in its XdndTypeList
    // property. Otherwise at most three types sit in data[2] to data[4].
    if (data[1] & 1) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* list = nullptr;
        if (XGetWindowProperty(display_, source_, typeList_, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                               &list) == Success &&
            type == XA_ATOM && format == 32 && list) {
            const auto* atoms = reinterpret_cast<const Atom*>(list);
            offered.assign(atoms, atoms + count);
        }
        if (list)
            XFree(list);
    } else {
        for (int i = 2; i <= 4; ++i) {
            if (data[i] != None)
                offered.push_back(static_cast<Atom>(data[i]));
        }
    }
    // The outer loop runs in this target's order of preference, so a source offering "text/plain"
    // before "text/uri-list" still gets "text/uri-list" asked for.
    for (Atom wanted : {uriList_, utf8String_, textUtf8_, textPlain_}) {
        for (Atom atom : offered) {
            if (atom == wanted && type_ == None)
                type_ = wanted;
        }
    }
}

// Positions from a source other than the current one are ignored. The root coordinates are packed
// as x in the high 16 bits and y in the low 16.
void XdndTarget::onPosition(const long* data) {
    if (source_ == None || static_cast<Window>(data[0]) != source_)
        return;
    const int rootX = static_cast<int>((data[2] >> 16) & 0xffff);
    const int rootY = static_cast<int>(data[2] & 0xffff);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display_, DefaultRootWindow(display_), window_, rootX, rootY, &x, &y, &child);
    where_ = CPoint(x, y);
    Window root = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(display_, window_, &root, &child, &rx, &ry, &wx, &wy, &mask))
        modifiers_ = CButtonState(modifierBits(mask) | heldButtonBits(mask));

    // When no usable type was offered, every position is refused and the kit sees nothing.
    if (type_ == None) {
        sendStatus(false, None);
        return;
    }
    positionPending_ = true;
    // Only the first position asks for the data, using its timestamp. The property is deleted
    // first so that an earlier drag's data is never read. The status for this position is held
    // back until the data arrives.
    if (!requested_) {
        requested_ = true;
        const Time time = version_ >= 1 ? static_cast<Time>(data[3]) : CurrentTime;
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, selection_, type_, property_, window_, time);
        XFlush(display_);
        return;
    }
    // A position that comes before the data only updates where_ and leaves positionPending_ set,
    // so only the latest point is answered.
    if (received_)
        offerPosition();
}

// The read deletes the property. Items are taken only from 8-bit data that came whole in one read;
// otherwise data_ stays empty and the drag is refused. received_ is set even then, so that later
// positions get an answer.
void XdndTarget::onSelectionNotify(Atom property) {
    if (!requested_ || received_)
        return;  // a late answer to a drag that is over
    received_ = true;
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        const bool read = XGetWindowProperty(display_, window_, property_, 0, kMaximumDataWords, True, AnyPropertyType,
                                             &type, &format, &count, &after, &bytes) == Success;
        if (read && bytes && format == 8 && after == 0) {
            const std::string text(reinterpret_cast<const char*>(bytes), count);
            if (type_ == uriList_) {
                for (std::string& path : parseUriList(text, hostName_))
                    data_.addFilePath(std::move(path));
            } else if (UTF8::sanitize(text) == text && !text.empty()) {
                data_.addText(text);
            }
        }
        if (bytes)
            XFree(bytes);
    }
    // The position is replayed before the drop, so the kit sees the enter before the drop.
    if (positionPending_)
        offerPosition();
    if (dropPending_)
        finishDrop();
}

// The first offer to the kit is the enter and later ones are moves. The status accepts exactly
// when the kit chose an operation.
void XdndTarget::offerPosition() {
    positionPending_ = false;
    if (data_.empty()) {
        sendStatus(false, None);
        return;
    }
    const DragEventData drag{&data_, where_, modifiers_};
    if (!entered_) {
        entered_ = true;
        operation_ = callback_->platformOnDragEnter(drag);
    } else {
        operation_ = callback_->platformOnDragMove(drag);
    }
    sendStatus(operation_ != kNoOperation, actionOf(operation_));
}

// The kit is told of the leave only if it saw the enter.
void XdndTarget::onLeave(const long* data) {
    if (source_ == None || static_cast<Window>(data[0]) != source_)
        return;
    if (entered_) {
        const DragEventData drag{&data_, where_, modifiers_};
        callback_->platformOnDragLeave(drag);
    }
    reset();
}

// If the data is still on its way, the drop waits, and onSelectionNotify finishes it.
void XdndTarget::onDrop(const long* data) {
    if (source_ == None || static_cast<Window>(data[0]) != source_)
        return;
    if (requested_ && !received_) {
        dropPending_ = true;  // finished when the data arrives
        return;
    }
    finishDrop();
}

// The kit gets the drop only after an enter, a chosen operation and data. After an enter without
// those, it gets a leave; without an enter, it is told nothing. XdndFinished is sent before reset,
// which clears source_.
void XdndTarget::finishDrop() {
    dropPending_ = false;
    bool accepted = false;
    const DragEventData drag{&data_, where_, modifiers_};
    if (entered_ && operation_ != kNoOperation && !data_.empty())
        accepted = callback_->platformOnDrop(drag);
    else if (entered_)
        callback_->platformOnDragLeave(drag);
    sendFinished(accepted, accepted ? actionOf(operation_) : None);
    reset();
}

// Nothing is sent to the source. Only the kit hears of the end.
void XdndTarget::cancel() {
    if (entered_) {
        const DragEventData drag{&data_, where_, modifiers_};
        callback_->platformOnDragLeave(drag);
    }
    reset();
}

void XdndTarget::reset() {
    source_ = None;
    version_ = 0;
    type_ = None;
    requested_ = received_ = entered_ = positionPending_ = dropPending_ = false;
    data_ = DataPackage();
    operation_ = kNoOperation;
}

// Every operation other than Copy and Move maps to None.
Atom XdndTarget::actionOf(DragOperation operation) const {
    switch (operation) {
        case DragOperation::Copy:
            return actionCopy_;
        case DragOperation::Move:
            return actionMove_;
        default:
            return None;
    }
}

// Bit 0 carries acceptance. The rectangle words are zero, and the action is sent only when the
// drag is accepted.
void XdndTarget::sendStatus(bool accept, Atom action) {
    // Bit 1: send a position for every move (we give no "quiet" rectangle).
    sendToSource(status_, (accept ? 1 : 0) | 2, 0, 0, static_cast<long>(accept ? action : None));
}

// Bit 0 tells whether the drop was accepted, and the second word carries the action taken.
void XdndTarget::sendFinished(bool accepted, Atom action) {
    sendToSource(finished_, accepted ? 1 : 0, static_cast<long>(action), 0, 0);
}

// Does nothing once the drag state is reset. data.l[0] names this window as the target, and XFlush
// sends the request at once instead of leaving it in Xlib's output buffer.
void XdndTarget::sendToSource(Atom type, long l1, long l2, long l3, long l4) {
    if (source_ == None)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display_;
    event.xclient.window = source_;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display_, source_, False, NoEventMask, &event);
    XFlush(display_);
}

}  // namespace X11
}  // namespace VSTGUI
