#pragma once

namespace VSTGUI {

// What a mouse handler answers. A handled mouse down captures the pointer: moves and the
// release go to that view until the release, wherever the pointer is.
enum CMouseEventResult {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    // Handled, but the view wants no capture (no moves or release follow).
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

enum CMouseWheelAxis { kMouseWheelAxisY = 0, kMouseWheelAxisX };

}  // namespace VSTGUI
