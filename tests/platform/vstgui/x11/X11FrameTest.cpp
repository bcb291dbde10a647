// The X11 binding in a real parent window under Xvfb: painting only what is dirty, input made by
// the X server (XTEST), keys, focus, size, cursors, and the host's window or the connection
// going away.

#include "platform/vstgui/x11/X11Frame.h"
#include "tests/platform/vstgui/x11/X11Harness.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace VSTGUI;
using skinthunder::test::FrameEvent;
using skinthunder::test::RecordingCallback;
using skinthunder::test::X11Harness;

constexpr int kParentWidth = 240;
constexpr int kParentHeight = 160;
constexpr int kFrameWidth = 200;
constexpr int kFrameHeight = 120;

// A parent window of 240 x 160 (black) holding a frame of 200 x 120 at its top left.
struct Fixture {
    X11Harness harness{kParentWidth, kParentHeight};
    RecordingCallback callback;
    std::unique_ptr<X11::X11Frame> frame;

    Fixture() {
        if (!harness.ok())
            return;
        frame = X11::X11Frame::create(&callback, CPoint(kFrameWidth, kFrameHeight), harness.parent());
        EXPECT_TRUE(frame);
        harness.pump();
    }

    uint32_t colourAt(int x, int y) { return harness.screenshot().at(x, y) & 0xffffff; }
};

CRect boundsOf(const std::vector<CRect>& rects) {
    CRect bounds;
    for (const CRect& r : rects)
        bounds.unite(r);
    return bounds;
}

TEST(X11FrameTest, PaintsTheExposedWindowOnceAndThenStaysIdle) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    EXPECT_EQ(f.colourAt(100, 60), 0x336699u);
    EXPECT_EQ(f.colourAt(kFrameWidth - 1, kFrameHeight - 1), 0x336699u);
    EXPECT_EQ(f.colourAt(kFrameWidth, kFrameHeight), 0x000000u) << "the parent outside the frame";
    EXPECT_EQ(boundsOf(f.callback.drawn), CRect(0, 0, kFrameWidth, kFrameHeight));

    const int paints = f.frame->paintCount();
    const size_t draws = f.callback.drawn.size();
    f.harness.pump(300);
    EXPECT_EQ(f.frame->paintCount(), paints) << "nothing changed, nothing painted";
    EXPECT_EQ(f.callback.drawn.size(), draws);
    EXPECT_EQ(f.harness.runLoop().timerCount(), 0u) << "no timer runs while nothing waits";
    EXPECT_EQ(f.harness.runLoop().fdCount(), 1u) << "only the connection is watched";
}

TEST(X11FrameTest, InvalidatedRectanglesArePaintedTogetherAndNothingElse) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    const int paints = f.frame->paintCount();
    f.callback.drawn.clear();
    f.callback.colour = 0xcc3300;
    // From outside any dispatch, as a timer would: fractional edges round outwards, an empty and
    // a negative rectangle add nothing, a rectangle reaching outside is cut to the window.
    f.frame->invalidRect(CRect(10.5, 20.2, 40, 50));
    f.frame->invalidRect(CRect(120, 30, 150, 70));
    f.frame->invalidRect(CRect(5, 5, 5, 90));
    f.frame->invalidRect(CRect(80, 80, 70, 70));
    f.frame->invalidRect(CRect(190, 110, 400, 400));
    f.harness.pump();
    EXPECT_EQ(f.frame->paintCount(), paints + 1);
    for (const CRect& r : f.callback.drawn) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, kFrameWidth);
        EXPECT_LE(r.bottom, kFrameHeight);
    }
    EXPECT_EQ(boundsOf(f.callback.drawn), CRect(10, 20, kFrameWidth, kFrameHeight));

    const auto image = f.harness.screenshot();
    const struct {
        int x, y;
        uint32_t colour;
    } points[] = {
        {10, 20, 0xcc3300},   {39, 49, 0xcc3300},   {149, 69, 0xcc3300}, {195, 115, 0xcc3300},  // repainted
        {9, 20, 0x336699},    {45, 25, 0x336699},   {5, 50, 0x336699},   {75, 75, 0x336699},    // untouched
        {100, 100, 0x336699}, {220, 140, 0x000000},                                             // parent
    };
    for (const auto& p : points)
        EXPECT_EQ(image.at(p.x, p.y) & 0xffffff, p.colour) << p.x << "," << p.y;
}

