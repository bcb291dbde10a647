/*
 * Each test gets a manual run loop installed as the current one and a white 200 x 100 frame opened
 * offscreen, and TearDown undoes both. Tests reach the offscreen window through window() to inject
 * synthetic input and read pixels, and pixel() paints pending dirty areas before reading.
 * RecordingView appends each mouse, wheel and key event it receives to a shared log as a text line
 * and reports handled or not according to its flag. RecordingListener logs control callbacks by
 * tag, so tests check behaviour by comparing logs with expected sequences.
 */
#pragma once

// A frame opened offscreen on a manual run loop, with helpers for synthetic input and pixel
// checks. Window pixels equal frame coordinates until a test zooms.
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit_test {

using namespace VSTGUI;

class KitFixture : public ::testing::Test {
protected:
    // It is installed before the frame is created, and tests advance it by hand (the tooltip test
    // relies on this), so timed behaviour depends only on runLoop.advance.
    ManualRunLoop runLoop;
    // A test that has already released the frame itself sets this to nullptr so that TearDown
    // skips close.
    CFrame* frame = nullptr;

    void SetUp() override {
        RunLoop::setCurrent(&runLoop);
        frame = new CFrame(CRect(0, 0, 200, 100));
        frame->setBackgroundColor(kWhiteCColor);
        // ASSERT inside SetUp stops the test here if the offscreen window cannot open, so no test
        // body runs against a closed frame.
        ASSERT_TRUE(frame->open());
    }
    void TearDown() override {
        if (frame)
            frame->close();
        frame = nullptr;
        // The run loop is unset only after the frame it served has been closed.
        RunLoop::setCurrent(nullptr);
    }

    // This dereferences frame, so it is only valid while a frame exists and is open.
    OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
    void paint() { window().paintDirty(); }
    // It paints first so that anything made dirty since the last paint is on the pixels. x and y
    // are window pixels, which equal frame coordinates until the frame is zoomed.
    CColor pixel(int x, int y) {
        paint();
        return window().pixel(x, y);
    }
};

// A view that records the events it gets, as text lines "<name> <event> x y buttons" (into
// `log` unless it is null).
class RecordingView : public CView {
public:
    // handles decides every answer the view gives: the mouse result, the wheel return value and
    // the key return value. log may be null for views whose events a test ignores.
    RecordingView(const CRect& size, std::string name, std::vector<std::string>* log, bool handles = true)
        : CView(size), name_(std::move(name)), log_(log), handles_(handles) {}

    CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override { return record("down", p, b); }
    CMouseEventResult onMouseUp(CPoint& p, const CButtonState& b) override { return record("up", p, b); }
    CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override { return record("moved", p, b); }
    CMouseEventResult onMouseEntered(CPoint& p, const CButtonState& b) override { return record("entered", p, b); }
    CMouseEventResult onMouseExited(CPoint& p, const CButtonState& b) override { return record("exited", p, b); }
    bool onWheel(const CPoint& p, const CMouseWheelAxis&, const float& d, const CButtonState& b) override {
        if (log_)
            log_->push_back(name_ + " wheel " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " +
                            std::to_string(d) + " " + std::to_string(int32_t(b)));
        return handles_;
    }
    int32_t onKeyDown(VstKeyCode& k) override {
        if (log_)
            log_->push_back(name_ + " key " + std::to_string(k.character));
        // 1 means the key was consumed and -1 means it was passed on, which matches the keyboard
        // hook's answers in the tests.
        return handles_ ? 1 : -1;
    }
    void draw(CDrawContext* context) override {
        context->setFillColor(fill);
        context->drawRect(getViewSize(), kDrawFilled);
    }

    // The default is opaque blue, so an untouched view shows up against the white frame
    // background.
    CColor fill{0, 0, 255, 255};

private:
    // Coordinates are truncated to int and the button state is printed as a raw int, which is why
    // expected lines contain values such as 2, 8 or 1026.
    CMouseEventResult record(const char* what, const CPoint& p, const CButtonState& b) {
        if (log_)
            log_->push_back(name_ + " " + what + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " +
                            std::to_string(int32_t(b)));
        return handles_ ? kMouseEventHandled : kMouseEventNotHandled;
    }
    std::string name_;
    std::vector<std::string>* log_;
    bool handles_;
};

// A control listener that records what reaches it.
class RecordingListener : public IControlListener {
public:
    std::vector<std::string> log;
    // Each entry carries the control's tag, so a test can tell which control sent it.
    void valueChanged(CControl* c) override { log.push_back("changed " + std::to_string(c->getTag())); }
    void controlBeginEdit(CControl* c) override { log.push_back("begin " + std::to_string(c->getTag())); }
    void controlEndEdit(CControl* c) override { log.push_back("end " + std::to_string(c->getTag())); }
};

}  // namespace kit_test
