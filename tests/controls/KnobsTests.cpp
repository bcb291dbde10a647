// Knobs driven through an offscreen frame: drags, resets, wheel steps, values from outside
// during a gesture, and what the arcs draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "controls/ControlValueDisplay.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MiniSlider.h"
#include "controls/Resizer.h"
#include "controls/ToString.h"
#include "tests/controls/support/ControlFrame.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using Kind = RecordingListener::Kind;

// The knobs share their drag; each test runs over both kinds.
enum class KnobKind { Knob, Knob2 };

class KnobTest : public ControlFrameTest, public ::testing::WithParamInterface<KnobKind> {
protected:
    static constexpr int32_t kTag = 7;
    CControl* knob = nullptr;

    void SetUp() override {
        ControlFrameTest::SetUp();
        const CRect r(100, 100, 140, 140);
        if (GetParam() == KnobKind::Knob)
            knob = add(new Knob(r, &listener(), kTag));
        else
            knob = add(new Knob2(r, &listener(), kTag));
    }
    // A press at the knob's centre, moves up by `rise` pixels in `steps` moves, and a release.
    void dragUp(double rise, int32_t buttons = kLButton, int steps = 4) {
        down(120, 120, buttons);
        for (int i = 1; i <= steps; ++i)
            move(120, 120 - rise * i / steps, buttons & ~kButtonMask);
        up(120, 120 - rise, kLButton);
    }
    std::vector<float> reportedValues() const {
        std::vector<float> values;
        for (const auto& e : editor.listener.log)
            if (e.kind == Kind::ValueChanged)
                values.push_back(e.value);
        return values;
    }
};

TEST_P(KnobTest, DragOf128PixelsCoversTheRangeAndShiftAnEighthOfIt) {
    struct Case {
        const char* name;
        int32_t buttons;
        double rise;
        float expected;
    };
    const Case cases[] = {
        {"128 up", kLButton, 128, 1.f},
        {"64 up", kLButton, 64, 0.5f},
        {"Shift, 128 up", kLButton | kShift, 128, 0.125f},
        {"past the top", kLButton, 300, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knob->setValue(0.f);
        listener().clear();
        dragUp(c.rise, c.buttons);
        EXPECT_FLOAT_EQ(knob->getValue(), c.expected);
        ASSERT_GE(listener().log.size(), 3u);
        EXPECT_EQ(listener().log.front().kind, Kind::BeginEdit);
        EXPECT_EQ(listener().log.back().kind, Kind::EndEdit);
        EXPECT_FLOAT_EQ(reportedValues().back(), c.expected);
        EXPECT_EQ(listener().count(Kind::BeginEdit), 1);
        EXPECT_EQ(listener().count(Kind::EndEdit), 1);
    }
}

TEST_P(KnobTest, DownwardDragStopsAtZeroAndReportsItEvenInOneMove) {
    knob->setValue(0.5f);
    down(120, 120);
    move(120, 320, 0);  // 200 pixels down at once: position 32 - 100 is clamped to 0
    up(120, 320);
    EXPECT_EQ(knob->getValue(), 0.f);
    EXPECT_EQ(reportedValues(), std::vector<float>{0.f});
}

TEST_P(KnobTest, MovesThatChangeNothingAreNotReported) {
    knob->setValue(1.f);
    dragUp(40);  // already at the top
    EXPECT_TRUE(reportedValues().empty());
    EXPECT_EQ(listener().count(Kind::BeginEdit), 1);
}

TEST_P(KnobTest, CtrlClickOrDoubleClickResetsToTheDefaultWithOneReport) {
    for (int32_t word : {kLButton | kControl, kLButton | kDoubleClick}) {
        SCOPED_TRACE(word);
        knob->setDefaultValue(0.75f);
        knob->setValue(0.1f);
        listener().clear();
        click(120, 120, word);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.75f);
        EXPECT_EQ(reportedValues(), std::vector<float>{0.75f});
        EXPECT_EQ(listener().count(Kind::BeginEdit), 1);
        EXPECT_EQ(listener().count(Kind::EndEdit), 1);
    }
    // Ctrl with another modifier is no reset.
    knob->setValue(0.1f);
    listener().clear();
    click(120, 120, kLButton | kControl | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.1f);
    EXPECT_TRUE(reportedValues().empty());
}