TEST(X11FrameTest, ManySmallRectanglesFarApartArePaintedAsThemselves) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    const int paints = f.frame->paintCount();
    const long long pixels = f.frame->paintedPixels();
    f.callback.drawn.clear();
    // 20 squares of 4 x 4 on a grid 40 pixels apart: their box is nearly the whole window.
    for (int k = 0; k < 20; ++k)
        f.frame->invalidRect(CRect(5 + 40 * (k % 5), 5 + 30 * (k / 5), 9 + 40 * (k % 5), 9 + 30 * (k / 5)));
    f.harness.pump();
    EXPECT_EQ(f.frame->paintCount(), paints + 1);
    ASSERT_EQ(f.callback.drawn.size(), 20u);
    for (const CRect& r : f.callback.drawn)
        EXPECT_EQ(r.getWidth() * r.getHeight(), 16);
    EXPECT_EQ(f.frame->paintedPixels() - pixels, 20 * 16);
}

TEST(X11FrameTest, ButtonsAndModifiersBecomeTheButtonWord) {
    struct Case {
        int button;
        const char* modifierKey;  // held during the click, or null
        int32_t word;             // buttons and modifiers, down and up alike
    };
    const Case cases[] = {
        {1, nullptr, kLButton},
        {2, nullptr, kMButton},
        {3, nullptr, kRButton},
        {8, nullptr, kButton4},
        {9, nullptr, kButton5},
        {1, "Shift_L", kLButton | kShift},
        {3, "Control_L", kRButton | kControl},
        {1, "Alt_L", kLButton | kAlt},
        {1, "Super_L", kLButton | kApple},
    };
    Fixture f;
    ASSERT_TRUE(f.frame);
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SCOPED_TRACE(c.modifierKey ? c.modifierKey : "");
        f.callback.clear();
        if (c.modifierKey) {
            ASSERT_TRUE(f.harness.input().holdKey(c.modifierKey, true));
        }
        x += 20;  // far enough from the last click never to make a double click
        f.harness.click(x, 40, c.button);
        if (c.modifierKey) {
            ASSERT_TRUE(f.harness.input().holdKey(c.modifierKey, false));
        }
        const auto downs = f.callback.take(FrameEvent::Down);
        const auto ups = f.callback.take(FrameEvent::Up);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].buttons, c.word);
        EXPECT_EQ(ups[0].buttons, c.word);
        EXPECT_EQ(downs[0].where, CPoint(x, 40));
        EXPECT_TRUE(f.callback.take(FrameEvent::Wheel).empty());
    }
}

TEST(X11FrameTest, DoubleClicksByTimeAndDistance) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    const auto downWords = [&f] {
        std::vector<bool> doubles;
        for (const FrameEvent& e : f.callback.take(FrameEvent::Down))
            doubles.push_back((e.buttons & kDoubleClick) != 0);
        return doubles;
    };
    // Three quick clicks in one place: the second completes a double click, the third starts over.
    f.harness.click(50, 50);
    f.harness.click(51, 52);
    f.harness.click(50, 50);
    EXPECT_EQ(downWords(), (std::vector<bool>{false, true, false}));

    f.callback.clear();
    f.harness.pump(450);
    f.harness.click(50, 50);  // too late to pair with the last one
    f.harness.click(60, 50);  // quick, but too far away
    f.harness.click(80, 50, 3);
    f.harness.click(80, 50, 1);  // quick and close, but another button
    EXPECT_EQ(downWords(), (std::vector<bool>{false, false, false, false}));
    const auto ups = f.callback.take(FrameEvent::Up);
    for (const FrameEvent& up : ups)
        EXPECT_EQ(up.buttons & kDoubleClick, 0) << "only the press carries it";
}

