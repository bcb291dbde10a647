// The settings panel driven as a user drives it: every control bound to a parameter edits it
// as one bracketed edit (begin, value, end) with the value its gesture means; the view-size
// menu edits nothing; the buttons call the editor; the panel's bitmaps refuse a scaled image
// without a first one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/PushButton.h"
#include "controls/TabView.h"
#include "editor/MyBitmap.h"
#include "editor/SettingsView2.h"
#include "tests/editor/support/EditorFixture.h"
#include "tests/support/FakePrograms.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CPoint;
using Lines = std::vector<std::string>;

std::string perform(int32_t id, double value) {
    return "perform " + std::to_string(id) + " " + std::to_string(value);
}
std::string begin(int32_t id) {
    return "begin " + std::to_string(id);
}
std::string end(int32_t id) {
    return "end " + std::to_string(id);
}

class SettingsViewTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        createAndOpen();
        editor->showSettingsView();
        link->calls.clear();
    }

    void click(const CPoint& where) {
        window().mouseDown(where, VSTGUI::kLButton);
        window().mouseUp(where, VSTGUI::kLButton);
    }
    // A point of a settings page: the pages start 64 below the window's top.
    static CPoint onPage(double x, double y) { return CPoint(x, 64 + y); }
    void key(uint8_t virt) {
        VSTGUI::VstKeyCode code;
        code.virt = virt;
        window().keyDown(code);
    }
};

// Each gesture, in the order a user would go through the pages, and the edits it makes.
TEST_F(SettingsViewTest, EveryBoundControlMakesOneBracketedEdit) {
    struct Case {
        const char* what;
        CPoint where;
        int downs;  // for a menu: Down presses in its pop-up before Return (-1: none)
        int32_t id;
        double value;  // < 0: whatever the slider's position gives, checked separately
    };
    const Case cases[] = {
        {"folder on import", onPage(30, 205), -1, 1178, 1.0},
        {"auto strip name", onPage(30, 255), -1, 1179, 1.0},
        {"GRAPHICS tab", CPoint(280, 48), -1, 190, 0.25},
        {"wave display BSP", onPage(340, 102), 3, 208, 2.0 / 3.0},
        {"knob speed", onPage(390, 151), -1, 188, -1},
        {"SOUNDS tab", CPoint(465, 48), -1, 190, 0.5},
        {"preview volume", onPage(600, 50), -1, 1180, -1},
        {"preview output OUT3", onPage(600, 99), 3, 1181, 2.0 / 15.0},
        {"auto-play preview", onPage(590, 152), -1, 1182, 1.0},
        {"pad velocity", onPage(600, 198), -1, 185, -1},
        {"MIDI tab", CPoint(650, 48), -1, 190, 0.75},
        {"middle C C3", onPage(190, 412), 1, 1183, 0.0},
        {"ABOUT tab", CPoint(835, 48), -1, 190, 1.0},
    };
    for (const Case& c : cases) {
        link->calls.clear();
        click(c.where);
        if (c.downs >= 0) {
            for (int i = 0; i < c.downs; ++i)
                key(VSTGUI::VKEY_DOWN);
            key(VSTGUI::VKEY_RETURN);
        }
        const Lines edits = link->edits();
        ASSERT_EQ(edits.size(), 3u) << c.what << ": " << ::testing::PrintToString(edits);
        EXPECT_EQ(edits[0], begin(c.id)) << c.what;
        EXPECT_EQ(edits[2], end(c.id)) << c.what;
        if (c.value >= 0) {
            EXPECT_EQ(edits[1], perform(c.id, c.value)) << c.what;
        } else {
            // A click on a slider's track centres its 6-pixel handle on the pointer.
            VSTGUI::CControl* slider = editor->controlRegistry().controlOf(c.id);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(edits[1], perform(c.id, slider->getValue())) << c.what;
            const VSTGUI::CRect track = slider->getViewSize();
            const double expected = (c.where.x - 3 - track.left) / (track.getWidth() - 6);
            EXPECT_NEAR(slider->getValue(), expected, 1e-6) << c.what;
        }
        EXPECT_TRUE(link->log("int").empty()) << c.what;
        EXPECT_TRUE(link->log("binary").empty()) << c.what;
    }
}

