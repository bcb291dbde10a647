#pragma once

// Our window as the target of the X drag-and-drop protocol (XDND, versions 3 to 5).
//
// A source announces a drag with XdndEnter (its offered types), then sends XdndPosition for
// every pointer move and XdndLeave or XdndDrop at the end; the target answers each position
// with XdndStatus and the drop with XdndFinished. The kit wants the items of a drag when it
// enters, so at the first position the target asks the source for the data (the selection
// XdndSelection, converted to the best offered type) and answers that position only once the
// data is in: sources wait for each status before sending the next position.
//
// Types taken, best first: "text/uri-list" (local file URIs, percent-decoded to absolute
// paths; other URIs are left out), then UTF-8 text ("UTF8_STRING", "text/plain;charset=utf-8",
// "text/plain"; text that is not valid UTF-8 is refused). A drag with no usable item is never
// offered to the kit: the target answers "no" and the kit sees no enter, move or drop.

#include "platform/vstgui/DragData.h"
#include "platform/vstgui/IPlatformFrame.h"

#include <string>

typedef struct _XDisplay Display;
union _XEvent;

namespace VSTGUI {
namespace X11 {

class XdndTarget {
public:
    // Protocol version we speak (and announce in XdndAware).
    static constexpr long kVersion = 5;

    using Window = unsigned long;
    using Atom = unsigned long;

    XdndTarget(Display* display, Window window, IPlatformFrameCallback* callback);

    // Puts XdndAware on the window.
    void announce();

    // Handles the XDND client messages and the data's SelectionNotify; false for other events.
    bool handleEvent(const ::_XEvent& event);

    // Ends a drag in progress (the window goes away): the kit sees a leave.
    void cancel();

    bool isDragging() const { return source_ != 0; }

private:
    void onEnter(const long* data);
    void onPosition(const long* data);
    void onLeave(const long* data);
    void onDrop(const long* data);
    void onSelectionNotify(Atom property);
    void offerPosition();
    void finishDrop();
    void sendStatus(bool accept, Atom action);
    void sendFinished(bool accepted, Atom action);
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    Atom actionOf(DragOperation operation) const;
    void reset();

    Display* display_;
    Window window_;
    IPlatformFrameCallback* callback_;
    std::string hostName_;

    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_;
    Atom actionCopy_, actionMove_, uriList_, utf8String_, textUtf8_, textPlain_, property_;

    // The drag in progress.
    Window source_ = 0;
    long version_ = 0;
    Atom type_ = 0;           // the type asked for; 0: nothing usable offered
    bool requested_ = false;  // the data was asked for
    bool received_ = false;   // the data arrived (maybe without usable items)
    bool entered_ = false;    // the kit saw the enter
    bool positionPending_ = false;
    bool dropPending_ = false;
    DataPackage data_;
    CPoint where_;
    CButtonState modifiers_;
    DragOperation operation_ = DragOperation::None;
};

}  // namespace X11
}  // namespace VSTGUI