TEST(X11FrameTest, WheelButtonsAreNotches) {
    struct Case {
        int button;
        CMouseWheelAxis axis;
        float distance;
    };
    const Case cases[] = {{4, kMouseWheelAxisY, 1.0f},
                          {5, kMouseWheelAxisY, -1.0f},
                          {6, kMouseWheelAxisX, -1.0f},
                          {7, kMouseWheelAxisX, 1.0f}};
    Fixture f;
    ASSERT_TRUE(f.frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        f.callback.clear();
        f.harness.click(70, 30, c.button);
        f.harness.pumpUntil([&] { return !f.callback.take(FrameEvent::Wheel).empty(); });
        const auto wheels = f.callback.take(FrameEvent::Wheel);
        ASSERT_EQ(wheels.size(), 1u);
        EXPECT_EQ(wheels[0].axis, c.axis);
        EXPECT_EQ(wheels[0].distance, c.distance);
        EXPECT_EQ(wheels[0].where, CPoint(70, 30));
        EXPECT_TRUE(f.callback.take(FrameEvent::Down).empty());
        EXPECT_TRUE(f.callback.take(FrameEvent::Up).empty());
    }
}

TEST(X11FrameTest, ADragKeepsReportingOutsideTheWindowAndExitsAfterTheRelease) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.move(20, 20);
    ASSERT_TRUE(f.harness.input().button(1, true));
    f.harness.pump();
    f.harness.move(100, 60);
    f.harness.move(kParentWidth + 30, kParentHeight + 20);  // outside the frame and the parent
    f.callback.clear();
    ASSERT_TRUE(f.harness.input().button(1, false));
    f.harness.pumpUntil([&] { return f.callback.events.size() >= 2; });
    const auto& events = f.callback.events;
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, FrameEvent::Up);
    EXPECT_EQ(events[0].buttons, kLButton);
    EXPECT_EQ(events[0].where, CPoint(kParentWidth + 30, kParentHeight + 20));
    EXPECT_EQ(events[1].kind, FrameEvent::Exited);
}

TEST(X11FrameTest, MovesWhileHeldCarryTheButtonsAndCrossingsEnterAndExit) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.move(kParentWidth - 5, kParentHeight - 5);  // in the parent, outside the frame
    f.callback.clear();
    f.harness.move(30, 30);
    auto moves = f.callback.take(FrameEvent::Moved);
    ASSERT_FALSE(moves.empty()) << "entering reports the position";
    EXPECT_EQ(moves.back().where, CPoint(30, 30));
    EXPECT_EQ(moves.back().buttons, 0);

    ASSERT_TRUE(f.harness.input().button(3, true));
    f.harness.pump();
    f.callback.clear();
    f.harness.move(40, 35);
    moves = f.callback.take(FrameEvent::Moved);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().buttons, kRButton);
    f.harness.move(kFrameWidth + 10, 35);  // out of the frame, button held: no exit yet
    EXPECT_TRUE(f.callback.take(FrameEvent::Exited).empty());
    ASSERT_TRUE(f.harness.input().button(3, false));
    f.harness.pump();
    EXPECT_EQ(f.callback.take(FrameEvent::Exited).size(), 1u);

    f.harness.move(30, 30);
    f.callback.clear();
    f.harness.move(kFrameWidth + 10, 35);
    EXPECT_EQ(f.callback.take(FrameEvent::Exited).size(), 1u);
}

