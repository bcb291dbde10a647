// `open`: the window's parts in their order, what the settings file and the parameters change
// in them, and the requests the editor sends when its window opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/BurgerButton.h"
#include "controls/ControlValueDisplay.h"
#include "controls/FxView.h"
#include "controls/Knob.h"
#include "controls/PageSwitch.h"
#include "controls/Resizer.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "editor/SettingsView2.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CScrollView.h"
#include "platform/vstgui/CTextLabel.h"
#include "tests/editor/support/EditorFixture.h"

namespace skinthunder::test {
namespace {

using VSTGUI::CColor;
using VSTGUI::CRect;
using VSTGUI::CView;

// Fixture over EditorFixture with two shortcuts into the opened editor: main() reaches the main
// container, and findInMain<T>() searches that container's direct children by type, so the tests
// can check child order or look for one optional part.
class WindowLayoutTest : public EditorFixture {
protected:
    // Dereferences the container pointer without a check; every test here that calls it has opened
    // the editor first.
    VSTGUI::CViewContainer& main() { return *editor->views().mainContainer; }

    // Returns the first direct child that casts to T, or nullptr when none does; nested containers
    // are not searched, so a null result only means T is not an immediate child.
    template <class T>
    T* findInMain() {
        for (uint32_t i = 0; i < main().getNbViews(); ++i)
            if (auto* view = dynamic_cast<T*>(main().getView(i)))
                return view;
        return nullptr;
    }
};

TEST_F(WindowLayoutTest, TheMainContainerHoldsThePartsInTheirOrder) {
    // No settings file is written first, so this is the default layout.
    createAndOpen();
    // The main container, and the preset menu, which only pops up (no size, under the arrow).
    ASSERT_EQ(frame()->getNbViews(), 2u);
    EXPECT_EQ(frame()->getView(0), &main());
    EXPECT_EQ(frame()->getView(1), editor->presetBar().menu());
    EXPECT_EQ(editor->presetBar().menu()->getTag(), 65546);
    // A zero-size rectangle at (380, 68): the menu only anchors its pop-up and takes no room in
    // the window.
    EXPECT_EQ(editor->presetBar().menu()->getViewSize(), CRect(380, 68, 380, 68));
    EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, 932, 576));

    // Pairs each child's expected rectangle with a predicate, because two children share one type
    // (the unit containers) and others can only be told apart by pointer identity.
    struct Part {
        CRect rect;
        std::function<bool(CView*)> is;
    };
    // Builds a predicate that matches a CTextLabel by its text; any other view fails the cast, so
    // the predicate returns false.
    const auto label = [](const char* text) {
        return [text](CView* v) {
            auto* l = dynamic_cast<VSTGUI::CTextLabel*>(v);
            return l && l->getText() == text;
        };
    };
    // The vector's order is the child index order; the mixer and the sample rows page share one
    // rectangle and are stacked, with only one visible at a time (checked below).
    const std::vector<Part> parts = {
        {{900, 4, 926, 30}, [](CView* v) { return dynamic_cast<BurgerButton*>(v) != nullptr; }},
        {{32, 12, 464, 217}, [](CView* v) { return dynamic_cast<UnitContainer*>(v) != nullptr; }},
        {{464, 12, 896, 217}, [](CView* v) { return dynamic_cast<UnitContainer*>(v) != nullptr; }},
        {{0, 250, 30, 270}, label("VOL")},
        {{0, 292, 30, 312}, label("TUNE")},
        {{0, 334, 30, 354}, label("PAN")},
        {{0, 372, 30, 392}, label("RND")},
        {{32, 220, 896, 596}, [this](CView* v) { return v == editor->mixerStrips().views().mixer; }},
        {{32, 220, 896, 596}, [this](CView* v) { return v == editor->sampleRows().views().sampleRowsPage; }},
        {{898, 222, 930, 294}, [this](CView* v) { return v == editor->sampleRows().views().lowerPageSwitch; }},
        {{0, 0, 932, 576}, [](CView* v) { return dynamic_cast<SettingsView2*>(v) != nullptr; }},
        {{10, 20, 86, 44}, [](CView* v) { return dynamic_cast<ControlValueDisplay*>(v) != nullptr; }},
    };
    ASSERT_EQ(main().getNbViews(), parts.size()) << "no resize grip without the settings key";
    // Each child is checked for both kind and rectangle, and failures name the child's index.
    for (size_t i = 0; i < parts.size(); ++i) {
        CView* view = main().getView(static_cast<uint32_t>(i));
        EXPECT_TRUE(parts[i].is(view)) << "child " << i;
        EXPECT_EQ(view->getViewSize(), parts[i].rect) << "child " << i;
    }
    EXPECT_FALSE(editor->sampleRows().views().sampleRowsPage->isVisible());
    EXPECT_TRUE(editor->mixerStrips().views().mixer->isVisible());
    // Value 0 on the lower page switch matches the page shown: the mixer is visible and the rows
    // page is hidden.
    EXPECT_FLOAT_EQ(editor->sampleRows().views().lowerPageSwitch->getValue(), 0.f) << "the mixer's segment lit";
    EXPECT_FALSE(editor->views().settingsView->isVisible());
    EXPECT_FALSE(editor->views().valueTooltip->isVisible());
    EXPECT_EQ(main().getBackgroundColor(), CColor(33, 33, 33, 255));
    ASSERT_NE(main().getBackground(), nullptr);
    // The background bitmap is exactly the frame's 932 x 576, so it covers the whole window at
    // zoom 1.
    EXPECT_EQ(main().getBackground()->getSize(), VSTGUI::CPoint(932, 576)) << "our background image";
}