TEST_P(KnobTest, SetValueOutsideTheRangeOrDuringADragIsIgnored) {
    knob->setValue(0.25f);
    for (float bad : {1.5f, -0.1f, std::nanf("")}) {
        knob->setValue(bad);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.25f) << bad;
    }
    down(120, 120);
    knob->setValue(0.9f);  // a parameter update while the user holds the knob
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    move(120, 112, 0);  // 8 pixels up: 4 steps of 64
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f + 4.f / 64.f);
    up(120, 112);
    knob->setValue(0.9f);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.9f);
}

TEST_P(KnobTest, SensitivityFromTheDragRange) {
    // A drag range of 512 pixels (Knob Speed 0): steps / 512 steps per pixel.
    if (GetParam() == KnobKind::Knob)
        static_cast<Knob*>(knob)->setSensitivity(64.0 / 512);
    else
        static_cast<Knob2*>(knob)->setSensitivity(64.0 / 512);
    knob->setValue(0.f);
    dragUp(256, kLButton, 8);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
}

TEST_P(KnobTest, RightPressOpensNoEditAndItsReleaseClosesNone) {
    click(120, 120, kRButton);
    EXPECT_TRUE(listener().log.empty());
    EXPECT_EQ(knob->getEditCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKnobs, KnobTest, ::testing::Values(KnobKind::Knob, KnobKind::Knob2),
                         [](const auto& info) { return info.param == KnobKind::Knob ? "Knob" : "Knob2"; });

class KnobReleaseTest : public ControlFrameTest {};

TEST_F(KnobReleaseTest, KnobEndsOnALeftReleaseOnlyAndKnob2OnAny) {
    auto* knob = add(new Knob(CRect(0, 0, 40, 40), &listener(), 1));
    auto* knob2 = add(new Knob2(CRect(50, 0, 90, 40), &listener(), 2));
    CPoint p(20, 20);
    down(20, 20);
    knob->onMouseUp(p, kRButton);
    EXPECT_TRUE(knob->isEditing());
    knob->onMouseUp(p, kLButton);
    EXPECT_FALSE(knob->isEditing());

    down(70, 20);
    p = CPoint(70, 20);
    knob2->onMouseUp(p, kRButton);
    EXPECT_FALSE(knob2->isEditing());
    EXPECT_EQ(listener().count(Kind::BeginEdit), 2);
    EXPECT_EQ(listener().count(Kind::EndEdit), 2);
}

class Knob2Test : public ControlFrameTest {};

TEST_F(Knob2Test, WheelNotchIsOneStepReportedAsACompleteEdit) {
    auto* knob = add(new Knob2(CRect(0, 0, 40, 40), &listener(), 176));
    knob->setValue(0.5f);
    EXPECT_TRUE(wheel(20, 20, 1.f));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f + 1.f / 64.f);
    ASSERT_EQ(listener().log.size(), 3u);
    EXPECT_EQ(listener().log[0].kind, Kind::BeginEdit);
    EXPECT_EQ(listener().log[1].kind, Kind::ValueChanged);
    EXPECT_FLOAT_EQ(listener().log[1].value, 0.5f + 1.f / 64.f);
    EXPECT_EQ(listener().log[2].kind, Kind::EndEdit);
    EXPECT_EQ(knob->getEditCount(), 0);

    listener().clear();
    EXPECT_TRUE(wheel(20, 20, -3.f));  // one notch whatever its size
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);

    knob->setValue(1.f);
    listener().clear();
    EXPECT_TRUE(wheel(20, 20, 1.f));  // at the top: nothing to report
    EXPECT_TRUE(listener().log.empty());
}