// Moves are merged only while nothing else lies between them: a release in the middle of a
// burst of moves keeps its place.
TEST(X11FrameTest, QueuedMovesAroundAReleaseKeepTheirOrder) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.move(20, 20);
    ASSERT_TRUE(f.harness.input().button(1, true));
    f.harness.pump();
    f.callback.clear();
    // All of it reaches the frame's connection before the frame reads any of it.
    ASSERT_TRUE(f.harness.input().movePointer(30, 30));
    ASSERT_TRUE(f.harness.input().movePointer(40, 40));
    ASSERT_TRUE(f.harness.input().button(1, false));
    ASSERT_TRUE(f.harness.input().movePointer(50, 50));
    ASSERT_TRUE(f.harness.input().movePointer(60, 60));
    f.harness.pump();
    std::vector<FrameEvent> pointer;
    for (const FrameEvent& e : f.callback.events) {
        if (e.kind == FrameEvent::Moved || e.kind == FrameEvent::Up)
            pointer.push_back(e);
    }
    ASSERT_EQ(pointer.size(), 3u);
    EXPECT_EQ(pointer[0].kind, FrameEvent::Moved);
    EXPECT_EQ(pointer[0].where, CPoint(40, 40));
    EXPECT_EQ(pointer[0].buttons, kLButton);
    EXPECT_EQ(pointer[1].kind, FrameEvent::Up);
    EXPECT_EQ(pointer[1].where, CPoint(40, 40));
    EXPECT_EQ(pointer[2].kind, FrameEvent::Moved);
    EXPECT_EQ(pointer[2].where, CPoint(60, 60));
    EXPECT_EQ(pointer[2].buttons, 0);
}

// What a desktop's window manager does to every click (openbox, for one, to focus and raise
// the window): another client holds a passive grab of the buttons on the host's window; a press
// activates it, the window manager replays the press, and it reaches the frame wrapped in a
// leave (grab) and an enter (ungrab) whose state already holds the button. Here the test's own
// connection plays the window manager.
struct ReplayingGrab {
    Display* display;
    unsigned long window;

    ReplayingGrab(Display* display, unsigned long window) : display(display), window(window) {
        XGrabButton(display, AnyButton, AnyModifier, window, False, ButtonPressMask, GrabModeSync, GrabModeAsync,
                    None, None);
        XSync(display, False);
    }
    ~ReplayingGrab() {
        XUngrabButton(display, AnyButton, AnyModifier, window);
        XSync(display, False);
    }
    // Presses `button` (the grab takes it and freezes the pointer) and passes it on.
    bool press(X11Harness& harness, int button) {
        if (!harness.input().button(button, true))
            return false;
        XEvent event;
        for (int tries = 0; tries < 200; ++tries) {
            if (XCheckTypedWindowEvent(display, window, ButtonPress, &event)) {
                XAllowEvents(display, ReplayPointer, CurrentTime);
                XSync(display, False);
                harness.pump(15);
                return true;
            }
            harness.pump(5);
        }
        return false;
    }
};

// Under a window manager's grab a press is one press: no move with the button held comes
// before it (a step sequencer would paint the cell, and the press put it out again), no button
// is reported held that the frame did not see pressed, and a drag then reports the button.
TEST(X11FrameTest, APressReplayedByAWindowManagersGrabIsOnePressAndNoHeldMoveBeforeIt) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    ReplayingGrab grab(f.harness.display(), f.harness.parent());
    for (const int button : {1, 3, 2}) {
        SCOPED_TRACE(button);
        const int32_t bit = button == 1 ? kLButton : button == 2 ? kMButton : kRButton;
        f.harness.move(40 + 30 * button, 50);
        f.callback.clear();
        ASSERT_TRUE(grab.press(f.harness, button));
        f.harness.move(50 + 30 * button, 60);
        ASSERT_TRUE(f.harness.input().button(button, false));
        f.harness.pump();

        int downs = 0;
        for (const FrameEvent& e : f.callback.events) {
            if (e.kind == FrameEvent::Down) {
                ++downs;
                EXPECT_EQ(e.buttons & (kLButton | kMButton | kRButton), bit) << "only the button pressed";
            } else if (e.kind == FrameEvent::Moved) {
                EXPECT_EQ(e.buttons & bit, downs ? bit : 0) << "held only after the press, at " << e.where.x;
            } else {
                EXPECT_TRUE(e.kind == FrameEvent::Up || e.kind == FrameEvent::Exited) << e.kind;
            }
        }
        EXPECT_EQ(downs, 1);
        const auto ups = f.callback.take(FrameEvent::Up);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(ups[0].buttons, bit);
        EXPECT_EQ(ups[0].where, CPoint(50 + 30 * button, 60));
    }
    // The enter that ends the grab brings no button with it either when nothing is pressed
    // after it: a wheel notch is no held button.
    f.callback.clear();
    ASSERT_TRUE(grab.press(f.harness, 4));
    ASSERT_TRUE(f.harness.input().button(4, false));
    f.harness.pump();
    for (const FrameEvent& e : f.callback.events)
        EXPECT_EQ(e.buttons & (kLButton | kMButton | kRButton), 0) << e.kind;
    EXPECT_EQ(f.callback.take(FrameEvent::Wheel).size(), 1u);
}

