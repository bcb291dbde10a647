// Synthetic window-system input into an offscreen frame: routing, capture, enter/exit, hit
// testing, wheel fall-through, hooks, modal sessions, zoom, and views that go away mid-event.
#include "platform/vstgui/IKeyboardHook.h"
#include "platform/vstgui/IMouseObserver.h"
#include "tests/platform/vstgui/KitFixture.h"

#include <cmath>

using namespace kit_test;

namespace {

using Log = std::vector<std::string>;

}  // namespace

// Each case sends a string of begin/end calls to a fresh control. It checks what the listener
// heard and how many edits are still open. Only the outermost begin and its matching final end
// should reach the listener. Example "bbe": two begins log one "begin 7", and the single end
// closes only the inner one, leaving 1 open and logging nothing more.
TEST(CControlTest, EditBracketsAreCountedAndNeverGoBelowZero) {
    struct Case {
        const char* steps;  // b = beginEdit, e = endEdit
        std::vector<std::string> expected;
        int32_t openAfter;
    };
    // In "eebe" the two leading ends find nothing open and are dropped, so the count stays 0 and
    // the following pair logs normally.
    const Case cases[] = {
        {"be", {"begin 7", "end 7"}, 0},   {"bbee", {"begin 7", "end 7"}, 0},
        {"bbe", {"begin 7"}, 1},           {"e", {}, 0},
        {"eebe", {"begin 7", "end 7"}, 0}, {"beeb", {"begin 7", "end 7", "begin 7"}, 1},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        // A new control per case keeps counts from carrying over between cases. forget releases
        // the only reference the test holds.
        auto* control = new CControl(CRect(0, 0, 10, 10), &listener, 7);
        for (const char* s = c.steps; *s; ++s)
            *s == 'b' ? control->beginEdit() : control->endEdit();
        EXPECT_EQ(listener.log, c.expected) << c.steps;
        EXPECT_EQ(control->getEditCount(), c.openAfter) << c.steps;
        control->forget();
    }
}

TEST(CControlTest, ValueIsClampedAndTagsMayBeNegative) {
    auto* control = new CControl(CRect(0, 0, 10, 10), nullptr, -1);
    EXPECT_EQ(control->getTag(), -1);
    // Each pair is (value set, value expected back). Values outside 0..1 clamp to the nearest
    // bound, and NaN is expected to read back as 0.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-3.f, 0.f}, {7.f, 1.f}, {1.f, 1.f}, {NAN, 0.f}};
    for (const auto& c : cases) {
        control->setValue(c.first);
        EXPECT_EQ(control->getValue(), c.second) << c.first;
    }
    control->setTag(1183);
    EXPECT_EQ(control->getTag(), 1183);
    control->forget();
}

class FrameEventTest : public KitFixture {};

// After a handled press the pressing view is expected to get every move and the release, even over
// another view or outside the window. Enter and exit are held back until the release, when a exits
// and b enters at the release point with no buttons down.
TEST_F(FrameEventTest, HandledPressCapturesMovesAndReleaseEvenOutsideTheView) {
    Log log;
    auto* a = new RecordingView(CRect(10, 10, 50, 50), "a", &log);
    auto* b = new RecordingView(CRect(60, 10, 100, 50), "b", &log);
    frame->addView(a);
    frame->addView(b);
    window().mouseDown({20, 20}, kLButton);
    window().mouseMoved({70, 20});   // over b, still a's
    // Points are not clipped to the 200 x 100 window while a view holds the capture.
    window().mouseMoved({500, 20});  // outside the window
    window().mouseUp({70, 20}, kLButton);
    const Log expected = {"a entered 20 20 2", "a down 20 20 2",   "a moved 70 20 2",  "a moved 500 20 2",
                          "a up 70 20 2",      "a exited 70 20 0", "b entered 70 20 0"};
    EXPECT_EQ(log, expected);
}

