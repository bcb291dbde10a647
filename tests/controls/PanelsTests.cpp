// Tabs, panels, text displays, overlays, menu items and the colour editor, driven through an
// offscreen frame with the recording editor and plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/TabButton.h"
#include "controls/TabView.h"
#include "tests/controls/support/ControlFrame.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

using PluginKind = RecordingPlugin::Kind;

bool near(const CColor& a, const CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

CColor overBlack(const CColor& c, int alpha) {
    const auto mix = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * alpha / 255.0)); };
    return CColor(mix(c.red), mix(c.green), mix(c.blue), 255);
}

class TabViewTest : public ControlFrameTest {
protected:
    static constexpr int32_t kTag = 434;
    TabView* tabs = nullptr;
    std::vector<CViewContainer*> pages;

    // A 300 x 200 tab view at the frame's origin with `count` empty pages.
    TabView* makeTabs(int count, int32_t tag = kTag, TabView::TabPosition position = TabView::kTabsAtBottom) {
        tabs = add(new TabView(CRect(0, 0, 300, 200), &editor, tag));
        tabs->setTabPosition(position);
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
        std::vector<double> values;
        const auto& log = editor.recordingPlugin.log;
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].kind != PluginKind::PerformEdit)
                continue;
            EXPECT_EQ(log[i].id, kTag);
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
        frame->removeView(tabs);
    }
    // The size applies to headers added later.
    tabs = add(new TabView(CRect(0, 0, 300, 200), &editor, -1));
    tabs->placeTabsOnTop();
    tabs->setTabSize(145.5, 17);
    tabs->addTab(new CViewContainer(CRect(0, 17, 300, 200)), "A");
    tabs->addTab(new CViewContainer(CRect(0, 17, 300, 200)), "B");
    EXPECT_EQ(tabs->getTabButton(1)->getViewSize(), CRect(143.5, 0, 289, 17));
}

TEST_F(TabViewTest, BoundTabsWriteIndexOverCountLessOneAsCompleteEdits) {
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
    plugin().clear();
    makeTabs(5);
    tabs->selectTab(0);
    clickTab(3);
    EXPECT_EQ(performedValues(), std::vector<double>{3.0 / 4.0});
}

TEST_F(TabViewTest, SelectingShowsOnePageAndLightsOneHeader) {
    makeTabs(3);
    EXPECT_EQ(tabs->getSelectedTab(), -1);
    tabs->selectTab(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->isVisible(), i == 2) << i;
        EXPECT_EQ(tabs->getTabButton(i)->getValue(), i == 2 ? 1.f : 0.f) << i;
    }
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
    clickTab(1);
    EXPECT_TRUE(performedValues().empty());
    clickTab(1);
    EXPECT_EQ(performedValues(), std::vector<double>{0.5});
    clickTab(1);
    EXPECT_EQ(performedValues(), std::vector<double>{0.5});
}

TEST_F(TabViewTest, SingleTabUnboundOrWithoutAPluginWritesNothing) {
    makeTabs(1);
    clickTab(0);
    EXPECT_EQ(tabs->getSelectedTab(), 0);
    frame->removeView(tabs);

    makeTabs(3, -1);
    tabs->selectTab(0);
    clickTab(2);
    EXPECT_EQ(tabs->getSelectedTab(), 2);
    frame->removeView(tabs);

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
    tabs->setTabFrameColor(later);  // present headers take it too
    EXPECT_TRUE(near(pixel(66, 194), later));
}

}  // namespace
}  // namespace skinthunder::test