// A release the frame never sees (the host hides its window in the middle of a drag, which ends
// the drag's grab, and the button comes up elsewhere): the first event whose state shows the
// button up ends the press with a release, and no later move reports the button held.
TEST(X11FrameTest, AReleaseLostWhileTheWindowWasHiddenEndsThePressAtTheNextEvent) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    Display* display = f.harness.display();
    f.harness.move(60, 60);
    ASSERT_TRUE(f.harness.input().button(1, true));
    f.harness.pump();
    f.harness.move(70, 60);
    XUnmapWindow(display, f.harness.parent());
    XSync(display, False);
    f.harness.pump();
    ASSERT_TRUE(f.harness.input().button(1, false));
    f.harness.pump();
    EXPECT_TRUE(f.callback.take(FrameEvent::Up).empty()) << "the frame saw no release";
    f.callback.clear();

    XMapWindow(display, f.harness.parent());
    XSync(display, False);
    // A window manager frames the window again before it shows.
    ASSERT_TRUE(f.harness.pumpUntil([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, f.harness.parent(), &attributes) && attributes.map_state == IsViewable;
    }));
    f.harness.pump();
    f.harness.move(80, 70);
    f.harness.move(90, 75);
    f.harness.pumpUntil([&] { return !f.callback.take(FrameEvent::Up).empty(); });
    const auto ups = f.callback.take(FrameEvent::Up);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].buttons, kLButton);
    for (const FrameEvent& e : f.callback.take(FrameEvent::Moved))
        EXPECT_EQ(e.buttons, 0) << "at " << e.where.x;
    // The next click is a click as usual.
    f.callback.clear();
    f.harness.click(100, 80);
    f.harness.pumpUntil([&] { return !f.callback.take(FrameEvent::Up).empty(); });
    EXPECT_EQ(f.callback.take(FrameEvent::Down).size(), 1u);
    EXPECT_EQ(f.callback.take(FrameEvent::Up).size(), 1u);
}

TEST(X11FrameTest, KeysArriveAsCharactersAndVirtualKeysWithModifiers) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.move(100, 60);  // keys go to the window under the pointer
    f.callback.clear();
    ASSERT_TRUE(f.harness.input().type("aZ\xC3\xA9\xE2\x82\xAC"));
    f.harness.key("Return");
    f.harness.key("ctrl+a");
    f.harness.key("Left");
    std::vector<VstKeyCode> downs;
    for (const FrameEvent& e : f.callback.take(FrameEvent::KeyDown)) {
        if (e.key.virt != VKEY_SHIFT && e.key.virt != VKEY_CONTROL)
            downs.push_back(e.key);
    }
    const struct {
        int32_t character;
        uint8_t virt;
        uint8_t modifier;
    } expected[] = {
        {'a', 0, 0},
        {'Z', 0, MODIFIER_SHIFT},
        {0xe9, 0, 0},  // é: no key of the map has it; the test borrows one, the binding reads it
        {0x20ac, 0, 0},
        {0, VKEY_RETURN, 0},
        {'a', 0, MODIFIER_CONTROL},
        {0, VKEY_LEFT, 0},
    };
    ASSERT_EQ(downs.size(), std::size(expected));
    for (size_t i = 0; i < downs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(downs[i].character, expected[i].character);
        EXPECT_EQ(downs[i].virt, expected[i].virt);
        EXPECT_EQ(downs[i].modifier & ~MODIFIER_SHIFT, expected[i].modifier & ~MODIFIER_SHIFT);
        if (expected[i].modifier & MODIFIER_SHIFT) {
            EXPECT_TRUE(downs[i].modifier & MODIFIER_SHIFT);
        }
    }
    EXPECT_GE(f.callback.take(FrameEvent::KeyUp).size(), downs.size()) << "every key is released";
}