// The strip-setting menus, the strip container and the sample rows' highlight follow the
// selected strip; only resampling and play mode show at first; every effect view is hidden.
TEST_F(WindowLayoutTest, TheSelectedStripChoosesMenuTagsHighlightAndContainer) {
    // create() without opening, so parameter 178 is already set when the views are built.
    create();
    link->values[178] = 1.0;  // SelectPad: strip 16
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    // Menu m must carry tags[m], and only the first two menus are visible on open.
    const int32_t tags[] = {175, 207, 304, 224, 320, 336};
    const bool shown[] = {true, true, false, false, false, false};
    for (int32_t m = 0; m < 6; ++m) {
        EXPECT_EQ(editor->stripPage().views().stripSettingMenus[m]->getTag(), tags[m]) << m;
        EXPECT_EQ(editor->stripPage().views().stripSettingMenus[m]->isVisible(), shown[m]) << m;
    }
    // Only the selected strip's container is tinted, white at alpha 25; container 0 stays fully
    // transparent.
    EXPECT_EQ(editor->mixerStrips().views().stripContainers[15]->getBackgroundColor(), CColor(255, 255, 255, 25));
    EXPECT_EQ(editor->mixerStrips().views().stripContainers[0]->getBackgroundColor().alpha, 0);
    // Rows are 20 high (320 / 16), so strip 16's highlight starts at 15 x 20 = 300.
    EXPECT_EQ(editor->sampleRows().views().rowHighlight->getViewSize(), CRect(0, 300, 780, 320));
    for (FxView* fx : editor->stripPage().views().fxViews)
        EXPECT_FALSE(fx->isVisible());
}

TEST_F(WindowLayoutTest, TheLeftTabShowsThePageOfItsParameter) {
    // Each pass builds a fresh editor so the parameter is read at open: 0.0 selects tab 0, 1.0
    // selects tab 1.
    for (const double value : {0.0, 1.0}) {
        create();
        link->values[434] = value;
        ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
        EXPECT_EQ(editor->masterPage().views().leftTabView->getSelectedTab(), value == 0.0 ? 0 : 1) << value;
        // Closing before the next create() keeps the two passes from sharing a window.
        editor->close();
    }
}