// outer starts at (50, 20), so frame point (65, 35) is logged as (15, 15) in outer's coordinates,
// not inner's own (5, 5). The move to (100, 70) is logged as (50, 50). The first move, at (55,
// 25), misses inner and logs nothing.
TEST_F(FrameEventTest, ChildrenGetPointsInTheirContainersCoordinatesAndEnterExitInOrder) {
    Log log;
    auto* outer = new CViewContainer(CRect(50, 20, 150, 80));
    auto* inner = new RecordingView(CRect(10, 10, 30, 30), "inner", &log);
    outer->addView(inner);
    frame->addView(outer);
    window().mouseMoved({55, 25});  // in outer, not in inner
    window().mouseMoved({65, 35});  // inner at (60..80, 30..50) in frame coordinates
    // The down is logged with 40 and the following up with only 8 for kRButton, so the remaining
    // bits of the down come from kControl.
    window().mouseDown({65, 35}, kRButton | kControl);
    window().mouseUp({65, 35}, kRButton);
    window().mouseMoved({100, 70});
    // This adds nothing, because inner already exited on the move to (100, 70).
    window().mouseExited();
    const Log expected = {"inner entered 15 15 0", "inner moved 15 15 0", "inner down 15 15 40", "inner up 15 15 8",
                          "inner exited 50 50 0"};
    EXPECT_EQ(log, expected);
}

// The last view added is on top, so hit testing tries declining first. Hidden and mouse-disabled
// views get no event at all. declining gets entered and down but does not handle them, so the
// press falls to bottom, which is expected to get only the down.
TEST_F(FrameEventTest, PressGoesThroughHiddenAndMouseDisabledViewsToTheViewBeneath) {
    Log log;
    frame->addView(new RecordingView(CRect(0, 0, 100, 100), "bottom", &log));
    auto* hidden = new RecordingView(CRect(0, 0, 100, 100), "hidden", &log);
    auto* disabled = new RecordingView(CRect(0, 0, 100, 100), "disabled", &log);
    auto* declining = new RecordingView(CRect(0, 0, 100, 100), "declining", &log, false);
    frame->addView(hidden);
    frame->addView(disabled);
    frame->addView(declining);
    hidden->setVisible(false);
    disabled->setMouseEnabled(false);
    // A rect of (0, 0, 100, 100) hits x 0..99, so x = 100 misses all four views.
    window().mouseDown({100, 50}, kLButton);  // right edge is outside: nobody
    EXPECT_TRUE(log.empty());
    window().mouseDown({99, 50}, kLButton);
    const Log expected = {"declining entered 99 50 2", "declining down 99 50 2", "bottom down 99 50 2"};
    EXPECT_EQ(log, expected);
}

// At (50, 50) the pointer is over the handle inside the transparent container. The handle declines
// the wheel, so it is offered next to waveform with the same modifier state, 32. The handle logs x
// = 10 because its container starts at 40.
TEST_F(FrameEventTest, WheelNobodyTakesFallsThroughToTheViewBeneath) {
    Log log;
    frame->addView(new RecordingView(CRect(0, 0, 200, 100), "waveform", &log, true));
    auto* handles = new CViewContainer(CRect(40, 0, 80, 100));  // a handle strip over the display
    handles->setTransparency(true);
    handles->addView(new RecordingView(CRect(0, 0, 40, 100), "handle", &log, false));
    frame->addView(handles);
    EXPECT_TRUE(window().wheel({50, 50}, 1.f, kControl));
    EXPECT_TRUE(window().wheel({150, 50}, -1.f));
    const Log expected = {"handle wheel 10 50 1.000000 32", "waveform wheel 50 50 1.000000 32",
                          "waveform wheel 150 50 -1.000000 0"};
    EXPECT_EQ(log, expected);
}

namespace {

// The observer sees each press before any view. When take is false the press continues to the
// view. When take is true the view gets neither that press nor the move and release that follow
// it.
struct Observer : IMouseObserver {
    Log* log;
    bool take = false;
    explicit Observer(Log* l) : log(l) {}
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView*, CFrame*) override {}
    CMouseEventResult onMouseDown(CFrame*, const CPoint& p, const CButtonState& b) override {
        log->push_back("observer down " + std::to_string(int(p.x)) + " " + std::to_string(int32_t(b)));
        return take ? kMouseEventHandled : kMouseEventNotHandled;
    }
};

// An answer of -1 lets the key go on to the focus view, and 1 consumes it, so the second key in
// the test never reaches the view.
struct Hook : IKeyboardHook {
    Log* log;
    int32_t answer = -1;
    explicit Hook(Log* l) : log(l) {}
    int32_t onKeyDown(const VstKeyCode& k, CFrame*) override {
        log->push_back("hook " + std::to_string(k.character) + " " + std::to_string(k.virt));
        return answer;
    }
    int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return answer; }
};

}  // namespace

