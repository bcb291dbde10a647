#pragma once

// A test fixture for controls: an offscreen kit frame on a manual run loop, a recording editor
// double whose frame it is, and helpers for synthetic input (window pixels equal frame
// coordinates at zoom 1) and pixel reads. Mouse words: 2 left, 8 right, 0x12 Shift+left,
// 0x22 Ctrl+left, 0x402 double click.

#include <gtest/gtest.h>

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"

namespace skinthunder::test {

class ControlFrameTest : public ::testing::Test {
protected:
    VSTGUI::ManualRunLoop runLoop;
    VSTGUI::CFrame* frame = nullptr;
    FakeEditor editor;

    // The frame's size; a test may change it before SetUp runs (in its constructor).
    VSTGUI::CCoord frameWidth = 400;
    VSTGUI::CCoord frameHeight = 300;

    void SetUp() override {
        VSTGUI::RunLoop::setCurrent(&runLoop);
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, frameWidth, frameHeight));
        frame->setBackgroundColor(VSTGUI::kBlackCColor);
        ASSERT_TRUE(frame->open());
        editor.editorFrame = frame;
    }
    void TearDown() override {
        editor.editorFrame = nullptr;
        if (frame)
            frame->close();
        frame = nullptr;
        VSTGUI::RunLoop::setCurrent(nullptr);
    }

    VSTGUI::OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
    RecordingListener& listener() { return editor.listener; }
    RecordingPlugin& plugin() { return editor.recordingPlugin; }

    template <class T>
    T* add(T* view) {
        frame->addView(view);
        return view;
    }

    void down(double x, double y, int32_t buttons = VSTGUI::kLButton) { window().mouseDown({x, y}, buttons); }
    void up(double x, double y, int32_t buttons = VSTGUI::kLButton) { window().mouseUp({x, y}, buttons); }
    void move(double x, double y, int32_t buttons = 0) { window().mouseMoved({x, y}, buttons); }
    void click(double x, double y, int32_t buttons = VSTGUI::kLButton) {
        down(x, y, buttons);
        up(x, y, buttons);
    }
    bool wheel(double x, double y, float distance, int32_t buttons = 0) {
        return window().wheel({x, y}, distance, buttons);
    }

    // The pixel at (x, y) after painting what is dirty.
    VSTGUI::CColor pixel(int x, int y) {
        window().paintDirty();
        return window().pixel(x, y);
    }
    // The pixel after a full repaint.
    VSTGUI::CColor repaintedPixel(int x, int y) {
        window().paintAll();
        return window().pixel(x, y);
    }
};

}  // namespace skinthunder::test
