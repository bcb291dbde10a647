#pragma once

// What the X11 binding's tests stand on: a parent window on a connection of the test's own (as
// a host's), the kit's run loop (a ManualRunLoop, installed as current) driven by the real
// clock, input through the X server, screenshots, and a frame callback that records what the
// binding reports and paints a colour of the test's choosing.

#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "tools/vst3host/Screenshot.h"
#include "tools/vst3host/XTestInput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skinthunder::test {

// Everything the binding reported, in order.
struct FrameEvent {
    enum Kind { Down, Up, Moved, Exited, Wheel, KeyDown, KeyUp, Focus, DragEnter, DragMove, DragLeave, Drop };
    FrameEvent(Kind kind, const VSTGUI::CPoint& where = {}) : kind(kind), where(where) {}

    Kind kind;
    VSTGUI::CPoint where;
    int32_t buttons = 0;
    VSTGUI::VstKeyCode key;
    bool focus = false;
    VSTGUI::CMouseWheelAxis axis = VSTGUI::kMouseWheelAxisY;
    float distance = 0;
    std::vector<VSTGUI::DataPackage::Item> items;
};

class RecordingCallback : public VSTGUI::IPlatformFrameCallback {
public:
    // Paints every dirty rectangle with `colour` (0xRRGGBB).
    uint32_t colour = 0x336699;
    bool keysHandled = true;
    VSTGUI::DragOperation dragAnswer = VSTGUI::DragOperation::Copy;
    bool dropAnswer = true;

    std::vector<FrameEvent> events;
    std::vector<VSTGUI::CRect> drawn;

    std::vector<FrameEvent> take(FrameEvent::Kind kind) const;
    void clear() { events.clear(); }

    void platformDrawRect(cairo_t* context, const VSTGUI::CRect& dirty) override;
    VSTGUI::CMouseEventResult platformOnMouseDown(const VSTGUI::CPoint& where,
                                                  const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult platformOnMouseUp(const VSTGUI::CPoint& where,
                                                const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult platformOnMouseMoved(const VSTGUI::CPoint& where,
                                                   const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult platformOnMouseExited(const VSTGUI::CPoint& where,
                                                    const VSTGUI::CButtonState& buttons) override;
    bool platformOnMouseWheel(const VSTGUI::CPoint& where, VSTGUI::CMouseWheelAxis axis, float distance,
                              const VSTGUI::CButtonState& buttons) override;
    bool platformOnKeyDown(const VSTGUI::VstKeyCode& key) override;
    bool platformOnKeyUp(const VSTGUI::VstKeyCode& key) override;
    void platformOnFocusChanged(bool hasFocus) override;
    VSTGUI::DragOperation platformOnDragEnter(const VSTGUI::DragEventData& drag) override;
    VSTGUI::DragOperation platformOnDragMove(const VSTGUI::DragEventData& drag) override;
    void platformOnDragLeave(const VSTGUI::DragEventData& drag) override;
    bool platformOnDrop(const VSTGUI::DragEventData& drag) override;
    void platformScaleFactorChanged(double) override {}

private:
    void record(FrameEvent::Kind kind, const VSTGUI::CPoint& where, int32_t buttons);
    void recordDrag(FrameEvent::Kind kind, const VSTGUI::DragEventData& drag);
};

class X11Harness {
public:
    X11Harness(int width, int height);
    ~X11Harness();

    X11Harness(const X11Harness&) = delete;
    X11Harness& operator=(const X11Harness&) = delete;

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    // The parent window, at the screen's top left corner.
    unsigned long parent() const { return parent_; }
    VSTGUI::ManualRunLoop& runLoop() { return loop_; }
    skinthunder::vst3host::XTestInput& input() { return *input_; }

    // Runs the kit's run loop for `milliseconds` of real time.
    void pump(double milliseconds = 40);
    // Pumps until `done` holds or `timeoutMs` have passed; whether it holds (an event may take
    // longer to arrive on a loaded machine).
    bool pumpUntil(const std::function<bool()>& done, double timeoutMs = 3000);
    // The parent window (and so the frame's window inside it) as the server shows it.
    skinthunder::vst3host::Screenshot screenshot();
    // Destroys the parent window, as a host closing its window before the plug-in's view.
    void destroyParent();
    // Input steps, each followed by a pump.
    void click(int x, int y, int button = 1);
    void move(int x, int y);
    void key(const std::string& name);

private:
    Display* display_ = nullptr;
    unsigned long parent_ = 0;
    VSTGUI::ManualRunLoop loop_;
    std::unique_ptr<skinthunder::vst3host::XTestInput> input_;
};

}  // namespace skinthunder::test