TEST_F(FrameEventTest, MouseObserverSeesThePressFirstAndMayTakeItWithItsRelease) {
    Log log;
    Observer observer(&log);
    frame->registerMouseObserver(&observer);
    frame->addView(new RecordingView(CRect(0, 0, 100, 100), "view", &log));
    // Adding kDoubleClick makes the logged state 1026 instead of 2. The view's enter is logged
    // before the observer sees the press.
    window().mouseDown({10, 10}, kLButton | kDoubleClick);
    window().mouseUp({10, 10}, kLButton);
    observer.take = true;
    window().mouseDown({20, 20}, kRButton);
    window().mouseMoved({21, 20});
    window().mouseUp({21, 20}, kRButton);
    frame->unregisterMouseObserver(&observer);
    const Log expected = {"view entered 10 10 1026", "observer down 10 1026", "view down 10 10 1026", "view up 10 10 2",
                          "observer down 20 8"};
    EXPECT_EQ(log, expected);
}

TEST_F(FrameEventTest, KeyboardHookSeesKeysBeforeTheFocusView) {
    Log log;
    Hook hook(&log);
    frame->registerKeyboardHook(&hook);
    auto* view = new RecordingView(CRect(0, 0, 100, 100), "focus", &log);
    frame->addView(view);
    ASSERT_TRUE(frame->setFocusView(view));
    EXPECT_TRUE(window().keyDown(VstKeyCode{'a', 0, 0}));
    hook.answer = 1;
    EXPECT_TRUE(window().keyDown(VstKeyCode{0, VKEY_DOWN, 0}));
    frame->unregisterKeyboardHook(&hook);
    const Log expected = {"hook 97 0", "focus key 97", "hook 0 14"};
    EXPECT_EQ(log, expected);
}

// Zoom 2 doubles the 200 x 100 window to 400 x 200, so the view at 10..20 fills window pixels
// 20..39. Pixel (19, 30) maps back to base x 9.5, left of the view. The press at (39, 39) maps
// back to (19.5, 19.5) and is logged truncated as 19.
TEST_F(FrameEventTest, ZoomScalesDrawingAndMapsThePointerBack) {
    Log log;
    auto* view = new RecordingView(CRect(10, 10, 20, 20), "v", &log);
    view->fill = kRedCColor;
    frame->addView(view);
    ASSERT_TRUE(frame->setZoom(2.0));
    EXPECT_EQ(window().getSize(), CPoint(400, 200));
    EXPECT_EQ(pixel(20, 20), kRedCColor);  // base (10, 10)
    EXPECT_EQ(pixel(39, 39), kRedCColor);  // base (19.5, 19.5)
    EXPECT_EQ(pixel(40, 40), kWhiteCColor);
    EXPECT_EQ(pixel(19, 30), kWhiteCColor);
    window().mouseDown({39, 39}, kLButton);
    window().mouseUp({39, 39}, kLButton);
    // Entry 0 is the enter event, so entry 1 is the down.
    EXPECT_EQ(log.at(1), "v down 19 19 2");
    // Zero and negative zooms are rejected and leave the zoom at 2.0.
    EXPECT_FALSE(frame->setZoom(0));
    EXPECT_FALSE(frame->setZoom(-1));
    EXPECT_EQ(frame->getZoom(), 2.0);
    CRect global = view->getViewSize();
    view->translateToGlobal(global);
    // translateToGlobal is expected to apply the zoom, doubling (10, 10, 20, 20) to (20, 20, 40,
    // 40).
    EXPECT_EQ(global, CRect(20, 20, 40, 40));
}

namespace {

// Ends its own modal session from inside its mouse-down handler, then keeps using itself.
class SelfClosingView : public CView {
public:
    // deleted lets the test see exactly when the destructor runs. The handler writes a member
    // after ending its own session, and the test only checks deletion after the handler has
    // returned.
    SelfClosingView(const CRect& r, CFrame* frame, bool* deleted) : CView(r), frame_(frame), deleted_(deleted) {}
    ModalViewSessionID session = 0;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
        frame_->endModalViewSession(session);
        touched = 42;  // the view must still be alive here
        return kMouseEventHandled;
    }
    int touched = 0;

protected:
    ~SelfClosingView() override { *deleted_ = true; }

private:
    CFrame* frame_;
    bool* deleted_;
};

}  // namespace