// The view-size menu zooms (through the host) and edits nothing; its label shows the zoom.
TEST_F(SettingsViewTest, TheViewSizeMenuEditsNoParameter) {
    click(CPoint(280, 48));  // GRAPHICS
    link->calls.clear();
    click(onPage(340, 52));
    for (int i = 0; i < 4; ++i)
        key(VSTGUI::VKEY_DOWN);  // "150%"
    key(VSTGUI::VKEY_RETURN);
    EXPECT_TRUE(link->edits().empty());
    EXPECT_EQ(editor->views().settingsView->getViewSizeLabel()->getText(), "100%") << "no host frame agreed";
}

// The label's text: the zoom in whole percent, cut towards zero; a zoom that is no number
// shows 100%.
TEST(SettingsView2, ViewSizeTexts) {
    struct Case {
        double zoom;
        const char* text;
    };
    for (const Case& c : {Case{0.75, "75%"}, Case{1.0, "100%"}, Case{1.25, "125%"}, Case{2.0, "200%"},
                          Case{0.999, "99%"}, Case{1.7549, "175%"}, Case{std::nan(""), "100%"}})
        EXPECT_EQ(SettingsView2::zoomText(c.zoom), c.text) << c.zoom;
}

// The GLOBAL page's buttons: all strips to trigger (0.5) or to gate (0), each strip's play mode
// as a complete edit, then a display refresh.
TEST_F(SettingsViewTest, TheTriggerAndGateButtonsSetEveryStripsPlayMode) {
    struct Case {
        double y;
        double value;
    };
    for (const Case& c : {Case{101, 0.5}, Case{151, 0.0}}) {
        link->calls.clear();
        click(onPage(29, c.y));
        Lines expected;
        for (int32_t s = 0; s < 16; ++s) {
            expected.push_back(begin(192 + s));
            expected.push_back(perform(192 + s, c.value));
            expected.push_back(end(192 + s));
        }
        EXPECT_EQ(link->edits(), expected) << c.value;
        EXPECT_EQ(link->log("binary"), Lines{"needUpdateDisplay 1"}) << c.value;
    }
}

// "?" in the title bar and "OPEN MANUAL" on the ABOUT page open the manual with xdg-open.
TEST_F(SettingsViewTest, TheManualButtonsOpenTheManual) {
    FakePrograms fakes;
    fakes.add("xdg-open");
    click(CPoint(20, 18));   // "?"
    click(CPoint(835, 48));  // ABOUT
    click(onPage(90, 290));  // OPEN MANUAL
    ASSERT_TRUE(fakes.waitForRuns("xdg-open", 2));
    const std::vector<std::string> manual{"https://www.marrowfeld.com/downloads/manuals/Skinthunder_User_Manual.pdf"};
    EXPECT_EQ(fakes.runs("xdg-open"), (std::vector<std::vector<std::string>>{manual, manual}));
}

// A scaled image is added only to a bitmap whose first image exists, with the factor of its
// pixel width over the first image's.
TEST(MyBitmap, AddsScaledImagesOnlyToAPictureThatLoaded) {
    // The pictures of the bundle's resource folder, for this test only.
    struct ResourceFolder {
        std::string previous = VSTGUI::CBitmap::getResourceFolder();
        ResourceFolder() { VSTGUI::CBitmap::setResourceFolder(SKINTHUNDER_RESOURCES_DIR); }
        ~ResourceFolder() { VSTGUI::CBitmap::setResourceFolder(previous); }
    } folder;
    const VSTGUI::SharedPointer<MyBitmap> missing(loadBitmap("no-such-picture.png"), true);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_FALSE(missing->addScaledImage("quit_2x.png"));
    EXPECT_EQ(missing->getSurface(2.0), nullptr);

    const VSTGUI::SharedPointer<MyBitmap> quit(loadBitmap("quit.png"), true);
    ASSERT_TRUE(quit->isLoaded());
    EXPECT_FALSE(quit->addScaledImage("no-such-picture_2x.png"));
    ASSERT_TRUE(quit->addScaledImage("quit_1.5x.png"));
    ASSERT_TRUE(quit->addScaledImage("quit_2x.png"));
    for (const double scale : {1.0, 1.5, 2.0}) {
        double chosen = 0;
        ASSERT_NE(quit->getSurface(scale, &chosen), nullptr);
        EXPECT_DOUBLE_EQ(chosen, scale);
    }
    EXPECT_EQ(quit->getWidth(), 24);  // the size stays the first image's
}

}  // namespace
}  // namespace skinthunder::test