TEST_F(Knob2Test, WheelRedrawsOnceMore300MsAfterTheLastNotch) {
    auto* knob = add(new Knob2(CRect(0, 0, 40, 40), &listener(), 176));
    window().paintAll();
    wheel(20, 20, 1.f);
    window().paintDirty();
    runLoop.advance(200);
    wheel(20, 20, 1.f);  // restarts the wait
    window().paintDirty();
    runLoop.advance(250);
    EXPECT_FALSE(window().hasDirty());
    runLoop.advance(60);
    EXPECT_TRUE(window().hasDirty());
    EXPECT_FALSE(knob->getTimer()->isRunning());
    window().paintDirty();
    runLoop.advance(1000);
    EXPECT_FALSE(window().hasDirty());  // one redraw, not a repeating one
}

TEST_F(Knob2Test, ValueTextIsThePercentUnlessHidden) {
    auto* knob = add(new Knob2(CRect(0, 0, 60, 60), &listener(), 1));
    knob->setValue(0.257f);
    window().paintAll();
    EXPECT_EQ(knob->getValueText(), "25");
    knob->setValue(1.f);
    window().paintAll();
    EXPECT_EQ(knob->getValueText(), "100");
}

// How strongly a pixel shows pure red or pure green over the knobs' greys.
int redness(const CColor& c) {
    return c.red - std::max(c.green, c.blue);
}
int greenness(const CColor& c) {
    return c.green - std::max(c.red, c.blue);
}

class KnobDrawTest : public ControlFrameTest {
protected:
    // The strongest `measure` in the 3 x 3 pixels around the point at `radius` and `degrees`
    // from the centre of a 50-pixel knob at (100, 100).
    template <class Measure>
    int strongestAt(double radius, double degrees, Measure measure) {
        window().paintDirty();
        const double radians = degrees * M_PI / 180.0;
        const int x = static_cast<int>(std::floor(125 + radius * std::cos(radians)));
        const int y = static_cast<int>(std::floor(125 + radius * std::sin(radians)));
        int best = -255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best, measure(window().pixel(x + dx, y + dy)));
        return best;
    }
};

