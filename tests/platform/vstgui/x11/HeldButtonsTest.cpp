// Which buttons the X11 binding reports held: only those its window saw pressed, until their
// release or until an event's state shows them up (a release the window never saw).

#include "platform/vstgui/x11/HeldButtons.h"
#include "platform/vstgui/x11/X11Input.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using namespace VSTGUI::X11;

// One step of what a window receives: a press or release it saw (`bit`), or another pointer
// event whose X state mask is `state`; then what the binding answers.
struct Step {
    enum Kind { Press, Release, Event } kind;
    int32_t bit = 0;
    unsigned state = 0;
    int32_t lost = 0;         // Event: the releases found lost
    bool releaseSeen = true;  // Release: whether it answers a press of this window
    int32_t held = 0;         // the buttons held afterwards
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(HeldButtonsTest, OnlyPressesTheWindowSawAreHeldUntilReleasedOrShownUp) {
    const Case cases[] = {
        {"a click", {{Step::Press, kLButton, 0, 0, true, kLButton}, {Step::Release, kLButton, 0, 0, true, 0}}},
        {"a drag: its moves show the button down",
         {{Step::Press, kLButton, 0, 0, true, kLButton},
          {Step::Event, 0, Button1Mask, 0, true, kLButton},
          {Step::Event, 0, Button1Mask | ShiftMask, 0, true, kLButton},
          {Step::Release, kLButton, 0, 0, true, 0}}},
        {"a window manager's grab: the enter before the press shows the button down",
         {{Step::Event, 0, Button1Mask, 0, true, 0}, {Step::Press, kLButton, 0, 0, true, kLButton}}},
        {"a press taken by another client: its release is not this window's",
         {{Step::Event, 0, Button3Mask, 0, true, 0}, {Step::Release, kRButton, 0, 0, false, 0}}},
        {"a release lost: the next move shows the button up",
         {{Step::Press, kLButton, 0, 0, true, kLButton},
          {Step::Event, 0, 0, kLButton, true, 0},
          {Step::Event, 0, 0, 0, true, 0},
          {Step::Release, kLButton, 0, 0, false, 0}}},
        {"one of two held lost: the other stays",
         {{Step::Press, kLButton, 0, 0, true, kLButton},
          {Step::Press, kRButton, 0, 0, true, kLButton | kRButton},
          {Step::Event, 0, Button3Mask, kLButton, true, kRButton},
          {Step::Event, 0, Button3Mask, 0, true, kRButton}}},
        {"the middle button likewise",
         {{Step::Press, kMButton, 0, 0, true, kMButton}, {Step::Event, 0, Button1Mask, kMButton, true, 0}}},
        {"the extra buttons have no mask: only their release ends them",
         {{Step::Press, kButton4, 0, 0, true, kButton4},
          {Step::Press, kButton5, 0, 0, true, kButton4 | kButton5},
          {Step::Event, 0, 0, 0, true, kButton4 | kButton5},
          {Step::Release, kButton4, 0, 0, true, kButton5}}},
        {"wheel masks are no buttons",
         {{Step::Press, kLButton, 0, 0, true, kLButton},
          {Step::Event, 0, Button4Mask | Button5Mask, kLButton, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldButtons held;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            switch (step.kind) {
                case Step::Press:
                    held.press(step.bit);
                    break;
                case Step::Release:
                    EXPECT_EQ(held.release(step.bit), step.releaseSeen);
                    break;
                case Step::Event:
                    EXPECT_EQ(held.takeLostReleases(step.state), step.lost);
                    break;
            }
            EXPECT_EQ(held.bits(), step.held);
        }
    }
}

// What the display holds down now, asked outside any event: the buttons both held here and
// down there; the extra buttons as held here.
TEST(HeldButtonsTest, ButtonsDownNowAreThoseHeldHereThatTheDisplayShowsDown) {
    HeldButtons held;
    EXPECT_EQ(held.bitsDownIn(Button1Mask | Button3Mask), 0) << "pressed elsewhere";
    held.press(kLButton);
    held.press(kButton5);
    EXPECT_EQ(held.bitsDownIn(Button1Mask | Button3Mask), kLButton | kButton5);
    EXPECT_EQ(held.bitsDownIn(0), kButton5);
    EXPECT_EQ(held.bits(), kLButton | kButton5) << "asking changes nothing";
}

}  // namespace
