// Tabs, panels, text displays, overlays, menu items and the colour editor, driven through an
// offscreen frame with the recording editor and plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/ColorEdit.h"
#include "controls/MessageView.h"
#include "controls/MyMenuItem.h"
#include "controls/PresetDisplay.h"
#include "controls/SimpleDisplay.h"
#include "controls/TabButton.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/WaitView.h"
#include "platform/os/FileSystem.h"
#include "platform/vstgui/CColorChooser.h"
#include "platform/vstgui/COptionMenu.h"
#include "tests/controls/support/ControlFrame.h"
#include "tests/support/TempDir.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using PluginKind = RecordingPlugin::Kind;

// Alpha is ignored, and each of red, green and blue may differ by up to `tolerance` (2 by
// default), which absorbs rounding in blended and antialiased fills.
bool near(const CColor& a, const CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// Gives the opaque colour that `c` drawn at `alpha` over black leaves: each channel is scaled by
// alpha / 255 and rounded, so red 200 at alpha 32 gives 200 x 32 / 255 = 25.1, which rounds to 25.
CColor overBlack(const CColor& c, int alpha) {
    const auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * alpha / 255.0)); };
    return CColor(mix(c.red), mix(c.green), mix(c.blue), 255);
}

class TabViewTest : public ControlFrameTest {
protected:
    // The parameter tag the bound tab views are built with; performedValues checks every edit
    // against it, and tests that want an unbound view pass -1 instead.
    static constexpr int32_t kTag = 434;
    TabView* tabs = nullptr;
    // Filled in the order the tabs are added, so pages[i] is the page shown by header i.
    std::vector<CViewContainer*> pages;

    // A 300 x 200 tab view at the frame's origin with `count` empty pages.
    TabView* makeTabs(int count, int32_t tag = kTag, TabView::TabPosition position = TabView::kTabsAtBottom) {
        // The pages are 180 tall, which leaves the bottom 20 rows of the 200 for the headers that
        // clickTab aims at.
        tabs = add(new TabView(CRect(0, 0, 300, 200), &editor, tag));
        tabs->setTabPosition(position);
        // makeTabs is called again after the previous tab view has been removed, so the old pages
        // must not stay in the list.
        pages.clear();
        for (int i = 0; i < count; ++i) {
            auto* page = new CViewContainer(CRect(0, 0, 300, 180));
            pages.push_back(page);
            tabs->addTab(page, "TAB " + std::to_string(i));
        }
        return tabs;
    }
    // A click on the middle of header `index` (headers along the bottom, 64 x 20).
    void clickTab(int index) { click(62 * index + 32, 190); }
    // The values performed on the tab view's parameter, each checked to be bracketed.
    std::vector<double> performedValues() const {
        // The recording plug-in's log is scanned from the start, so values from earlier clicks in
        // the same test stay in the result unless the log is cleared.
        std::vector<double> values;
        const auto& log = editor.recordingPlugin.log;
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].kind != PluginKind::PerformEdit)
                continue;
            EXPECT_EQ(log[i].id, kTag);
            // Each PerformEdit must sit directly between a BeginEdit and an EndEdit for the same
            // tag; the bounds are tested before the neighbours are indexed.
            EXPECT_TRUE(i > 0 && log[i - 1].kind == PluginKind::BeginEdit && log[i - 1].id == kTag);
            EXPECT_TRUE(i + 1 < log.size() && log[i + 1].kind == PluginKind::EndEdit && log[i + 1].id == kTag);
            values.push_back(log[i].value);
        }
        return values;
    }
};