TEST_F(KnobDrawTest, ArcRunsFromTheStartOrTheTopToTheValue) {
    struct Case {
        const char* name;
        bool bipolar;
        float value;
        std::vector<double> lit;
        std::vector<double> dark;
    };
    // Unipolar: 145 to 145 + 250v; bipolar: from the value up to 270 below the middle, from 270
    // over 130 degrees per half above it, nothing at 0.5.
    const Case cases[] = {
        {"unipolar 0.5", false, 0.5f, {160, 200, 250}, {290, 350, 20}},
        {"unipolar 1", false, 1.f, {160, 270, 380}, {110, 130}},
        {"bipolar 0.5", true, 0.5f, {}, {160, 200, 250, 290, 350}},
        {"bipolar 0", true, 0.f, {160, 200, 250}, {290, 350}},
        {"bipolar 1", true, 1.f, {280, 350, 390}, {160, 200, 250}},
        {"bipolar 0.75", true, 0.75f, {280, 320}, {350, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* knob = add(new Knob(CRect(100, 100, 150, 150), &listener(), 1));
        knob->setBipolar(c.bipolar);
        knob->setArcColor(CColor(255, 0, 0, 255));
        knob->setPointerColor(CColor(0, 255, 0, 255));
        knob->setValue(c.value);
        // The arc circle: the view inset by 2, radius 23.
        for (double a : c.lit)
            EXPECT_GT(strongestAt(23, a, redness), 100) << "lit at " << a;
        for (double a : c.dark)
            EXPECT_LT(strongestAt(23, a, redness), 30) << "dark at " << a;
        frame->removeView(knob);
    }
}

TEST_F(KnobDrawTest, PointerPointsAtTheValue) {
    // A bipolar knob at 0.5 shows only its pointer, straight up (270 degrees).
    auto* knob = add(new Knob(CRect(100, 100, 150, 150), &listener(), 1));
    knob->setBipolar(true);
    knob->setPointerColor(CColor(0, 255, 0, 255));
    knob->setValue(0.5f);
    // The pointer runs from 0.75 r + 1 to r + 1 from the centre, r = 23.
    EXPECT_GT(strongestAt(21, 270, greenness), 80);
    EXPECT_LT(strongestAt(21, 0, greenness), 30);
    EXPECT_LT(strongestAt(21, 90, greenness), 30);
    EXPECT_LT(strongestAt(12, 270, greenness), 30);  // it starts at 18.25
    knob->setValue(0.f);                             // 145 degrees: down and to the left
    EXPECT_GT(strongestAt(21, 145, greenness), 80);
    EXPECT_LT(strongestAt(21, 270, greenness), 30);
}

TEST_F(KnobDrawTest, Knob2ArcRunsFrom125Over290Degrees) {
    auto* knob = add(new Knob2(CRect(100, 100, 150, 150), &listener(), 1));
    knob->hideValueText();
    knob->setArcColor(CColor(255, 0, 0, 255));
    knob->setValue(0.5f);  // 125 to 270
    // The arc runs on the view inset by the arc width (3): radius 22.
    EXPECT_GT(strongestAt(22, 140, redness), 100);
    EXPECT_GT(strongestAt(22, 220, redness), 100);
    EXPECT_LT(strongestAt(22, 320, redness), 30);
    EXPECT_LT(strongestAt(22, 60, redness), 30);
    // The pointer: 10 degrees around the value (270), 7 wide on radius 20.
    EXPECT_GT(strongestAt(17, 270, redness), 100);
    EXPECT_LT(strongestAt(17, 220, redness), 30);
}

class MiniSliderTest : public ControlFrameTest {
protected:
    MiniSlider* slider = nullptr;
    // A 100 x 12 slider at `left`: handle 6 wide, so value = handle offset / 94.
    MiniSlider* makeSlider(double left = 0) {
        slider = add(new MiniSlider(CRect(left, 0, left + 100, 12), &listener(), 186));
        return slider;
    }
};

TEST_F(MiniSliderTest, ClickOnTheTrackCentresTheHandleWithinIt) {
    struct Case {
        double left;
        float start;  // where the handle stands before the click
        double x;
        double handleLeft;
    };
    const Case cases[] = {
        {0, 0, 50, 47},    // int(50 - 3)
        {10, 0, 60, 57},   // the same place on a slider standing at 10
        {0, 1, 1, 0},      // clamped to the track's start
        {0, 0, 99, 94},    // and to its end
        {0, 0, 20.7, 17},  // int(17.7)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        makeSlider(c.left);
        slider->setValue(c.start);
        listener().clear();
        click(c.x, 6);
        EXPECT_EQ(slider->getHandle().left, c.handleLeft + 0);
        EXPECT_EQ(slider->getHandle().right, c.handleLeft + 6);
        const float expected = static_cast<float>((c.handleLeft - c.left) / 94.0);
        EXPECT_FLOAT_EQ(slider->getValue(), expected);
        // One gesture for the host: open, the value, close.
        ASSERT_EQ(listener().log.size(), 3u);
        EXPECT_EQ(listener().log[0].kind, Kind::BeginEdit);
        EXPECT_EQ(listener().log[1].kind, Kind::ValueChanged);
        EXPECT_FLOAT_EQ(listener().log[1].value, expected);
        EXPECT_EQ(listener().log[2].kind, Kind::EndEdit);
        frame->removeView(slider);
    }
}

TEST_F(MiniSliderTest, DragMovesTheHandleByThePointersTravel) {
    makeSlider();
    slider->setValue(0.5f);  // handle at int(94 x 0.5) = 47
    EXPECT_EQ(slider->getHandle().left, 47);
    down(49, 6);  // inside the handle: nothing moves yet
    EXPECT_EQ(listener().count(Kind::ValueChanged), 0);
    move(59, 6);
    EXPECT_EQ(slider->getHandle().left, 57);
    EXPECT_FLOAT_EQ(slider->getValue(), 57.f / 94.f);
    move(300, 6);  // past the end
    EXPECT_EQ(slider->getHandle().left, 94);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
    up(300, 6);
    EXPECT_EQ(listener().count(Kind::ValueChanged), 2);
    EXPECT_EQ(listener().count(Kind::BeginEdit), 1);
    EXPECT_EQ(listener().count(Kind::EndEdit), 1);
    EXPECT_EQ(slider->getEditCount(), 0);
}

TEST_F(MiniSliderTest, CtrlClickResetsRightClickDoesNothing) {
    makeSlider();
    slider->setDefaultValue(0.25f);
    slider->setValue(0.9f);
    click(10, 6, kRButton);
    EXPECT_TRUE(listener().log.empty());
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);
    click(10, 6, kLButton | kControl);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    EXPECT_EQ(slider->getHandle().left, 23);  // int(94 x 0.25)
    EXPECT_EQ(listener().count(Kind::ValueChanged), 1);
    EXPECT_EQ(listener().count(Kind::EndEdit), 1);
}

TEST_F(MiniSliderTest, HandleIsDrawnWhereItStands) {
    makeSlider();
    slider->setValue(0.5f);
    EXPECT_EQ(pixel(49, 6), CColor(196, 196, 196, 255));
    EXPECT_EQ(pixel(47, 6), CColor(127, 127, 127, 255));  // its outline
    EXPECT_NE(pixel(30, 6), CColor(196, 196, 196, 255));
}

class ResizerTest : public ControlFrameTest {
protected:
    ResizerTest() {
        frameWidth = 932;
        frameHeight = 576;
    }
};

TEST_F(ResizerTest, DragAsksForTheCornerThatFollowsThePointer) {
    add(new Resizer(CRect(912, 556, 932, 576), &editor));
    move(920, 560);
    EXPECT_EQ(window().cursor(), kCursorNWSESize);
    down(920, 560);  // 12 and 16 pixels from the corner
    move(820, 500, 0);
    up(820, 500);
    ASSERT_EQ(editor.resizeCorners.size(), 1u);
    EXPECT_EQ(editor.resizeCorners[0], CPoint(832, 516));
    move(500, 300);  // leaving the grip
    EXPECT_EQ(window().cursor(), kCursorDefault);
    EXPECT_TRUE(listener().log.empty());  // it reports nothing to the listener
}

TEST_F(ResizerTest, CornerIsInFrameCoordinatesAndNoEditorMeansNoResize) {
    auto* box = add(new CViewContainer(CRect(100, 100, 300, 300)));
    box->addView(new Resizer(CRect(80, 80, 100, 100), &editor));
    down(190, 190);
    move(250, 260, 0);
    up(250, 260);
    ASSERT_EQ(editor.resizeCorners.size(), 1u);
    EXPECT_EQ(editor.resizeCorners[0], CPoint(260, 270));

    auto* lone = add(new Resizer(CRect(0, 0, 20, 20), nullptr));
    CPoint p(5, 5);
    EXPECT_EQ(lone->onMouseMoved(p, kLButton), kMouseEventNotHandled);
}

class ControlValueDisplayTest : public ControlFrameTest {};

TEST_F(ControlValueDisplayTest, DarkBoxWithAGreyRim) {
    auto* box = add(new ControlValueDisplay(CRect(10, 20, 86, 44)));
    box->setText("-6.02 dB");
    EXPECT_EQ(pixel(48, 20), CColor(110, 110, 110, 255));  // the rim: top row
    EXPECT_EQ(pixel(13, 32), CColor(42, 42, 42, 255));     // inside, left of the text
    bool light = false;
    for (int x = 20; x < 76; ++x)
        light = light || pixel(x, 32).red > 150;
    EXPECT_TRUE(light);  // the text
}

TEST(ToStringTest, DecimalWithSignAndNoLeadingZeros) {
    struct Case {
        int32_t value;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {10, "10"}, {-12, "-12"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases)
        EXPECT_EQ(toString(c.value), c.text);
}

}  // namespace
}  // namespace skinthunder::test