TEST_F(FrameEventTest, ModalSessionEndedInsideItsOwnHandlerIsFinishedAfterwards) {
    Log log;
    frame->addView(new RecordingView(CRect(0, 0, 200, 100), "under", &log));
    bool deleted = false;
    auto* modal = new SelfClosingView(CRect(50, 20, 150, 80), frame, &deleted);
    // The modal view is never added with addView; the session alone puts it on screen.
    const ModalViewSessionID session = modal->session = frame->beginModalViewSession(modal);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(frame->getModalView(), modal);
    // While modal, the view beneath gets nothing: a press outside is swallowed.
    window().mouseDown({10, 10}, kLButton);
    window().mouseUp({10, 10}, kLButton);
    EXPECT_TRUE(log.empty());
    // This press lands inside the modal view, whose handler ends the session.
    window().mouseDown({60, 30}, kLButton);
    EXPECT_TRUE(deleted);  // gone once the press was handled
    EXPECT_EQ(frame->getModalView(), nullptr);
    window().mouseUp({60, 30}, kLButton);
    // Ending a session a second time is expected to fail.
    EXPECT_FALSE(frame->endModalViewSession(session));  // already over
    window().mouseDown({10, 10}, kLButton);
    EXPECT_EQ(log.back(), "under down 10 10 2");
}

// Two cases are checked. When a view holding the capture is removed, the later move and release
// must reach nobody, so the log keeps only its enter and down. When a modal view that also holds
// focus is removed, the modal view and the focus are both cleared, the session cannot be ended
// again, and a key and a press add nothing to the log.
TEST_F(FrameEventTest, ViewRemovedWhileHoldingCaptureOrAModalSessionLeavesNoStalePointer) {
    Log log;
    auto* captured = new RecordingView(CRect(0, 0, 50, 50), "captured", &log);
    frame->addView(captured);
    window().mouseDown({10, 10}, kLButton);
    // Removing the view is expected to delete it, so the log size is what shows that the frame
    // kept no capture pointer to it.
    frame->removeView(captured);  // deleted now
    window().mouseMoved({20, 10});
    window().mouseUp({20, 10}, kLButton);
    EXPECT_EQ(log.size(), 2u);  // entered and down only

    auto* modal = new RecordingView(CRect(0, 0, 50, 50), "modal", &log);
    const ModalViewSessionID session = frame->beginModalViewSession(modal);
    ASSERT_TRUE(frame->setFocusView(modal));
    frame->removeView(modal);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_FALSE(frame->endModalViewSession(session));
    window().keyDown(VstKeyCode{'x', 0, 0});
    window().mouseDown({10, 10}, kLButton);
    EXPECT_EQ(log.size(), 2u);
}

namespace {

class ClosingView : public CView {
public:
    ClosingView(const CRect& r, CFrame* f) : CView(r), frame_(f) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
        frame_->close();
        return kMouseEventHandled;
    }

private:
    CFrame* frame_;
};

}  // namespace

// The frame is closed from inside a press handler. The extra remember keeps it alive after close
// drops the creator's reference, so the test can check afterwards that the frame is closed, has no
// views, and holds exactly the test's reference.
TEST_F(FrameEventTest, FrameClosedFromInsideAHandlerGoesWhenTheEventReturns) {
    frame->addView(new ClosingView(CRect(0, 0, 50, 50), frame));
    OffscreenPlatformFrame* platform = &window();
    frame->remember();  // keep it observable after close drops the creator's reference
    platform->mouseDown({10, 10}, kLButton);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->getNbViews(), 0u);
    EXPECT_EQ(frame->getNbReference(), 1);
    frame->forget();
    // Setting this to nullptr makes TearDown skip closing a frame the test has already released.
    frame = nullptr;
}