TEST(X11FrameTest, UnhandledKeysGoOnToTheHostsWindowHandledOnesDoNot) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    Display* host = f.harness.display();
    XSelectInput(host, f.harness.parent(), KeyPressMask);
    XSync(host, False);
    f.harness.move(100, 60);
    const auto forwardedKeys = [host] {
        std::vector<KeySym> keys;
        XSync(host, False);
        XEvent event;
        while (XCheckTypedEvent(host, KeyPress, &event)) {
            if (event.xkey.send_event)
                keys.push_back(XLookupKeysym(&event.xkey, 0));
        }
        return keys;
    };
    forwardedKeys();

    f.callback.keysHandled = true;
    f.harness.key("q");
    EXPECT_TRUE(forwardedKeys().empty());
    f.callback.keysHandled = false;
    f.harness.key("w");
    EXPECT_EQ(forwardedKeys(), std::vector<KeySym>{XK_w});
}

TEST(X11FrameTest, TakingTheFocusIsReportedAndSoIsLosingIt) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.move(kParentWidth - 5, kParentHeight - 5);
    f.callback.clear();
    f.frame->takeFocus();
    f.harness.pump();
    auto focus = f.callback.take(FrameEvent::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_TRUE(focus[0].focus);

    XSetInputFocus(f.harness.display(), f.harness.parent(), RevertToParent, CurrentTime);
    XSync(f.harness.display(), False);
    f.harness.pump();
    focus = f.callback.take(FrameEvent::Focus);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_FALSE(focus[1].focus);
}

TEST(X11FrameTest, SetSizeResizesTheWindowAndPaintsWhatItGains) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    const auto geometry = [&f] {
        Window root;
        int x, y;
        unsigned width = 0, height = 0, border, depth;
        XGetGeometry(f.harness.display(), f.frame->window(), &root, &x, &y, &width, &height, &border, &depth);
        return CPoint(width, height);
    };
    ASSERT_TRUE(f.frame->setSize(CPoint(120, 80)));
    f.harness.pump();
    EXPECT_EQ(geometry(), CPoint(120, 80));
    EXPECT_EQ(f.frame->getSize(), CPoint(120, 80));
    EXPECT_EQ(f.colourAt(150, 100), 0x000000u) << "the parent shows where the frame was";

    f.callback.colour = 0x20c040;
    f.callback.drawn.clear();
    ASSERT_TRUE(f.frame->setSize(CPoint(230, 150)));
    f.harness.pump();
    EXPECT_EQ(f.colourAt(225, 145), 0x20c040u);
    EXPECT_EQ(f.colourAt(60, 40), 0x336699u) << "what it had kept its pixels";
    EXPECT_FALSE(f.callback.drawn.empty());

    ASSERT_TRUE(f.frame->setSize(CPoint(0, -5)));
    f.harness.pump();
    EXPECT_EQ(geometry(), CPoint(1, 1));
}

TEST(X11FrameTest, CursorsAreTheServersShapes) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    Display* host = f.harness.display();
    int eventBase, errorBase;
    ASSERT_TRUE(XFixesQueryExtension(host, &eventBase, &errorBase));
    // The cursor image the server shows with the pointer over the frame.
    const auto shownCursor = [&f, host] {
        f.harness.pump();
        XFixesCursorImage* image = XFixesGetCursorImage(host);
        std::vector<unsigned long> pixels;
        if (image) {
            pixels.assign(image->pixels, image->pixels + image->width * image->height);
            XFree(image);
        }
        return pixels;
    };
    // The reference: the same font cursor on the test's own window.
    const auto referenceCursor = [&f, host, &shownCursor](unsigned shape) {
        const Cursor cursor = XCreateFontCursor(host, shape);
        XDefineCursor(host, f.harness.parent(), cursor);
        f.harness.move(kParentWidth - 5, kParentHeight - 5);
        const auto pixels = shownCursor();
        XUndefineCursor(host, f.harness.parent());
        XFreeCursor(host, cursor);
        return pixels;
    };
    const auto diagonal = referenceCursor(XC_bottom_right_corner);
    const auto arrow = referenceCursor(XC_left_ptr);
    ASSERT_NE(diagonal, arrow);

    f.harness.move(50, 50);
    f.frame->setMouseCursor(kCursorNWSESize);
    EXPECT_EQ(shownCursor(), diagonal);
    f.frame->setMouseCursor(kCursorDefault);
    EXPECT_EQ(shownCursor(), arrow);
}