// Control values come from the plug-in at build time.
TEST_F(WindowLayoutTest, ControlsTakeThePluginsValuesWhenBuilt) {
    create();
    link->values[0 + 4] = 0.25;   // Volume 5
    link->values[112 + 7] = 0.6;  // Out index 8: entry round(0.6 x 15) = 9
    link->values[80 + 2] = 1.0;   // Mute 3
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    // The registry maps a parameter index to its control, so indices 4, 119 and 82 reach the
    // controls set above.
    const ControlRegistry& registry = editor->controlRegistry();
    EXPECT_FLOAT_EQ(registry.controlOf(4)->getValue(), 0.25f);
    EXPECT_EQ(static_cast<VSTGUI::COptionMenu*>(registry.controlOf(119))->getCurrentIndex(), 9);
    EXPECT_FLOAT_EQ(registry.controlOf(82)->getValue(), 1.0f);
    // Volume knobs default to full scale; tune knobs are bipolar and volume knobs are not.
    EXPECT_FLOAT_EQ(editor->mixerStrips().views().volumeKnobs[0]->getDefaultValue(), 1.0f);
    EXPECT_TRUE(editor->mixerStrips().views().tuneKnobs[3]->isBipolar());
    EXPECT_FALSE(editor->mixerStrips().views().volumeKnobs[3]->isBipolar());
}

// What the window asks the processor when it opens, in order.
TEST_F(WindowLayoutTest, OpeningRequestsTheDisplayTheNoteTableAndThePresetIndex) {
    createAndOpen();
    std::vector<std::string> requests;
    // needUpdateDisplay is recorded with its byte count and other int requests with their value;
    // all other calls are dropped, so only the requests' order and arguments are compared.
    for (const RecordingLink::Call& call : link->calls) {
        if (call.command == "needUpdateDisplay")
            requests.push_back(call.command + " " + std::to_string(call.bytes.size()));
        else if (call.kind == "int")
            requests.push_back(call.command + " " + std::to_string(static_cast<int64_t>(call.value)));
    }
    const std::vector<std::string> expected = {"needUpdateDisplay 1", "getmidiassign 1", "getcurrentpresetindex 1",
                                               "getstepnotes 1"};
    EXPECT_EQ(requests, expected);
    // The link keeps the editor as its PluginToEditor side, where the plug-in's reports arrive.
    EXPECT_EQ(link->editor, static_cast<PluginToEditor*>(editor)) << "connected to the plug-in's reports";
}

//--- The settings file's keys at open ---------------------------------------------------------

TEST_F(WindowLayoutTest, WithoutASettingsFileTheWindowHasNoGripAndDefaultColours) {
    createAndOpen();
    EXPECT_EQ(findInMain<Resizer>(), nullptr);
    EXPECT_DOUBLE_EQ(editor->getZoom(), 1.0);
    EXPECT_FALSE(editor->randomButtonMode());
    // All sixteen strips fall back to (28, 172, 245), in the editor's table and on each volume
    // knob's arc.
    for (int32_t s = 0; s < 16; ++s) {
        EXPECT_EQ(editor->stripColor(s), CColor(28, 172, 245, 255)) << s;
        EXPECT_EQ(editor->mixerStrips().views().volumeKnobs[s]->getArcColor(), CColor(28, 172, 245, 255)) << s;
    }
}

TEST_F(WindowLayoutTest, AnyResizerValueAddsTheGripInTheCorner) {
    // "0" also adds the grip, so any non-empty value counts; only an empty value adds none.
    for (const char* value : {"0", "yes"}) {
        writeSettings(std::string("[PluginUI]\nresizer=") + value + "\n");
        createAndOpen();
        Resizer* grip = findInMain<Resizer>();
        ASSERT_NE(grip, nullptr) << value;
        // A 20 x 20 grip in the bottom-right corner: 932 - 20 = 912 and 576 - 20 = 556.
        EXPECT_EQ(grip->getViewSize(), CRect(912, 556, 932, 576));
        EXPECT_EQ(grip->getListener(), editor);
        EXPECT_EQ(grip->getTag(), -1);
        editor->close();
    }
    writeSettings("[PluginUI]\nresizer=\n");
    createAndOpen();
    EXPECT_EQ(findInMain<Resizer>(), nullptr) << "an empty value adds none";
}