TEST_F(FrameEventTest, FocusFollowsPressesAndTheWindowLosingFocus) {
    // setWantsFocus(true) is what lets a press give this view the focus. The RecordingView does
    // not set it, so pressing that view clears the focus instead.
    struct FocusView : CView {
        Log* log;
        FocusView(const CRect& r, Log* l) : CView(r), log(l) { setWantsFocus(true); }
        void takeFocus() override { log->push_back("take"); }
        void looseFocus() override { log->push_back("loose"); }
    };
    Log log;
    auto* edit = new FocusView(CRect(0, 0, 50, 50), &log);
    frame->addView(edit);
    frame->addView(new RecordingView(CRect(100, 0, 150, 50), "other", &log));
    window().mouseDown({10, 10}, kLButton);
    EXPECT_EQ(frame->getFocusView(), edit);
    // Giving focus through a press is expected to ask the window for focus once.
    EXPECT_EQ(window().focusRequests(), 1);
    window().mouseUp({10, 10}, kLButton);
    window().mouseDown({110, 10}, kLButton);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    window().mouseUp({110, 10}, kLButton);
    frame->setFocusView(edit);
    // The window losing focus also clears the focus view, which produces the last "loose".
    frame->platformOnFocusChanged(false);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    const Log focusEvents = {"take", "loose", "take", "loose"};
    Log got;
    // other logs into the same vector, so only the focus lines are kept for the comparison.
    for (const auto& l : log)
        if (l == "take" || l == "loose")
            got.push_back(l);
    EXPECT_EQ(got, focusEvents);
}

// A view inside a hidden container is not shown: it loses the keyboard focus when the
// container hides, cannot take it while hidden, and takes no keys; shown again, it can.
TEST_F(FrameEventTest, AViewInsideAHiddenContainerTakesNoFocusOrKeys) {
    Log log;
    auto* page = new CViewContainer(CRect(0, 0, 100, 100));
    auto* view = new RecordingView(CRect(10, 10, 60, 60), "inside", &log);
    page->addView(view);
    frame->addView(page);
    EXPECT_TRUE(view->isShown());
    ASSERT_TRUE(frame->setFocusView(view));

    page->setVisible(false);
    // isVisible reflects only the view's own flag, while isShown also takes its containers into
    // account.
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isShown());
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_FALSE(frame->setFocusView(view));
    log.clear();
    EXPECT_FALSE(window().keyDown(VstKeyCode{'a', 0, 0}));
    EXPECT_TRUE(log.empty());

    page->setVisible(true);
    EXPECT_TRUE(view->isShown());
    EXPECT_TRUE(frame->setFocusView(view));
    // isInside follows containment upward: the view is inside page, and page is not inside the
    // view.
    EXPECT_TRUE(view->isInside(page));
    EXPECT_FALSE(page->isInside(view));
}

// The tooltip delay is 1000 on the manual clock: 999 is too short and exactly 1000 shows it.
// Moving off the view hides the tooltip, and it must not come back however long the clock runs
// afterwards.
TEST_F(FrameEventTest, CursorAndTooltipWithTheRunLoopsClock) {
    frame->setCursor(kCursorNWSESize);
    EXPECT_EQ(window().cursor(), kCursorNWSESize);
    frame->enableTooltips(true, 1000);
    Log log;
    auto* view = new RecordingView(CRect(0, 0, 50, 50), "v", &log);
    view->setTooltipText("MUTE");
    frame->addView(view);
    window().mouseMoved({10, 10});
    runLoop.advance(999);
    EXPECT_FALSE(frame->isTooltipShown());
    runLoop.advance(1);
    EXPECT_EQ(frame->getShownTooltip(), "MUTE");
    window().mouseMoved({100, 10});
    EXPECT_FALSE(frame->isTooltipShown());
    runLoop.advance(5000);
    EXPECT_FALSE(frame->isTooltipShown());
}

TEST_F(FrameEventTest, IdleFrameDrawsNothingAndAsksForNothing) {
    frame->addView(new RecordingView(CRect(0, 0, 50, 50), "v", nullptr));
    // This first paint flushes whatever opening the frame and adding the view left dirty, so the
    // checks that follow see only new work.
    paint();
    EXPECT_EQ(window().paintDirty(), 0);
    // An idle frame is expected to schedule no timers, so even a long advance leaves nothing
    // dirty.
    runLoop.advance(10'000);
    EXPECT_FALSE(window().hasDirty());
    EXPECT_EQ(runLoop.timerCount(), 0u);
}

// Two setDirty calls on one view are expected to merge into exactly that view's rectangle and one
// paint, after which the view no longer reports itself dirty.
TEST_F(FrameEventTest, SetDirtyRepaintsOnlyThatViewsRectangle) {
    auto* view = new RecordingView(CRect(30, 40, 60, 50), "v", nullptr);
    frame->addView(view);
    paint();
    view->setDirty();
    view->setDirty();  // repeats merge into one rectangle
    EXPECT_EQ(window().dirtyBounds(), CRect(30, 40, 60, 50));
    EXPECT_EQ(window().paintDirty(), 1);
    EXPECT_FALSE(view->isDirty());
}
