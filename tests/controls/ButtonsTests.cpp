// Buttons driven through an offscreen frame: what reaches the listener (values, edit
// brackets), what the click actions see, and the colours at chosen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "controls/ArrowButton.h"
#include "controls/BurgerButton.h"
#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/MuteButton.h"
#include "controls/PageSwitch.h"
#include "controls/PadButton.h"
#include "controls/PushButton.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/COffscreenContext.h"
#include "tests/controls/support/ControlFrame.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using Kind = RecordingListener::Kind;

// The frame colour a button is expected to draw with when none is set; the vector-look and
// page-switch checks compare pixels against it, scaled by the fill's alpha.
constexpr CColor kAccent(28, 172, 245, 255);

// Expected colour of `c` at `alpha` over the frame's black background.
CColor overBlack(const CColor& c, int alpha) {
    // Each channel is scaled by alpha / 255 and rounded, which is what a fill at that alpha leaves
    // over opaque black. For example, kAccent at alpha 64 gives (7, 43, 61): 28 × 64 / 255 = 7.03,
    // 172 × 64 / 255 = 43.17 and 245 × 64 / 255 = 61.49. Alpha stays 255 because the result sits
    // on an opaque background.
    const auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * alpha / 255.0)); };
    return CColor(mix(c.red), mix(c.green), mix(c.blue), 255);
}

// The channels are promoted to int before subtracting, so a darker-than-expected pixel gives a
// negative difference rather than wrapping. The default tolerance of 2 absorbs the rounding of
// alpha blending, which may differ by one from the rounding in overBlack.
bool near(const CColor& a, const CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// Formats a colour as (r,g,b,a) so that a failed pixel check prints what was actually drawn.
std::string show(const CColor& c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

// A filmstrip of solid frames, each `frameHeight` high; the caller owns one reference.
CBitmap* solidFilmstrip(const std::vector<CColor>& frames, double width, double frameHeight) {
    // The context is frames × frameHeight tall. Frame i fills rows [frameHeight·i,
    // frameHeight·(i+1)), so three frames of 20 give a 60-high strip with frame 1 at rows 20 to
    // 40.
    COffscreenContext* context = COffscreenContext::create(CPoint(width, frameHeight * frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        context->setFillColor(frames[i]);
        context->drawRect(CRect(0, frameHeight * i, width, frameHeight * (i + 1)), kDrawFilled);
    }
    CBitmap* bitmap = context->getBitmap();
    // The bitmap's reference is taken before the context is released, so the bitmap outlives the
    // context.
    bitmap->remember();
    context->forget();
    return bitmap;
}

// One expected listener entry. Its value is compared only when kind is ValueChanged, so the 0
// given for begin and end entries is never checked.
struct Logged {
    Kind kind;
    float value;
};

void expectLog(const RecordingListener& listener, int32_t tag, const std::vector<Logged>& expected) {
    // ASSERT stops this helper before the loop can index past either list when the sizes differ.
    ASSERT_EQ(listener.log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listener.log[i].kind, expected[i].kind) << "entry " << i;
        EXPECT_EQ(listener.log[i].tag, tag) << "entry " << i;
        // Only value changes carry a meaningful value, so begin and end entries are checked by
        // kind and tag alone.
        if (expected[i].kind == Kind::ValueChanged) {
            EXPECT_EQ(listener.log[i].value, expected[i].value) << "entry " << i;
        }
    }
}

class ButtonTest : public ControlFrameTest {
protected:
    // Adds a 40 × 20 button at (10, 10) that reports to the fixture's listener under tag 16416,
    // the tag the expectLog calls check. Each button gets a two-frame filmstrip made from the name
    // "nobitmap"; with this filmstrip set, the vector-look case still expects the drawn box at
    // (30, 20).
    Button* makeButton(bool toggle, int32_t tag = 16416) {
        auto* button = add(new Button(CRect(10, 10, 50, 30), &listener(), tag));
        button->setToggle(toggle);
        SharedPointer<CBitmap> missing(new CBitmap("nobitmap"), true);
        button->setFilmstrip(missing.get(), 2);
        return button;
    }
};

// For a momentary button, the edit bracket spans the whole hold. The press opens the edit and
// reports 1 at once; the release reports 0 and only then closes the edit.
TEST_F(ButtonTest, MomentaryBracketsThePressAndReportsOneThenZero) {
    Button* button = makeButton(false);
    down(20, 20);
    expectLog(listener(), 16416, {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}});
    EXPECT_TRUE(button->isPressed());
    up(20, 20);
    expectLog(listener(), 16416,
              {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::ValueChanged, 0.f}, {Kind::EndEdit, 0}});
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->getValue(), 0.f);
}