TEST(X11FrameTest, RefusesAParentThatIsNoWindow) {
    X11Harness harness(50, 50);
    ASSERT_TRUE(harness.ok());
    RecordingCallback callback;
    EXPECT_FALSE(X11::X11Frame::create(&callback, CPoint(10, 10), 0));
    EXPECT_FALSE(X11::X11Frame::create(&callback, CPoint(10, 10), 0x7ffffff0));
    EXPECT_FALSE(X11::X11Frame::create(nullptr, CPoint(10, 10), harness.parent()));
    EXPECT_FALSE(X11::X11Frame::create(&callback, CPoint(10, 10), harness.parent(), ":9999"));
    EXPECT_EQ(harness.runLoop().fdCount(), 0u) << "nothing left registered";
}

TEST(X11FrameTest, ALostConnectionLeavesAnInertFrameAndOtherFramesWorking) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    RecordingCallback otherCallback;
    auto other = X11::X11Frame::create(&otherCallback, CPoint(30, 30), f.harness.parent());
    ASSERT_TRUE(other);
    XMoveWindow(f.harness.display(), other->window(), 205, 125);
    XSync(f.harness.display(), False);
    f.harness.pump();
    EXPECT_EQ(f.harness.runLoop().fdCount(), 2u);

    // The server drops the first frame's client, as when it is killed or the server goes away.
    XKillClient(f.harness.display(), f.frame->window());
    XSync(f.harness.display(), False);
    f.harness.pump();
    EXPECT_FALSE(f.frame->isConnected());
    EXPECT_EQ(f.harness.runLoop().fdCount(), 1u) << "its descriptor is off the run loop";
    f.frame->invalidRect(CRect(0, 0, 10, 10));
    EXPECT_FALSE(f.frame->setSize(CPoint(50, 50)));
    f.frame->setMouseCursor(kCursorHand);
    f.frame->takeFocus();
    CPoint where;
    EXPECT_FALSE(f.frame->getCurrentMousePosition(where));
    f.harness.pump();

    EXPECT_TRUE(other->isConnected());
    f.harness.click(215, 135);
    EXPECT_EQ(otherCallback.take(FrameEvent::Down).size(), 1u);
    f.frame.reset();
    other.reset();
    EXPECT_EQ(f.harness.runLoop().fdCount(), 0u);
}

TEST(X11FrameTest, TheHostDestroyingItsWindowFirstIsSurvived) {
    Fixture f;
    ASSERT_TRUE(f.frame);
    f.harness.destroyParent();
    f.harness.pump();
    EXPECT_TRUE(f.frame->isConnected());
    f.frame->invalidRect(CRect(0, 0, 50, 50));
    EXPECT_FALSE(f.frame->setSize(CPoint(50, 50)));
    f.harness.pump();
    const int paints = f.frame->paintCount();
    f.harness.pump(100);
    EXPECT_EQ(f.frame->paintCount(), paints);
    f.frame.reset();  // closes without touching the gone window
}

}  // namespace

