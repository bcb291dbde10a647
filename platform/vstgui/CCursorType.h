#pragma once

namespace VSTGUI {

// Mouse cursors a frame can show. Bindings map each to their window system's nearest cursor and
// fall back to the default arrow for any they cannot show.
enum CCursorType {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,  // diagonal: north-east to south-west
    kCursorNWSESize,  // diagonal: north-west to south-east (the resize grip)
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
    kCursorIBeam
};

}  // namespace VSTGUI