// A toggle reports nothing on the press. Its whole edit (begin, the new value, end) happens within
// the release, and the second click flips the value back to 0 in the same way.
TEST_F(ButtonTest, ToggleOpensAndClosesItsEditWithinTheRelease) {
    Button* button = makeButton(true);
    down(20, 20);
    EXPECT_TRUE(listener().log.empty());
    up(20, 20);
    expectLog(listener(), 16416, {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::EndEdit, 0}});
    EXPECT_TRUE(button->isOn());
    listener().clear();
    click(20, 20);
    expectLog(listener(), 16416, {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 0.f}, {Kind::EndEdit, 0}});
    EXPECT_FALSE(button->isOn());
}

TEST_F(ButtonTest, RightClicksChangeNothing) {
    for (bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle" : "momentary");
        listener().clear();
        // Each mode gets a fresh button at the same rectangle. The button is removed at the end of
        // the iteration so the next one receives the clicks.
        Button* button = makeButton(toggle);
        click(20, 20, kRButton);
        EXPECT_TRUE(listener().log.empty());
        EXPECT_EQ(button->getValue(), 0.f);
        EXPECT_FALSE(button->isPressed());
        frame->removeView(button);
    }
}

TEST_F(ButtonTest, ReleaseThatEndsNoPressClosesNoEdit) {
    // A right press takes the pointer; the left release that follows reaches the button
    // without a begin before it.
    Button* button = makeButton(false);
    down(20, 20, kRButton);
    up(20, 20, kLButton);
    // The stray release still reports 0, but without a begin before it or an end after it. The
    // edit count stays at 0 instead of going below it.
    expectLog(listener(), 16416, {{Kind::ValueChanged, 0.f}});
    EXPECT_EQ(button->getEditCount(), 0);
    listener().clear();
    // A normal click afterwards is bracketed as usual, which shows the stray release left no edit
    // half open.
    click(20, 20);
    expectLog(listener(), 16416,
              {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::ValueChanged, 0.f}, {Kind::EndEdit, 0}});
}

TEST_F(ButtonTest, SetValueKeepsTheValueAndMovesTheLookAtTheThreshold) {
    Button* momentary = makeButton(false);
    // The value is stored as given, even past 1. Only the look switches, at the 0.5 threshold.
    momentary->setValue(1.5f);
    EXPECT_EQ(momentary->getValue(), 1.5f);  // not clamped
    EXPECT_TRUE(momentary->showsPressedBitmap());
    momentary->setValue(0.49f);
    EXPECT_FALSE(momentary->showsPressedBitmap());

    Button* toggle = makeButton(true, 5);
    // Exactly 0.5 already counts as on for a toggle, while 0.2 counts as off. None of these
    // outside values reaches the listener.
    toggle->setValue(0.5f);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(toggle->showsPressedBitmap());
    toggle->setValue(0.2f);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(listener().log.empty());  // values from outside are not reported
}