TEST_F(TabViewTest, HeadersStandInARowOrAColumnOverlappingBy2Pixels) {
    struct Case {
        const char* name;
        TabView::TabPosition position;
        CRect expected[3];
    };
    // Along a row, header i starts at 62 x i and is 64 wide, so neighbours share 2 pixels (0..64,
    // then 62..126). In the right-hand column the headers stack 20 apart with no overlap.
    const Case cases[] = {
        {"bottom", TabView::kTabsAtBottom, {{0, 180, 64, 200}, {62, 180, 126, 200}, {124, 180, 188, 200}}},
        {"top", TabView::kTabsOnTop, {{0, 0, 64, 20}, {62, 0, 126, 20}, {124, 0, 188, 20}}},
        {"right", TabView::kTabsAtRight, {{236, 0, 300, 20}, {236, 20, 300, 40}, {236, 40, 300, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeTabs(3, kTag, c.position);
        ASSERT_EQ(tabs->getTabCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tabs->getTabButton(i)->getViewSize(), c.expected[i]) << i;
            EXPECT_EQ(tabs->getTabButton(i)->getTag(), i);
        }
        // Each case builds a fresh tab view, so the previous one is taken out of the frame first.
        frame->removeView(tabs);
    }
    // The size applies to headers added later.
    tabs = add(new TabView(CRect(0, 0, 300, 200), &editor, -1));
    tabs->placeTabsOnTop();
    // With a width of 145.5, the second header starts 2 pixels before the end of the first: 145.5
    // - 2 = 143.5, and it ends at 143.5 + 145.5 = 289.
    tabs->setTabSize(145.5, 17);
    tabs->addTab(new CViewContainer(CRect(0, 17, 300, 200)), "A");
    tabs->addTab(new CViewContainer(CRect(0, 17, 300, 200)), "B");
    EXPECT_EQ(tabs->getTabButton(1)->getViewSize(), CRect(143.5, 0, 289, 17));
}

TEST_F(TabViewTest, BoundTabsWriteIndexOverCountLessOneAsCompleteEdits) {
    // The value sent is index / (count - 1), so three tabs give 0, 0.5 and 1.0. The first value
    // expected is 0.5 because selecting from code writes nothing.
    makeTabs(3);
    tabs->selectTab(0);
    clickTab(1);
    clickTab(2);
    clickTab(1);
    clickTab(0);
    EXPECT_EQ(performedValues(), (std::vector<double>{0.5, 1.0, 0.5, 0.0}));
    EXPECT_EQ(tabs->getSelectedTab(), 0);
    // Five tabs: index / 4 in floating point.
    frame->removeView(tabs);
    // Clears the first tab view's edits, so the five-tab case sees only its own: tab 3 gives 3 / 4
    // = 0.75.
    plugin().clear();
    makeTabs(5);
    tabs->selectTab(0);
    clickTab(3);
    EXPECT_EQ(performedValues(), std::vector<double>{3.0 / 4.0});
}

TEST_F(TabViewTest, SelectingShowsOnePageAndLightsOneHeader) {
    makeTabs(3);
    // No tab is selected until one is chosen.
    EXPECT_EQ(tabs->getSelectedTab(), -1);
    tabs->selectTab(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->isVisible(), i == 2) << i;
        EXPECT_EQ(tabs->getTabButton(i)->getValue(), i == 2 ? 1.f : 0.f) << i;
    }
    // An index past the last tab is ignored, so the earlier selection and its page stay.
    tabs->selectTab(3);  // out of range
    EXPECT_EQ(tabs->getSelectedTab(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_TRUE(plugin().log.empty());  // selecting from code writes nothing
    clickTab(0);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
}

TEST_F(TabViewTest, ClickOnTheSelectedTabSendsOnlyEverySecondTime) {
    makeTabs(3);
    tabs->selectTab(1);
    // A click on the tab that is already selected alternates: the first sends nothing, the second
    // sends that tab's value (0.5 for tab 1), and the third again sends nothing.
    clickTab(1);
    EXPECT_TRUE(performedValues().empty());
    clickTab(1);
    EXPECT_EQ(performedValues(), std::vector<double>{0.5});
    clickTab(1);
    EXPECT_EQ(performedValues(), std::vector<double>{0.5});
}

TEST_F(TabViewTest, SingleTabUnboundOrWithoutAPluginWritesNothing) {
    // With one tab, count - 1 is zero, so no value is computed, yet the click still selects the
    // tab.
    makeTabs(1);
    clickTab(0);
    EXPECT_EQ(tabs->getSelectedTab(), 0);
    frame->removeView(tabs);

    makeTabs(3, -1);
    tabs->selectTab(0);
    clickTab(2);
    EXPECT_EQ(tabs->getSelectedTab(), 2);
    frame->removeView(tabs);

    // With no plug-in the tab view still switches pages, and the log stays empty.
    editor.plug = nullptr;
    makeTabs(3);
    tabs->selectTab(0);
    clickTab(2);
    EXPECT_EQ(tabs->getSelectedTab(), 2);
    EXPECT_TRUE(plugin().log.empty());
}

TEST_F(TabViewTest, RightClickOnAHeaderSelectsNothing) {
    makeTabs(3);
    tabs->selectTab(0);
    // The middle of the second header, pressed with the right button.
    click(62 + 32, 190, kRButton);
    EXPECT_EQ(tabs->getSelectedTab(), 0);
    EXPECT_TRUE(plugin().log.empty());
}

TEST_F(TabViewTest, SelectedHeaderIsSolidAndOthersFaint) {
    const CColor frameColour(200, 100, 0, 255);
    makeTabs(2);
    tabs->setTabFrameColor(frameColour);
    tabs->selectTab(1);
    // Away from the name, inside the rounded box (the header inset by 1).
    EXPECT_TRUE(near(pixel(4, 194), overBlack(frameColour, 32)));
    EXPECT_TRUE(near(pixel(66, 194), frameColour));
    const CColor later(0, 200, 0, 255);
    // Changing the frame colour also repaints the headers that already exist, not only those added
    // later.
    tabs->setTabFrameColor(later);  // present headers take it too
    EXPECT_TRUE(near(pixel(66, 194), later));
}

class UnitContainerTest : public ControlFrameTest {};

TEST_F(UnitContainerTest, DarkGroundRoundedFillAndChildrenOnTop) {
    auto* panel = add(new UnitContainer(CRect(10, 10, 110, 60)));
    // A UnitContainer is used here only as a child with a solid red fill.
    auto* child = new UnitContainer(CRect(60, 20, 90, 40));  // any child view
    child->setBackColor(CColor(200, 0, 0, 255));
    panel->addView(child);
    // The panel's corner lies outside its rounded fill, so the ground colour shows there.
    EXPECT_EQ(pixel(10, 10), UnitContainer::kGroundColour);  // the corner, outside the rounding
    // The panel's own fill when no back colour has been set.
    EXPECT_EQ(pixel(20, 30), CColor(55, 55, 60, 255));
    // The child's rectangle is relative to the panel, so (60, 20)-(90, 40) becomes (70, 30)-(100,
    // 50) in the frame, and (85, 40) lies inside it.
    EXPECT_EQ(pixel(85, 40), CColor(200, 0, 0, 255));  // child at (70..100, 30..50) in the frame
    panel->setBackColor(CColor(0, 0, 200, 255));
    // setBackColor changes the rounded fill once the window repaints.
    EXPECT_EQ(repaintedPixel(20, 30), CColor(0, 0, 200, 255));
}

class TextDisplayTest : public ControlFrameTest {
protected:
    // The columns of a row band that hold light text pixels: [first, last], or {-1, -1}.
    std::pair<int, int> lightColumns(int left, int right, int top, int bottom) {
        // Paints the whole window first, so the scan sees what is currently shown.
        window().paintAll();
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (window().pixel(x, y).red > 160 && window().pixel(x, y).blue > 160) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(TextDisplayTest, SimpleDisplayWritesLeftAlignedOnATransparentGround) {
    // A dark blue backdrop under the display makes its transparency visible: wherever the display
    // draws nothing, the blue shows through.
    auto* backdrop = add(new UnitContainer(CRect(0, 0, 200, 30)));
    backdrop->setBackColor(CColor(0, 0, 120, 255));
    auto* display = add(new SimpleDisplay(CRect(0, 0, 200, 30)));
    EXPECT_EQ(repaintedPixel(100, 15), CColor(0, 0, 120, 255));  // nothing of its own
    window().paintAll();
    display->setText("No Sample");
    // Setting the text must mark the display dirty without any further call.
    EXPECT_TRUE(window().hasDirty());
    const auto [first, last] = lightColumns(0, 200, 0, 30);
    EXPECT_GE(first, 0);
    // The first light column within 3 pixels of the left edge shows the text is left-aligned.
    EXPECT_LE(first, 3);
    // "Arial" 12 by default.
    EXPECT_NEAR(last - first + 1, kNormalFont->getStringWidth("No Sample"), 3);
}

TEST_F(TextDisplayTest, WaitViewBoxAndCentredTextInArial12) {
    add(new WaitView(CRect(20, 20, 180, 60)));
    // The veil (0, 0, 0, 128), then (80, 80, 92, 176), over black.
    EXPECT_TRUE(near(pixel(24, 24), overBlack(CColor(80, 80, 92, 255), 176)));
    const auto [first, last] = lightColumns(20, 180, 20, 60);
    SharedPointer<CFontDesc> arial12(new CFontDesc("Arial", 12), true);
    const double width = arial12->getStringWidth(WaitView::kText);
    EXPECT_NEAR(last - first + 1, width, 3);
    // (first + last + 1) / 2 is the middle of the lit span, and 100 is the middle of 20..180.
    EXPECT_NEAR((first + last + 1) / 2.0, 100, 2);  // centred
}

TEST_F(TextDisplayTest, MessageViewShowsItsMessageAndOkInTheCorner) {
    auto* message = add(new MessageView(CRect(20, 20, 220, 120)));
    message->setMessage("File too large");
    // A band of rows from 60 to 80 around the message view's vertical middle (70); its horizontal
    // middle is (20 + 220) / 2 = 120.
    const auto [first, last] = lightColumns(20, 220, 60, 80);
    EXPECT_NEAR((first + last + 1) / 2.0, 120, 2);
    EXPECT_NEAR(last - first + 1, kNormalFont->getStringWidth("File too large"), 3);
    // "OK" centred in (right - 26, bottom - 26)-(right - 6, bottom - 6).
    const auto ok = lightColumns(194, 214, 94, 114);
    // The OK text must stay inside the corner box, whose middle is 194 + 10 = 204.
    EXPECT_GE(ok.first, 194);
    EXPECT_NEAR((ok.first + ok.second + 1) / 2.0, 204, 2);
}

class PresetDisplayTest : public TextDisplayTest {
protected:
    TempDir settings;
    // Makes the temporary folder the editor's settings folder, which PresetDisplay measures preset
    // paths against.
    PresetDisplayTest() { editor.folder = settings.path(); }
    std::string makeFolders(const std::string& relative) {
        const std::string path = settings.path() + "/" + relative;
        // makeDirectoryPath creates every missing level and must also succeed when the folder
        // already exists, as the second call in the next test needs.
        EXPECT_TRUE(os::makeDirectoryPath(path));
        return path;
    }
};

TEST_F(PresetDisplayTest, FoldersFromTheNearestUpToThePresetsFolder) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> folders;
    };
    // Creates Presets, outer and inner at once, so the later call for "Presets" finds it already
    // there.
    const std::string deep = makeFolders("Presets/outer/inner");
    makeFolders("Presets");
    const Case cases[] = {
        {"two deep", deep + "/Kit.vstpreset", {"inner", "outer", "Presets"}},
        {"in Presets", settings.path() + "/Presets/Kit.vstpreset", {"Presets"}},
        {"other case", settings.path() + "/PRESETS/x.vstpreset", {}},  // no such folder here
        {"outside", "/usr/share/Kit.vstpreset", {}},
        {"missing folder", settings.path() + "/Presets/gone/Kit.vstpreset", {}},
        {"no separator", "Kit.vstpreset", {}},
    };
    // Folder names run from the nearest folder up to Presets. The match is case-sensitive, and any
    // folder that does not exist, a path outside the settings folder, or a path with no separator
    // at all yields an empty list.
    auto* display = add(new PresetDisplay(CRect(0, 0, 304, 26), &editor));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->setPresetPath(c.path);
        EXPECT_EQ(display->getFolderNames(), c.folders);
    }
    // The function alone, with Windows separators as well.
    std::vector<std::string> folders;
    // The third argument is the settings folder with a trailing slash, and a backslash before the
    // file name is read as a separator too.
    collectPresetFolders(deep + "\\Kit.vstpreset", folders, settings.path() + "/");
    EXPECT_EQ(folders, (std::vector<std::string>{"inner", "outer", "Presets"}));
}

TEST_F(PresetDisplayTest, ReadsOuterBarInnerBarName) {
    const std::string deep = makeFolders("Presets/outer/inner");
    auto* display = add(new PresetDisplay(CRect(0, 0, 304, 26), &editor));
    display->setPresetName("Kit");
    display->setPresetPath(deep + "/Kit.vstpreset");
    // Placement from the widths in the kit's normal font: the name at D - F + 16, each folder
    // 8 pixels left of what follows it, a bar 3 to 5 pixels left of each following part.
    const CFontDesc* font = kNormalFont;
    // f is the width of the name alone, and d the width of the name and both folders run together
    // with no gaps or bars.
    const double f = font->getStringWidth("Kit");
    const double d = font->getStringWidth("Kitinnerouter");
    const double nameX = d - f + 16;
    const double innerX = nameX - 8 - font->getStringWidth("inner");
    const double outerX = innerX - 8 - font->getStringWidth("outer");
    window().paintAll();
    for (double barRight : {nameX, innerX}) {
        // Each bar is checked 4 pixels left of the part that follows it, in the middle of the 3 to
        // 5 pixel gap, on row 13 of the 26.
        const int x = static_cast<int>(std::floor(barRight - 4));
        EXPECT_EQ(window().pixel(x, 13), PresetDisplay::kBarColour) << barRight;
        EXPECT_EQ(window().pixel(x, 5), kBlackCColor) << "bars leave 6 pixels above";
        EXPECT_EQ(window().pixel(x, 20), kBlackCColor) << "and below";
    }
    EXPECT_NEAR(outerX, 0, 1.5);  // the whole text starts at the left edge
    // The scan starts just left of the expected name, so the folders' text is left out of it.
    const auto name = lightColumns(static_cast<int>(nameX) - 1, 304, 0, 26);
    EXPECT_NEAR(name.first, nameX, 2);
    EXPECT_NEAR(name.second + 1, nameX + f, 2);

    // Outside the settings folder: the name alone, at the left edge.
    display->setPresetPath("/elsewhere/Kit.vstpreset");
    const auto alone = lightColumns(0, 304, 0, 26);
    EXPECT_LE(alone.first, 2);
    EXPECT_NEAR(alone.second + 1 - alone.first, f, 2);
}

TEST(MyMenuItemTest, PlainEntryWhoseTagTheHandlerReads) {
    SharedPointer<MyMenuItem> plain(new MyMenuItem("Load Sample"), true);
    // A plain entry has tag -1, no flags, no icon and an empty key code.
    EXPECT_EQ(plain->getTag(), -1);
    EXPECT_EQ(plain->getFlags(), CMenuItem::kNoFlags);
    EXPECT_EQ(plain->getIcon(), nullptr);
    EXPECT_EQ(plain->getKeycode(), "");
    EXPECT_TRUE(plain->isSelectable());
}

class MyMenuItemMenuTest : public ControlFrameTest {};

TEST_F(MyMenuItemMenuTest, ChosenItemCarriesItsTag) {
    // A zero-sized option menu whose choices reach the fixture's listener.
    auto* menu = add(new COptionMenu(CRect(0, 0, 0, 0), &listener(), 0x8000));
    menu->addEntry(new MyMenuItem("STRIP 3"));
    menu->addSeparator();
    // 32881 + 2 gives the tag 32883 that the chosen item must carry.
    menu->addEntry(new MyMenuItem("Load Sample", 32881 + 2));
    ASSERT_TRUE(menu->popup(frame, CPoint(10, 10)));
    // The second Down reaches "Load Sample", so the separator is not a stop for the arrow keys,
    // and Return chooses the item.
    window().keyDown(VstKeyCode{0, VKEY_DOWN, 0});
    window().keyDown(VstKeyCode{0, VKEY_DOWN, 0});
    window().keyDown(VstKeyCode{0, VKEY_RETURN, 0});
    ASSERT_NE(menu->getLastItem(), nullptr);
    EXPECT_EQ(menu->getLastItem()->getTag(), 32883);
    EXPECT_EQ(menu->getLastItem()->getTitle(), "Load Sample");
}

class ColorEditTest : public ControlFrameTest {
protected:
    ColorEditTest() {
        // A frame big enough to hold the pop-up at (300, 180)-(600, 380).
        frameWidth = 932;
        frameHeight = 576;
    }
    // The colour every pop-up starts with, and the colour X sends back.
    static constexpr CColor kOpenedWith{10, 20, 30, 255};
    ColorEdit* edit = nullptr;

    // A pop-up at (300, 180)-(600, 380), as the editor places it.
    ColorEdit* open(int32_t index, bool modal = false) {
        edit = new ColorEdit(CRect(300, 180, 600, 380), &editor, index, kOpenedWith);
        // A modal pop-up keeps its session id in `session` so that it can be ended later;
        // otherwise the pop-up is just added to the frame.
        if (modal)
            session = frame->beginModalViewSession(edit);
        else
            add(edit);
        return edit;
    }
    // One wheel notch over channel 0 (red) of the chooser: red + distance.
    void stepRed(float distance) {
        // The slider rectangle is in the pop-up's coordinates, so it is moved by the pop-up's
        // origin (300, 180). One notch changes red by `distance`, so 10 becomes 11.
        const CRect track = edit->getChooser()->getSliderRect(0);
        wheel(300 + track.getCenter().x, 180 + track.getCenter().y, distance);
    }
    // The middle of the SET COLOR button, which spans (0, 180)-(300, 200) inside the pop-up and so
    // (300, 360)-(600, 380) in the frame.
    void clickSet() { click(450, 370); }
    // The middle of the X button, at (284, 6)-(296, 18) inside the pop-up and so (590, 192) in the
    // frame.
    void clickCancel() { click(300 + 300 - 10, 180 + 12); }

    // Zero means no modal session has been started.
    ModalViewSessionID session = 0;
};

TEST_F(ColorEditTest, ChildrenStandWhereThePopUpNeedsThem) {
    open(3);
    EXPECT_EQ(edit->getChooser()->getViewSize(), CRect(0, 0, 300, 180));
    EXPECT_EQ(edit->getChooser()->getColor(), kOpenedWith);
    Button* set = edit->getSetButton();
    Button* cancel = edit->getCancelButton();
    EXPECT_EQ(set->getViewSize(), CRect(0, 180, 300, 200));
    EXPECT_EQ(set->getTag(), ColorEdit::kSetTag);
    EXPECT_EQ(set->getText(), "SET COLOR");
    EXPECT_EQ(cancel->getViewSize(), CRect(284, 6, 296, 18));
    EXPECT_EQ(cancel->getTag(), ColorEdit::kCancelTag);
    EXPECT_EQ(cancel->getText(), "X");
    EXPECT_EQ(cancel->getFrameColor(), kTransparentCColor);
    for (Button* b : {set, cancel}) {
        EXPECT_FALSE(b->isToggle());
        EXPECT_EQ(b->getTextColor(), kWhiteCColor);
        ASSERT_NE(b->getFilmstrip(), nullptr);
        // The buttons have a filmstrip object, but no bitmap is loaded in this frame.
        EXPECT_FALSE(b->getFilmstrip()->isLoaded());
    }
}

TEST_F(ColorEditTest, EveryChangeIsAppliedAndXRestoresTheOpeningColour) {
    struct Case {
        int32_t index;
        bool send;  // strips send their colour to the processor
    };
    // Strip 3 sends its colour to the processor; index -1 does not.
    for (const Case& c : {Case{3, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.index);
        // The editor is shared by both cases, so its records are emptied before each one.
        editor.colourCalls.clear();
        editor.closedColorEditors.clear();
        open(c.index);
        stepRed(1);
        stepRed(1);
        ASSERT_EQ(editor.colourCalls.size(), 2u);
        EXPECT_EQ(editor.colourCalls[0].colour, CColor(11, 20, 30, 255));
        EXPECT_EQ(editor.colourCalls[1].colour, CColor(12, 20, 30, 255));
        for (const auto& call : editor.colourCalls) {
            EXPECT_EQ(call.strip, c.index);
            EXPECT_EQ(call.send, c.send);
        }
        clickCancel();
        // X adds one more call that puts back the opening colour, after the two wheel steps.
        ASSERT_EQ(editor.colourCalls.size(), 3u);
        EXPECT_EQ(editor.colourCalls[2].colour, kOpenedWith);
        EXPECT_EQ(editor.closedColorEditors, std::vector<int32_t>{c.index});
        frame->removeView(edit);
    }
}

TEST_F(ColorEditTest, SetColorKeepsTheColourAndCloses) {
    open(15);
    stepRed(-1);
    clickSet();
    ASSERT_EQ(editor.colourCalls.size(), 1u);
    // Only the wheel step is recorded; SET COLOR keeps that colour and sends no further one.
    EXPECT_EQ(editor.colourCalls[0].colour, CColor(9, 20, 30, 255));
    EXPECT_EQ(editor.closedColorEditors, std::vector<int32_t>{15});
}

TEST_F(ColorEditTest, WithoutAWindowAStripPopUpStaysTheLeftOneCloses) {
    // With no editor window, a strip's pop-up stays open after SET COLOR, while the pop-up for
    // index -1 still closes.
    editor.editorFrame = nullptr;
    open(2);
    clickSet();
    EXPECT_TRUE(editor.closedColorEditors.empty());
    frame->removeView(edit);
    open(-1);
    clickSet();
    EXPECT_EQ(editor.closedColorEditors, std::vector<int32_t>{-1});
}

// An editor that ends the pop-up's modal session when asked to close it, as the real one does.
class ClosingEditor : public FakeEditor {
public:
    // Points at the fixture's `session` and is read only when a close arrives, so it sees the id
    // that beginModalViewSession stored just before.
    ModalViewSessionID* session = nullptr;
    void closeColorEditor(int32_t index) override {
        FakeEditor::closeColorEditor(index);
        // The session is ended only when the editor has a frame and a session to end.
        if (editorFrame && session)
            editorFrame->endModalViewSession(*session);
    }
};

// Counts its own destruction.
class CountedColorEdit : public ColorEdit {
public:
    CountedColorEdit(ControlsToEditor* editor, int* destroyed)
        : ColorEdit(CRect(300, 180, 600, 380), editor, 4, CColor(10, 20, 30, 255)), destroyed_(destroyed) {}

protected:
    // The destructor is protected, so the pop-up is destroyed only when its last reference is
    // released, and the count records when that happens.
    ~CountedColorEdit() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST_F(ColorEditTest, ClosingFromInsideItsOwnButtonEndsTheSessionAfterTheRelease) {
    ClosingEditor closing;
    closing.editorFrame = frame;
    // `closing` is not cleared between the two runs, so its list of closed editors grows to 1
    // after X and to 2 after SET COLOR.
    closing.session = &session;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "X" : "SET COLOR");
        int destroyed = 0;
        auto* popup = new CountedColorEdit(&closing, &destroyed);
        session = frame->beginModalViewSession(popup);
        ASSERT_NE(session, 0u);
        EXPECT_EQ(frame->getModalView(), popup);
        if (cancel)
            clickCancel();
        else
            clickSet();
        // The pop-up is destroyed exactly once, even though its own button's click ended the
        // session that held it.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(frame->getModalView(), nullptr);
        EXPECT_EQ(closing.closedColorEditors.size(), cancel ? 1u : 2u);
        // The window takes events again.
        window().paintAll();
        // A click after the session has ended must reach the window normally, now that no modal
        // view is left.
        click(100, 100);
    }
}

}  // namespace
}  // namespace skinthunder::test