// A stored strip colour colours its strip's controls without telling the processor; a
// malformed one gives white.
TEST_F(WindowLayoutTest, StoredStripColoursColourTheirStripsWithoutSending) {
    // Key numbers are used as written: stripcolor3 sets stripColor(3). #ff800040 reads as RGBA
    // (255, 128, 0, 64), "orange" is not hex, "zz" is not a hex pair, and strip 4 has no key.
    writeSettings("[PluginUI]\nstripcolor3=#ff800040\nstripcolor5=orange\nstripcolor6=#ff80zz40\n");
    createAndOpen();
    const CColor orange(255, 128, 0, 64);
    EXPECT_EQ(editor->stripColor(3), orange);
    EXPECT_EQ(editor->mixerStrips().views().panKnobs[3]->getArcColor(), orange);
    EXPECT_EQ(editor->stripColor(5), CColor(255, 255, 255, 255));
    EXPECT_EQ(editor->stripColor(6), CColor(255, 255, 255, 255)) << "nine characters, one pair no number";
    EXPECT_EQ(editor->stripColor(4), CColor(28, 172, 245, 255));
    // Colours loaded from the file only update the editor and send nothing to the processor.
    for (const RecordingLink::Call& call : link->calls)
        EXPECT_NE(call.command, "changestripcolor");
}

TEST_F(WindowLayoutTest, TheRandomKeyLetsTheRandomKitButtonEditItsParameter) {
    // This key sits under [Plugin], not under [PluginUI] like the others.
    writeSettings("[Plugin]\nrandom=1\n");
    createAndOpen();
    EXPECT_TRUE(editor->randomButtonMode());
}

// The sample rows page shows ten of its sixteen rows; its scroll bar reaches the other six.
TEST_F(WindowLayoutTest, TheSampleRowsScrollToTheLastRow) {
    createAndOpen();
    // The pages are swapped by hand so the rows page is the one drawn into the screenshots.
    editor->mixerStrips().views().mixer->setVisible(false);
    editor->sampleRows().views().sampleRowsPage->setVisible(true);
    auto* scroll = editor->sampleRows().views().sampleRowsPage->findViewOfType<VSTGUI::CScrollView>(false);
    ASSERT_NE(scroll, nullptr);
    // The scroll view is 200 high, so it shows ten rows of 20; the rows container's 320 holds all
    // sixteen.
    EXPECT_EQ(scroll->getViewSize(), CRect(74, 0, 864, 200));
    EXPECT_EQ(editor->sampleRows().views().rowsContainer->getViewSize(), CRect(0, 0, 780, 320));
    ASSERT_NE(scroll->getVerticalScrollbar(), nullptr);
    window().paintAll();
    window().writePNG(std::string(SKINTHUNDER_SCREENSHOT_DIR) + "/editor-sample-rows.png");

    // Row 16 lies at 300..320 in the rows; scrolled to the end it shows at the page's bottom.
    scroll->scrollTo(VSTGUI::CPoint(0, 1000));
    CRect lastRow = editor->sampleRows().views().rowNames[15]->getViewSize();
    editor->sampleRows().views().rowNames[15]->localToFrame(lastRow);
    // The rows page starts at y 220 in the frame, so the visible band is 220 to 420, and the last
    // row must fall inside it.
    EXPECT_GE(lastRow.top, 220);
    EXPECT_LE(lastRow.bottom, 220 + 200);
    window().paintAll();
    window().writePNG(std::string(SKINTHUNDER_SCREENSHOT_DIR) + "/editor-sample-rows-scrolled.png");
}

// The random flags live outside the window's containers; the editor alone holds them.
TEST_F(WindowLayoutTest, TheRandomFlagsBelongToTheEditor) {
    createAndOpen();
    for (int32_t s = 0; s < 16; ++s) {
        VSTGUI::CCheckBox* flag = editor->mixerStrips().views().randomFlags[s].get();
        ASSERT_NE(flag, nullptr);
        // The flags are never added to a container, and a reference count of 1 means the editor's
        // own pointer is their only owner.
        EXPECT_FALSE(flag->isAttached());
        EXPECT_EQ(flag->getNbReference(), 1) << s;
        EXPECT_EQ(flag->getViewSize(), CRect(21, 174, 35, 188));
        EXPECT_EQ(flag->getStyle(), VSTGUI::CCheckBox::kDrawCrossBox);
    }
}

}  // namespace
}  // namespace skinthunder::test