namespace {

// The frame's published paint counts (`_SKINTHUNDER_PAINTS`) as another client reads them.
struct PublishedPaints {
    bool known = false;
    long long paints = 0;
    long long pixels = 0;
};

PublishedPaints readPublishedPaints(Display* display, Window window) {
    PublishedPaints result;
    const Atom property = XInternAtom(display, "_SKINTHUNDER_PAINTS", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (property != None &&
        XGetWindowProperty(display, window, property, 0, 3, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 3) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        result = {true, static_cast<long long>(values[0]),
                  static_cast<long long>(values[1] | (static_cast<unsigned long long>(values[2]) << 32))};
    }
    if (data)
        XFree(data);
    return result;
}

}  // namespace

TEST(X11FrameTest, AHiddenWindowPaintsNothingAndIsPaintedWholeAndCurrentWhenShownAgain) {
    // How the window goes out of sight: its host's window unmapped (hosts hide a plug-in's
    // window on close and keep the view), an ancestor further up unmapped, or another window
    // laid over it.
    enum class Way { ParentUnmapped, GrandparentUnmapped, Covered };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"the host's window unmapped", Way::ParentUnmapped},
                 {"an ancestor two levels up unmapped", Way::GrandparentUnmapped},
                 {"another window over it", Way::Covered}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        X11Harness harness(kParentWidth, kParentHeight);
        ASSERT_TRUE(harness.ok());
        Display* display = harness.display();
        // For the grandparent case the frame lives in a window inside the harness's parent.
        Window host = harness.parent();
        if (c.way == Way::GrandparentUnmapped) {
            host = XCreateSimpleWindow(display, harness.parent(), 0, 0, kParentWidth, kParentHeight, 0, 0, 0);
            XMapWindow(display, host);
            XSync(display, False);
        }
        RecordingCallback callback;
        auto frame = X11::X11Frame::create(&callback, CPoint(kFrameWidth, kFrameHeight), host);
        ASSERT_TRUE(frame);
        harness.pump(100);
        ASSERT_TRUE(frame->isShown());
        const int shownPaints = frame->paintCount();
        ASSERT_GE(shownPaints, 1);

        Window cover = None;
        switch (c.way) {
            case Way::ParentUnmapped:
                XUnmapWindow(display, host);
                break;
            case Way::GrandparentUnmapped:
                XUnmapWindow(display, harness.parent());
                break;
            case Way::Covered:
                cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kParentWidth + 10,
                                            kParentHeight + 10, 0, 0, 0x808080);
                XMapRaised(display, cover);
                break;
        }
        XSync(display, False);
        harness.pump(100);
        EXPECT_FALSE(frame->isShown());

        // Changes while hidden: nothing painted, no timer armed.
        callback.drawn.clear();
        callback.colour = 0x11aa44;
        frame->invalidRect(CRect(10, 10, 60, 40));
        frame->invalidRect(CRect(150, 80, 190, 110));
        harness.pump(200);
        EXPECT_EQ(frame->paintCount(), shownPaints);
        EXPECT_TRUE(callback.drawn.empty());
        EXPECT_EQ(harness.runLoop().timerCount(), 0u);

        switch (c.way) {
            case Way::ParentUnmapped:
                XMapWindow(display, host);
                break;
            case Way::GrandparentUnmapped:
                XMapWindow(display, harness.parent());
                break;
            case Way::Covered:
                XDestroyWindow(display, cover);
                break;
        }
        XSync(display, False);
        harness.pump(150);
        EXPECT_TRUE(frame->isShown());
        EXPECT_EQ(frame->paintCount(), shownPaints + 1) << "one paint";
        EXPECT_EQ(boundsOf(callback.drawn), CRect(0, 0, kFrameWidth, kFrameHeight)) << "of the whole window";
        const auto image = harness.screenshot();
        for (auto [x, y] : {std::pair{0, 0}, {100, 60}, {kFrameWidth - 1, kFrameHeight - 1}, {30, 20}})
            EXPECT_EQ(image.at(x, y) & 0xffffff, 0x11aa44u) << x << "," << y << ": as it is now";

        // What the frame publishes is what it did.
        const PublishedPaints published = readPublishedPaints(display, frame->window());
        ASSERT_TRUE(published.known);
        EXPECT_EQ(published.paints, frame->paintCount());
        EXPECT_EQ(published.pixels, frame->paintedPixels());
        frame.reset();
    }
}