TEST_F(ButtonTest, VectorLookTintsTheBoxByStateAndMode) {
    // The box fill of a frame colour: momentary 64 off / 112 held; toggle 32 off / 148 on.
    struct Case {
        const char* name;
        bool toggle;
        float value;
        bool held;
        int alpha;
    };
    // Held cases press and read the pixel before releasing, so a held toggle at value 0 shows the
    // same 148 as one that is on. Point (30, 20) lies inside the button's box at (10, 10)–(50,
    // 30).
    const Case cases[] = {
        {"momentary off", false, 0.f, false, 64}, {"momentary held", false, 0.f, true, 112},
        {"toggle off", true, 0.f, false, 32},     {"toggle on", true, 1.f, false, 148},
        {"toggle held", true, 0.f, true, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = makeButton(c.toggle);
        button->setValue(c.value);
        if (c.held)
            down(20, 20);
        const CColor at = pixel(30, 20);
        EXPECT_TRUE(near(at, overBlack(kAccent, c.alpha))) << show(at);
        // The press is released before the view is removed, so the next case starts with no
        // pointer held.
        if (c.held)
            up(20, 20);
        frame->removeView(button);
    }
}

TEST_F(ButtonTest, TransparentFrameColourLeavesTheTextAloneInAccentWhileOn) {
    Button* button = makeButton(false);
    // With a transparent frame colour no box is drawn: (11, 11) stays the frame's black. The text
    // shows in (0, 80, 0) while released and in the accent only while the button is pressed.
    button->setFrameColor(kTransparentCColor);
    SharedPointer<CFontDesc> bold(new CFontDesc("Arial", 18, kBoldFace), true);
    button->setFont(bold.get());
    button->setText("III");
    // Repaints the whole window first so the pixels reflect the current state, then scans the
    // button's 40 × 20 area for any pixel within 3 of the colour.
    const auto textHas = [&](const CColor& colour) {
        window().paintAll();
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 50; ++x)
                if (near(window().pixel(x, y), colour, 3))
                    return true;
        return false;
    };
    EXPECT_EQ(pixel(11, 11), kBlackCColor);  // no box
    EXPECT_TRUE(textHas(CColor(0, 80, 0, 255)));
    EXPECT_FALSE(textHas(kAccent));
    down(20, 20);
    EXPECT_TRUE(textHas(kAccent));
    EXPECT_EQ(pixel(11, 11), kBlackCColor);
    up(20, 20);
    EXPECT_FALSE(textHas(kAccent));
}

