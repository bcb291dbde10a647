// Buttons driven through an offscreen frame: what reaches the listener (values, edit
// brackets), what the click actions see, and the colours at chosen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/Button.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/COffscreenContext.h"
#include "tests/controls/support/ControlFrame.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using Kind = RecordingListener::Kind;

constexpr CColor kAccent(28, 172, 245, 255);

// Expected colour of `c` at `alpha` over the frame's black background.
CColor overBlack(const CColor& c, int alpha) {
    const auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * alpha / 255.0)); };
    return CColor(mix(c.red), mix(c.green), mix(c.blue), 255);
}

bool near(const CColor& a, const CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

std::string show(const CColor& c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

// A filmstrip of solid frames, each `frameHeight` high; the caller owns one reference.
CBitmap* solidFilmstrip(const std::vector<CColor>& frames, double width, double frameHeight) {
    COffscreenContext* context = COffscreenContext::create(CPoint(width, frameHeight * frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        context->setFillColor(frames[i]);
        context->drawRect(CRect(0, frameHeight * i, width, frameHeight * (i + 1)), kDrawFilled);
    }
    CBitmap* bitmap = context->getBitmap();
    bitmap->remember();
    context->forget();
    return bitmap;
}

struct Logged {
    Kind kind;
    float value;
};

void expectLog(const RecordingListener& listener, int32_t tag, const std::vector<Logged>& expected) {
    ASSERT_EQ(listener.log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listener.log[i].kind, expected[i].kind) << "entry " << i;
        EXPECT_EQ(listener.log[i].tag, tag) << "entry " << i;
        if (expected[i].kind == Kind::ValueChanged) {
            EXPECT_EQ(listener.log[i].value, expected[i].value) << "entry " << i;
        }
    }
}

class ButtonTest : public ControlFrameTest {
protected:
    Button* makeButton(bool toggle, int32_t tag = 16416) {
        auto* button = add(new Button(CRect(10, 10, 50, 30), &listener(), tag));
        button->setToggle(toggle);
        SharedPointer<CBitmap> missing(new CBitmap("nobitmap"), true);
        button->setFilmstrip(missing.get(), 2);
        return button;
    }
};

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
    expectLog(listener(), 16416, {{Kind::ValueChanged, 0.f}});
    EXPECT_EQ(button->getEditCount(), 0);
    listener().clear();
    click(20, 20);
    expectLog(listener(), 16416,
              {{Kind::BeginEdit, 0}, {Kind::ValueChanged, 1.f}, {Kind::ValueChanged, 0.f}, {Kind::EndEdit, 0}});
}

TEST_F(ButtonTest, SetValueKeepsTheValueAndMovesTheLookAtTheThreshold) {
    Button* momentary = makeButton(false);
    momentary->setValue(1.5f);
    EXPECT_EQ(momentary->getValue(), 1.5f);  // not clamped
    EXPECT_TRUE(momentary->showsPressedBitmap());
    momentary->setValue(0.49f);
    EXPECT_FALSE(momentary->showsPressedBitmap());

    Button* toggle = makeButton(true, 5);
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
        if (c.held)
            up(20, 20);
        frame->removeView(button);
    }
}

TEST_F(ButtonTest, TransparentFrameColourLeavesTheTextAloneInAccentWhileOn) {
    Button* button = makeButton(false);
    button->setFrameColor(kTransparentCColor);
    SharedPointer<CFontDesc> bold(new CFontDesc("Arial", 18, kBoldFace), true);
    button->setFont(bold.get());
    button->setText("III");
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
        frames.resize(static_cast<size_t>(c.frames));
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

}  // namespace
}  // namespace skinthunder::test