TEST_F(ButtonTest, FilmstripShowsTheFrameOfItsState) {
    const CColor red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    struct Case {
        const char* name;
        bool toggle;
        int frames;
        float value;
        bool held;
        CColor expected;
    };
    // Frame choice traced from the cases: off shows frame 0 and a hold shows frame 1. A momentary
    // button at value 1 shows frame 1 even with three frames. A toggle that is on shows frame 1
    // with two frames and frame 2 with three, and holding it shows frame 1 again.
    const Case cases[] = {
        {"off", false, 2, 0.f, false, red},
        {"held", false, 2, 0.f, true, green},
        {"momentary on", false, 3, 1.f, false, green},
        {"toggle on, 2 frames", true, 2, 1.f, false, green},
        {"toggle on, 3 frames", true, 3, 1.f, false, blue},
        {"toggle held, 3 frames", true, 3, 1.f, true, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CColor> frames{red, green, blue};
        // Trims the red, green, blue list to the case's frame count, so a two-frame strip has no
        // blue.
        frames.resize(static_cast<size_t>(c.frames));
        // A 40-wide strip with 20-high frames exactly covers the 40 × 20 button, so pixel (30, 20)
        // shows one solid frame colour.
        SharedPointer<CBitmap> strip(solidFilmstrip(frames, 40, 20), true);
        auto* button = add(new Button(CRect(10, 10, 50, 30), &listener(), 1));
        button->setToggle(c.toggle);
        button->setFilmstrip(strip.get(), c.frames);
        button->setValue(c.value);
        if (c.held)
            down(20, 20, kLButton);
        EXPECT_EQ(pixel(30, 20), c.expected) << show(pixel(30, 20));
        if (c.held)
            up(20, 20, kLButton);
        frame->removeView(button);
    }
}

class ArrowButtonTest : public ControlFrameTest {};

// In each direction, one point inside the triangle must show the normal colour and one outside it
// must show the frame's black. For example, the left arrow's apex is at L = 2 and its base at R =
// 18, so (15, 20) lies inside and (4, 12) outside.
TEST_F(ArrowButtonTest, TriangleOfEachDirection) {
    // A 20 x 40 arrow: L = 2, R = 18, T = 10, B = 30, M = 20.
    struct Case {
        int32_t direction;
        CPoint inside;
        CPoint outside;
    };
    const Case cases[] = {
        {ArrowButton::kLeft, {15, 20}, {4, 12}},
        {ArrowButton::kRight, {5, 20}, {16, 12}},
        {ArrowButton::kDown, {10, 12}, {4, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // A fresh arrow is created for each direction and removed afterwards, so only one triangle
        // is ever drawn at (0, 0).
        auto* arrow = add(new ArrowButton(CRect(0, 0, 20, 40), &editor, 0));
        arrow->setDirection(c.direction);
        EXPECT_EQ(pixel(int(c.inside.x), int(c.inside.y)), ArrowButton::kNormalColour);
        EXPECT_EQ(pixel(int(c.outside.x), int(c.outside.y)), kBlackCColor);
        frame->removeView(arrow);
    }
}

TEST_F(ArrowButtonTest, HoverAndPressedColours) {
    add(new ArrowButton(CRect(0, 0, 20, 40), &editor, 65547));
    EXPECT_EQ(pixel(15, 20), ArrowButton::kNormalColour);
    // Moving the pointer over the arrow alone switches it to the hover colour.
    move(15, 20);
    EXPECT_EQ(pixel(15, 20), ArrowButton::kHoverColour);
    click(15, 20);  // the release's value 0 clears the hover look
    EXPECT_EQ(pixel(15, 20), ArrowButton::kNormalColour);
    down(15, 20);
    EXPECT_EQ(pixel(15, 20), ArrowButton::kPressedColour);
    up(15, 20);
    EXPECT_EQ(pixel(15, 20), ArrowButton::kNormalColour);
    // Entering and then leaving the arrow restores the normal colour, so leaving clears the hover
    // look.
    move(15, 20);
    move(100, 100);
    EXPECT_EQ(pixel(15, 20), ArrowButton::kNormalColour);
}

TEST_F(ArrowButtonTest, ClickActionTakesThePlaceOfTheListener) {
    struct Case {
        const char* name;
        bool withAction;
        bool withEditor;
        int32_t buttons;
        int expectedRuns;
        std::vector<float> expectedReports;
    };
    // Traced cases: with no action, the listener hears 1 then 0. A set action replaces the reports
    // and runs once per left click. Without an editor, neither the action nor the listener is
    // reached. A right click reports only the 0 and runs nothing.
    const Case cases[] = {
        {"listener", false, true, kLButton, 0, {1.f, 0.f}},
        {"action", true, true, kLButton, 1, {}},
        {"action without editor", true, false, kLButton, 0, {}},
        {"right click", false, true, kRButton, 0, {0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener().clear();
        int runs = 0;
        auto* arrow = add(new ArrowButton(CRect(0, 0, 20, 40), c.withEditor ? &editor : nullptr, 65547));
        if (c.withAction)
            arrow->setClickAction([&runs] { ++runs; });
        click(15, 20, c.buttons);
        EXPECT_EQ(runs, c.expectedRuns);
        std::vector<float> reports;
        // Every entry the arrow produces is a bare value change under its tag, never an edit
        // bracket.
        for (const auto& e : listener().log) {
            EXPECT_EQ(e.kind, Kind::ValueChanged);
            EXPECT_EQ(e.tag, 65547);
            reports.push_back(e.value);
        }
        EXPECT_EQ(reports, c.expectedReports);
        frame->removeView(arrow);
    }
}

class BurgerButtonTest : public ControlFrameTest {};

TEST_F(BurgerButtonTest, ThreeBarsAndALeftPressRunsTheAction) {
    auto* burger = add(new BurgerButton(CRect(0, 0, 28, 28), &editor));
    int runs = 0;
    burger->setClickAction([&runs] { ++runs; });
    // Height / 7 = 4: bars over [4, 8], [12, 16] and [20, 24], from x = 2 to 26.
    for (int y : {5, 13, 21})
        EXPECT_EQ(pixel(14, y), BurgerButton::kBarColour) << y;
    for (int y : {2, 10, 18, 26})
        EXPECT_EQ(pixel(14, y), kBlackCColor) << y;
    EXPECT_EQ(pixel(0, 5), kBlackCColor);
    // A right click runs nothing; only the left press counts.
    click(14, 14, kRButton);
    EXPECT_EQ(runs, 0);
    click(14, 14);
    EXPECT_EQ(runs, 1);
}

// A switch of two pages stacked in 32 x 72: segments of 35 with a gap of 2. The shown page's
// segment is lit in the frame colour, the other faint; a press on the other segment shows its
// page and tells the listener once; a press on the lit one, or with the right button, nothing.
class PageSwitchTest : public ControlFrameTest {};

TEST_F(PageSwitchTest, APressOnTheOtherSegmentShowsItsPageOnce) {
    auto* pageSwitch = add(new PageSwitch(CRect(10, 10, 42, 82), &listener(), 16512, {"MIX", "SEQ"}));
    // The 72-pixel height less the 2-pixel gap splits into two 35-high segments: 10 to 45 and 47
    // to 82.
    EXPECT_EQ(pageSwitch->segmentRect(0), CRect(10, 10, 42, 45));
    EXPECT_EQ(pageSwitch->segmentRect(1), CRect(10, 47, 42, 82));
    // Lit: the frame colour over the box; faint: alpha 32 of it over the black frame.
    EXPECT_EQ(pixel(13, 13), kAccent);
    EXPECT_TRUE(near(pixel(13, 50), overBlack(kAccent, 32))) << show(pixel(13, 50));

    // A click on the segment already lit and a right click on the other segment both leave the
    // page and the listener untouched.
    click(26, 20);
    click(26, 60, kRButton);
    EXPECT_TRUE(listener().log.empty());
    EXPECT_EQ(pageSwitch->getShownSegment(), 0);

    click(26, 60);
    // The new page index is reported directly as the value: page 1 of two gives 1.
    expectLog(listener(), 16512, {{Kind::ValueChanged, 1.f}});
    EXPECT_EQ(pageSwitch->getShownSegment(), 1);
    EXPECT_TRUE(near(pixel(13, 13), overBlack(kAccent, 32))) << show(pixel(13, 13));
    EXPECT_EQ(pixel(13, 50), kAccent);
    // Clicking the now-lit segment again adds no second report.
    click(26, 60);
    EXPECT_EQ(listener().log.size(), 1u);

    // Set from outside (the stored page at open): the look follows, the listener hears nothing.
    pageSwitch->setValue(0.f);
    EXPECT_EQ(pageSwitch->getShownSegment(), 0);
    EXPECT_EQ(pixel(13, 13), kAccent);
    EXPECT_EQ(listener().log.size(), 1u);
}

class PushButtonTest : public ControlFrameTest {};

TEST_F(PushButtonTest, OnlyParameterTagsReachTheListenerAndTheActionRunsOnce) {
    struct Case {
        int32_t tag;
        bool reports;
    };
    // Of the tags tried, only 0, 191 and 1183 reach the listener. -1, 1184, 16384 and 65547 do
    // not, which places the edge between 1183 and 1184.
    const Case cases[] = {{-1, false}, {1184, false}, {16384, false}, {65547, false},
                          {191, true}, {0, true},     {1183, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        listener().clear();
        int runs = 0;
        auto* push = add(new PushButton(CRect(0, 0, 60, 20), &editor, c.tag));
        push->setClickAction([&runs] { ++runs; });
        // The action runs on the press itself, and the release does not run it again.
        down(30, 10);
        EXPECT_EQ(runs, 1);
        up(30, 10);
        EXPECT_EQ(runs, 1);
        if (c.reports) {
            // A reporting push button sends 1 on the press and 0 on the release, without a begin
            // or end around them.
            ASSERT_EQ(listener().log.size(), 2u);
            EXPECT_EQ(listener().log[0].value, 1.f);
            EXPECT_EQ(listener().log[1].value, 0.f);
            EXPECT_EQ(listener().log[0].tag, c.tag);
        } else {
            EXPECT_TRUE(listener().log.empty());
        }
        EXPECT_EQ(listener().count(Kind::BeginEdit), 0);  // no edit bracket
        frame->removeView(push);
    }
}

TEST_F(PushButtonTest, ModifierClickShowsThePressButRunsNothing) {
    // With Shift, Control or Alt held, the press still shows (state 1) and the release clears it
    // (state 0), but the action never runs.
    for (int32_t modifier : {kShift, kControl, kAlt}) {
        SCOPED_TRACE(modifier);
        int runs = 0;
        auto* push = add(new PushButton(CRect(0, 0, 60, 20), &editor, -1));
        push->setClickAction([&runs] { ++runs; });
        down(30, 10, kLButton | modifier);
        EXPECT_EQ(push->getStateValue(), 1.f);
        up(30, 10, kLButton | modifier);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(push->getStateValue(), 0.f);
        frame->removeView(push);
    }
}

TEST_F(PushButtonTest, SetValueChangesTheLookOnly) {
    auto* push = add(new PushButton(CRect(0, 0, 60, 20), &editor, 191));
    const CColor frameColour(200, 100, 0, 255);
    push->setFrameColor(frameColour);
    // Released, the fill is the frame colour at alpha 64 over black, which is (50, 25, 0) for
    // (200, 100, 0).
    EXPECT_TRUE(near(pixel(30, 10), overBlack(frameColour, 64)));
    push->setValue(1.f);
    // setValue changes only the drawn state: the value stays 0, the fill rises to alpha 96 with a
    // white outline, and the listener hears nothing.
    EXPECT_EQ(push->getValue(), 0.f);
    EXPECT_EQ(push->getStateValue(), 1.f);
    EXPECT_TRUE(near(pixel(30, 10), overBlack(frameColour, 96)));
    EXPECT_EQ(pixel(1, 10), kWhiteCColor);  // the pressed outline
    EXPECT_TRUE(listener().log.empty());
}

class FolderButtonTest : public ControlFrameTest {};

TEST_F(FolderButtonTest, HeldGreenWithABracketedPress) {
    add(new FolderButton(CRect(10, 10, 28, 24), &listener(), 16496));
    // The folder is grey at rest and green while held. Its tab covers the left half of the top
    // rows, so (25, 11) is background while (25, 14) is body.
    const CColor grey(127, 127, 127, 255), green(0, 255, 0, 255);
    EXPECT_EQ(pixel(20, 20), grey);
    EXPECT_EQ(pixel(12, 11), grey);          // the tab: left half, from the top
    EXPECT_EQ(pixel(25, 11), kBlackCColor);  // right of the tab, above the body
    EXPECT_EQ(pixel(25, 14), grey);
    down(20, 20);
    EXPECT_EQ(pixel(20, 20), green);
    up(20, 20);
    EXPECT_EQ(pixel(20, 20), grey);
    // Unlike Button, the folder closes its edit before reporting the release's 0, so the 0 falls
    // outside the bracket.
    expectLog(listener(), 16496,
              {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::EndEdit, 0}, {Kind::ValueChanged, 0.f}});
    listener().clear();
    click(20, 20, kRButton);
    EXPECT_TRUE(listener().log.empty());
}

class PadButtonTest : public ControlFrameTest {};

TEST_F(PadButtonTest, TileFaintWhenOffAndParameterValuesWaitWhileHeld) {
    auto* pad = add(new PadButton(CRect(0, 0, 48, 48), &listener(), 16400));
    const CColor strip(240, 40, 40, 255);
    pad->setPadColor(strip);
    // The tile over the grey base, alpha 64 while off.
    const auto blend = [](uint8_t over, uint8_t under, int alpha) {
        return static_cast<uint8_t>(std::lround((over * alpha + under * (255 - alpha)) / 255.0));
    };
    const CColor base = PadButton::kBaseColour;
    const CColor faint(blend(strip.red, base.red, 64), blend(strip.green, base.green, 64),
                       blend(strip.blue, base.blue, 64), 255);
    // While off, the tile is the pad colour at alpha 64 over the grey base.
    EXPECT_TRUE(near(pixel(20, 20), faint)) << show(pixel(20, 20));
    // x = 43 lies right of the tile but still inside the 48-wide pad, where only the base shows.
    EXPECT_EQ(pixel(43, 20), base);  // the base's edge right of the tile
    down(20, 20);
    EXPECT_TRUE(near(pixel(20, 20), strip));
    // A parameter update arriving while the pad is held is ignored: the value stays at the press's
    // 1.
    pad->setValue(0.f);  // a parameter update while held
    EXPECT_EQ(pad->getValue(), 1.f);
    up(20, 20);
    EXPECT_EQ(pad->getValue(), 0.f);
    // After release, an outside value of 1 lights the tile fully without any press.
    pad->setValue(1.f);  // the processor's pad flash
    EXPECT_TRUE(near(pixel(20, 20), strip));
    expectLog(listener(), 16400,
              {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::EndEdit, 0}, {Kind::ValueChanged, 0.f}});
}

class MuteButtonTest : public ControlFrameTest {};

TEST_F(MuteButtonTest, ClickFlipsTheValueButTheLookWaitsForSetValue) {
    auto* mute = add(new MuteButton(CRect(0, 0, 16, 16), &listener(), 80));
    mute->setTexts("M", "M");
    mute->setTextColors(CColor(155, 155, 155, 255), CColor(255, 0, 0, 255));
    const CColor offFill(0, 0, 90, 255), onFill(0, 90, 0, 255);
    mute->setFillColors(offFill, onFill);
    // Point (2, 2) lies inside the 1-pixel frame and clear of the letter, so it shows only the
    // fill.
    mute->setValue(0.f);
    // (2, 2): inside the 1-pixel frame, clear of the letter.
    EXPECT_TRUE(near(pixel(2, 2), offFill));
    // Both buttons flip the value. The left click takes it from 0 to 1, and the right click takes
    // it back to 0.
    for (int32_t buttons : {kLButton, kRButton}) {
        SCOPED_TRACE(buttons);
        listener().clear();
        const float before = mute->getValue();
        click(8, 8, buttons);
        // The click flips and reports the value once, but the fill keeps the old state until
        // setValue brings the value back.
        EXPECT_EQ(mute->getValue(), before < 0.5f ? 1.f : 0.f);
        ASSERT_EQ(listener().log.size(), 1u);
        EXPECT_EQ(listener().log[0].value, mute->getValue());
        EXPECT_TRUE(near(pixel(2, 2), before < 0.5f ? offFill : onFill));  // unchanged
        mute->setValue(mute->getValue());                                  // the parameter's change comes back
        EXPECT_TRUE(near(pixel(2, 2), mute->getValue() >= 0.5f ? onFill : offFill));
    }
    // The final value is 0, so the text is left in the off colour.
    EXPECT_EQ(mute->getCurrentTextColor(), CColor(155, 155, 155, 255));
}

// Counts its own destruction.
class CountedMuteButton : public MuteButton {
public:
    // Constructed with no listener and tag 96. The counter is incremented only by the destructor.
    CountedMuteButton(int* destroyed) : MuteButton(CRect(0, 0, 16, 16), nullptr, 96), destroyed_(destroyed) {}

protected:
    // Protected like MuteButton's destructor, so the object can end only through a reference
    // release.
    ~CountedMuteButton() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST_F(MuteButtonTest, DiscardedThroughItsContainerNeverDeletedDirectly) {
    // A compile-time check that MuteButton cannot be deleted directly or live on the stack.
    static_assert(!std::is_destructible_v<MuteButton>, "only a release may end a button");
    int destroyed = 0;
    auto* strip = add(new CViewContainer(CRect(0, 0, 54, 376)));
    auto* solo = new CountedMuteButton(&destroyed);
    strip->addView(solo);
    // This extra reference means the container's removal drops only its own reference: the count
    // stays 0 and one reference remains.
    solo->remember();  // someone else still holds it: removal must not delete it
    strip->removeView(solo, true);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(solo->getNbReference(), 1);
    solo->forget();
    EXPECT_EQ(destroyed, 1);
    // The usual case: the container holds the only reference.
    auto* mute = new CountedMuteButton(&destroyed);
    strip->addView(mute);
    // Here the container holds the only reference, so removal ends the button at once.
    strip->removeView(mute, true);
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace skinthunder::test
