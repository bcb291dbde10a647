// The effect slot view through an offscreen frame: what each effect page holds (checked
// against the controller's parameter list), which page each slot shows, which type-menu
// entries are disabled, what a type change and the tabs send, and the accent colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/EffectControlLayout.h"
#include "controls/FxView.h"
#include "controls/Knob.h"
#include "controls/ParamContainer.h"
#include "controls/TabButton.h"
#include "controls/TabView.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/VstKeyCode.h"
#include "plugin/core/ParameterTable.h"
#include "tests/controls/support/ControlFrame.h"
#include "tests/controls/support/PixelMatch.h"

using namespace VSTGUI;

namespace skinthunder::test {
namespace {

// The strip index. Every parameter tag here is a base plus 5, and parameter titles use the strip
// number 6.
constexpr int32_t kStrip = 5;
// The FxView's rectangle in the frame. Every effect page is expected at (0, 40, kW, kH − 17)
// inside it, which is (0, 40, 432, 172).
constexpr double kL = 10, kT = 10, kW = 432, kH = 189;  // the strip page's effect area
// The accent colour the view is expected to use before setAccentColor is called; the type menu's
// frame is checked against it.
constexpr CColor kAccent{0, 174, 239, 255};

// The type names in menu order.
const std::vector<std::string> kTypeNames = {"NO FX",     "FILTER",     "REVERB",    "SYNTHVERB",
                                             "OVERDRIVE", "4BAND-FUZZ", "DISTOFUZZ", "RAGECLIP",
                                             "ST CHORUS", "PHASER",     "FLANGER",   "DELAY"};

enum Kind { K, M, B };  // knob, option menu, toggle button
// One expected control of a page, in column order. The key's %d is replaced with the strip number
// when titles are compared, and the caption is the label under the control.
struct Expected {
    const char* key;  // the controller's key of the parameter block
    const char* caption;
    Kind kind;
};

// Each type's page, from the effect pages' table and the controller's parameter keys.
const std::vector<std::vector<Expected>> kPages = {
    {},
    {{"filtertype-%d", "TYPE", M},
     {"filtercutoff-%d", "CUTOFF", K},
     {"filterres-%d", "RESONANCE", K},
     {"filterenv-%d", "ENVELOPE", K}},
    {{"rev3dry-%d", "DRY", K},
     {"rev3wet-%d", "WET", K},
     {"rev3size-%d", "ROOM SIZE", K},
     {"rev3locut-%d", "LO CUT", K},
     {"rev3hicut-%d", "HI CUT", K}},
    {{"rev1dry-%d", "DRY", K},
     {"rev1wet-%d", "WET", K},
     {"rev1size-%d", "ROOM SIZE", K},
     {"rev1filter-%d", "ABSORPTION", K}},
    {{"overdrivegain-%d", "DRIVE", K}, {"overdriveDW-%d", "DRY/WET", K}},
    {{"fuzzeqldrive-%d", "LO DRIVE", K},
     {"fuzzeqlmdrive-%d", "LO MID DRIVE", K},
     {"fuzzeqhmdrive-%d", "HI MID DRIVE", K},
     {"fuzzeqhdrive-%d", "HI DRIVE", K}},
    {{"fuzzdrive-%d", "DRIVE", K}, {"fuzzgain-%d", "GAIN", K}},
    {{"clipdrive-%d", "DRIVE", K}, {"cliptune-%d", "TUNE", K}},
    {{"chorusmix-%d", "LEVEL", K},
     {"chorusdelay-%d", "DELAY", K},
     {"chorusrate-%d", "RATE", K},
     {"chorusdepth-%d", "DEPTH", K},
     {"chorusspread-%d", "SPREAD", K}},
    {{"phaserrate-%d", "RATE", K}, {"phaserdepth-%d", "DEPTH", K}, {"phaserfeedback-%d", "FEEDBACK", K}},
    {{"flangermix-%d", "DRY/WET", K},
     {"flangerdelay-%d", "DELAY", K},
     {"flangerrate-%d", "RATE", K},
     {"flangerdepth-%d", "DEPTH", K},
     {"flangerfeedback-%d", "FEEDBACK", K}},
    {{"delayvol-%d", "VOLUME", K},
     {"delaytime-%d", "TIME", K},
     {"delayfdbk-%d", "FEEDBACK", K},
     {"delaytune-%d", "FILTER", K},
     {"delayping-%d", "PINGPONG", B},
     {"delaysync-%d", "SYNC", B}},
};

// A listener that records like the editor double's and edits the plug-in's parameter like
// the editor does, so that what the view reads back afterwards is the new value.
class EditingListener : public RecordingListener {
public:
    explicit EditingListener(RecordingPlugin& plugin) : plugin_(plugin) {}
    // Records the change first, then performs it on the plug-in with the control's normalized
    // value. A later sync therefore reads the edited value back from the plug-in.
    void valueChanged(CControl* c) override {
        RecordingListener::valueChanged(c);
        plugin_.performEdit(c->getTag(), c->getValueNormalized());
    }

private:
    RecordingPlugin& plugin_;
};

class EditingEditor : public FakeEditor {
public:
    EditingListener editing{recordingPlugin};
    // Controls the view creates through this editor report to `editing`, so every edit is both
    // logged and written to the recording plug-in.
    IControlListener* controlListener() override { return &editing; }
};

double typeValue(int type) {
    // The type index normalized over the 12 menu entries. DELAY (11) gives 1.0 and REVERB (2)
    // gives 2/11 ≈ 0.182.
    return type / 11.0;
}
int typeParameter(int slot) {
    // The slot's type parameter: 338 + 16·slot + strip, so with strip 5 the three slots use 343,
    // 359 and 375.
    return 338 + 16 * slot + kStrip;
}

class FxViewTest : public ControlFrameTest {
protected:
    FxViewTest() {
        // 460 × 220 holds the effect area, which spans (10, 10) to (442, 199).
        frameWidth = 460;
        frameHeight = 220;
    }
    void SetUp() override {
        ControlFrameTest::SetUp();
        // Set after the base SetUp has made the frame, and cleared in TearDown before the base's
        // teardown.
        fxEditor.editorFrame = frame;
    }
    void TearDown() override {
        fxEditor.editorFrame = nullptr;
        ControlFrameTest::TearDown();
    }
    FxView* build() {
        fx = add(new FxView(CRect(kL, kT, kL + kW, kT + kH), fxEditor, kStrip));
        return fx;
    }
    RecordingPlugin& plug() { return fxEditor.recordingPlugin; }
    EditingListener& heard() { return fxEditor.editing; }

    // Chooses entry `index` of a slot's type menu the way a user does: pop up, arrows (which
    // pass over disabled entries), Return.
    void chooseType(int slot, int index) {
        // Asserts the entry is enabled, since arrow keys cannot land on a disabled one.
        COptionMenu* menu = fx->getTypeMenu(slot);
        ASSERT_TRUE(menu->getEntry(index)->isEnabled());
        ASSERT_TRUE(menu->popup());
        // One down press for each enabled entry from 0 up to `index`, because the arrows pass over
        // disabled entries. For example, index 11 with entry 2 disabled takes 11 presses.
        for (int i = 0; i <= index; ++i)
            if (menu->getEntry(i)->isEnabled())
                window().keyDown(VstKeyCode{0, VKEY_DOWN, 0});
        window().keyDown(VstKeyCode{0, VKEY_RETURN, 0});
        // Return must have chosen the entry and closed the menu.
        ASSERT_FALSE(menu->isPopupOpen());
    }
    std::vector<int> disabledEntries(int slot) const {
        std::vector<int> out;
        COptionMenu* menu = fx->getTypeMenu(slot);
        for (int t = 0; t < menu->getNbEntries(); ++t)
            if (!menu->getEntry(t)->isEnabled())
                out.push_back(t);
        return out;
    }
    std::vector<int> shownTypes() const { return {fx->getShownType(0), fx->getShownType(1), fx->getShownType(2)}; }

    EditingEditor fxEditor;
    FxView* fx = nullptr;
};

TEST_F(FxViewTest, WithoutValuesEverySlotShowsNoEffectAndEveryEntryIsOffered) {
    // With no plug-in to read, every slot falls back to type 0 and the first tab.
    fxEditor.plug = nullptr;
    build();
    EXPECT_EQ(shownTypes(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(fx->getTabView()->getSelectedTab(), 0);
    for (int k = 0; k < 3; ++k) {
        COptionMenu* menu = fx->getTypeMenu(k);
        ASSERT_EQ(menu->getNbEntries(), 12);
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ(menu->getEntry(t)->getTitle(), kTypeNames[static_cast<size_t>(t)]);
        EXPECT_TRUE(disabledEntries(k).empty());
        // Menu tags are 343, 359 and 375, and bypass tags are 391, 407 and 423 (386 + 16k + 5).
        EXPECT_EQ(menu->getTag(), typeParameter(k));
        EXPECT_EQ(fx->getBypassBox(k)->getTag(), 386 + 16 * k + kStrip);
        EXPECT_EQ(fx->getBypassBox(k)->getTitle(), "bypass");
        EXPECT_EQ(fxEditor.registry[static_cast<size_t>(typeParameter(k))], menu);
        EXPECT_EQ(fxEditor.registry[static_cast<size_t>(386 + 16 * k + kStrip)], fx->getBypassBox(k));
    }
    // Only the menus and boxes are registered: no effect page shows.
    EXPECT_EQ(std::count_if(fxEditor.registry.begin(), fxEditor.registry.end(), [](CControl* c) { return c; }), 6);
    // The tab view reports under 456 (451 + strip).
    EXPECT_EQ(fx->getTabView()->getTag(), 451 + kStrip);
}

TEST_F(FxViewTest, EachSlotShowsItsTypesPageAndOtherSlotsCannotChooseThatType) {
    plug().values[static_cast<size_t>(typeParameter(0))] = typeValue(2);   // REVERB
    plug().values[static_cast<size_t>(typeParameter(1))] = typeValue(11);  // DELAY
    // A tab value of 0.5 selects the middle of the three tabs. The bypass tag 386 + 16 + 5 = 407
    // belongs to slot 2.
    plug().values[451 + kStrip] = 0.5;                                     // tab "FX 2"
    plug().values[386 + 16 + kStrip] = 1.0;                                // slot 2 bypassed
    plug().values[467 + kStrip] = 0.3;                                     // reverb dry
    build();
    EXPECT_EQ(shownTypes(), (std::vector<int>{2, 11, 0}));
    // In every slot, exactly the page of its shown type is visible.
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ(fx->getTypePage(k, t)->isVisible(), t == fx->getShownType(k)) << k << "," << t;
    EXPECT_EQ(fx->getTabView()->getSelectedTab(), 1);
    EXPECT_EQ(fx->getTypeMenu(0)->getCurrentIndex(), 2);
    EXPECT_EQ(fx->getTypeMenu(1)->getCurrentIndex(), 11);
    EXPECT_EQ(fx->getBypassBox(1)->getValue(), 1.f);
    EXPECT_EQ(fx->getBypassBox(0)->getValue(), 0.f);
    // REVERB is taken by slot 1 and DELAY by slot 2; "NO FX" stays free everywhere.
    EXPECT_EQ(disabledEntries(0), (std::vector<int>{11}));
    EXPECT_EQ(disabledEntries(1), (std::vector<int>{2}));
    EXPECT_EQ(disabledEntries(2), (std::vector<int>{2, 11}));
    // The showing pages' controls are registered with the plug-in's values.
    auto* dry = dynamic_cast<Knob*>(fxEditor.registry[467 + kStrip]);
    ASSERT_NE(dry, nullptr);
    EXPECT_FLOAT_EQ(dry->getValue(), 0.3f);
    EXPECT_NE(fxEditor.registry[1107 + kStrip], nullptr);  // the delay's SYNC
    EXPECT_EQ(fxEditor.registry[819 + kStrip], nullptr);   // no filter page shows
}

TEST_F(FxViewTest, EveryEffectPageCarriesTheControlsOfItsParameterBlocks) {
    build();
    const ParameterTable& table = ParameterTable::get();
    const std::string number = std::to_string(kStrip + 1);
    for (int type = 0; type < 12; ++type) {
        const auto& expected = kPages[static_cast<size_t>(type)];
        for (int slot = 0; slot < 3; ++slot) {
            CViewContainer* page = fx->getTypePage(slot, type);
            ASSERT_NE(page, nullptr) << type;
            // Every page, including the empty NO FX page, gets the same rectangle below the type
            // menu.
            EXPECT_EQ(page->getViewSize(), CRect(0, 40, kW, kH - 17));
            auto* params = dynamic_cast<ParamContainer*>(page);
            // The NO FX page is a plain, empty, transparent container, not a parameter page.
            if (type == 0) {
                EXPECT_EQ(params, nullptr);
                EXPECT_EQ(page->getNbViews(), 0u);
                EXPECT_TRUE(page->getTransparency());
                continue;
            }
            ASSERT_NE(params, nullptr) << kTypeNames[static_cast<size_t>(type)];
            const auto& controls = params->getControls();
            ASSERT_EQ(controls.size(), expected.size()) << kTypeNames[static_cast<size_t>(type)];
            std::vector<CTextLabel*> captions;
            // Text labels that are not option menus count as captions. COptionMenu is itself a
            // CTextLabel, hence the exclusion.
            for (uint32_t i = 0; i < page->getNbViews(); ++i)
                if (auto* label = dynamic_cast<CTextLabel*>(page->getView(i));
                    label && !dynamic_cast<COptionMenu*>(label))
                    captions.push_back(label);
            ASSERT_EQ(captions.size(), expected.size());
            for (size_t n = 0; n < expected.size(); ++n) {
                const std::string what = kTypeNames[static_cast<size_t>(type)] + " control " + std::to_string(n);
                CControl* control = controls[n];
                const ParameterEntry* parameter = table.find(control->getTag());
                ASSERT_NE(parameter, nullptr) << what;
                EXPECT_EQ(parameter->key, expected[n].key) << what;
                EXPECT_EQ(parameter->strip, kStrip) << what;
                std::string title = expected[n].key;
                // The title is the key with %d replaced by the strip number, so "filtercutoff-%d"
                // becomes "filtercutoff-6".
                title.replace(title.find("%d"), 2, number);
                EXPECT_EQ(parameter->title, title) << what;
                EXPECT_EQ(control->getListener(), &heard()) << what << ": reports to the editor";

                // Column n starts at 60·n. A knob is 40 × 40 at y 20, a menu 40 × 20 at y 30, a
                // toggle 20 × 10 at y 35, and the caption 80 wide at y 60. For n = 1, the knob
                // spans 120 to 160 and its caption 100 to 180, both centred on 140.
                const double x = 60.0 * static_cast<double>(n);
                switch (expected[n].kind) {
                    case K:
                        EXPECT_NE(dynamic_cast<Knob*>(control), nullptr) << what;
                        EXPECT_EQ(control->getViewSize(), CRect(60 + x, 20, 100 + x, 60)) << what;
                        break;
                    case M:
                        EXPECT_NE(dynamic_cast<COptionMenu*>(control), nullptr) << what;
                        EXPECT_EQ(control->getViewSize(), CRect(60 + x, 30, 100 + x, 50)) << what;
                        break;
                    case B: {
                        auto* button = dynamic_cast<Button*>(control);
                        ASSERT_NE(button, nullptr) << what;
                        EXPECT_TRUE(button->isToggle()) << what;
                        EXPECT_EQ(control->getViewSize(), CRect(70 + x, 35, 90 + x, 45)) << what;
                        break;
                    }
                }
                EXPECT_EQ(captions[n]->getText(), expected[n].caption) << what;
                EXPECT_EQ(captions[n]->getViewSize(), CRect(40 + x, 60, 120 + x, 76)) << what;
                // Caption, control and column share one centre line.
                EXPECT_EQ(captions[n]->getViewSize().getCenter().x, control->getViewSize().getCenter().x) << what;
            }
        }
    }
}

TEST_F(FxViewTest, CaptionsAreTahomaTenUnlessTooWideForTheirColumn) {
    build();
    int smaller = 0;
    for (int type = 1; type < 12; ++type) {
        CViewContainer* page = fx->getTypePage(0, type);
        for (uint32_t i = 0; i < page->getNbViews(); ++i) {
            auto* label = dynamic_cast<CTextLabel*>(page->getView(i));
            if (!label || dynamic_cast<COptionMenu*>(label))
                continue;
            const CFontDesc* font = label->getFont();
            EXPECT_EQ(font->getName(), "Tahoma");
            const double width = font->getStringWidth(label->getText());
            // 56 is the width a caption may take without running into its neighbours.
            EXPECT_LE(width, 56) << label->getText() << " runs into its neighbours";
            if (font->getSize() < 10) {
                ++smaller;
                // Only as small as needed: at the next size up it would not fit.
                SharedPointer<CFontDesc> larger(new CFontDesc("Tahoma", font->getSize() + 0.5), true);
                EXPECT_GT(larger->getStringWidth(label->getText()), 56) << label->getText();
            }
        }
    }
    EXPECT_GT(smaller, 0) << "\"LO MID DRIVE\" is wider than a column at size 10";
    // The bypass box leaves room for its title.
    CCheckBox* bypass = fx->getBypassBox(0);
    // The bypass box must end far enough right for its title, yet within the area's 432.
    EXPECT_GE(bypass->getViewSize().right, 390);
    EXPECT_LE(bypass->getViewSize().right, kW);
}

TEST_F(FxViewTest, DelayShowsFourKnobsAndTwoSmallTogglesAndFilterOffersThreeTypes) {
    build();
    auto* delay = dynamic_cast<ParamContainer*>(fx->getTypePage(0, 11));
    ASSERT_NE(delay, nullptr);
    int knobs = 0, toggles = 0;
    for (CControl* c : delay->getControls()) {
        knobs += dynamic_cast<Knob*>(c) != nullptr;
        if (auto* b = dynamic_cast<Button*>(c)) {
            toggles += b->isToggle();
            // Each of the delay's two toggles is 20 × 10.
            EXPECT_EQ(c->getWidth(), 20);
            EXPECT_EQ(c->getHeight(), 10);
        }
    }
    EXPECT_EQ(knobs, 4);
    EXPECT_EQ(toggles, 2);

    auto* filter = dynamic_cast<ParamContainer*>(fx->getTypePage(0, 1));
    ASSERT_NE(filter, nullptr);
    // The filter page's first control is its type menu, with three entries.
    auto* types = dynamic_cast<COptionMenu*>(filter->getControls().front());
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->getNbEntries(), 3);
    EXPECT_EQ(types->getEntry(0)->getTitle(), "LP");
    EXPECT_EQ(types->getEntry(1)->getTitle(), "HP");
    EXPECT_EQ(types->getEntry(2)->getTitle(), "BP");
    // No page has a control of the delay's mix (base 1011).
    for (int type = 0; type < 12; ++type) {
        if (auto* page = dynamic_cast<ParamContainer*>(fx->getTypePage(0, type))) {
            for (CControl* c : page->getControls()) {
                // No control carries tag 1016 (1011 + strip).
                EXPECT_NE(c->getTag(), 1011 + kStrip);
            }
        }
    }
}

TEST_F(FxViewTest, ChoosingATypeEditsItsParameterAndChangesOnlyThatSlot) {
    // Slot 2 starts on REVERB, so entry 2 is disabled in the other slots from the start.
    plug().values[static_cast<size_t>(typeParameter(1))] = typeValue(2);  // REVERB in slot 2
    build();
    struct Case {
        int slot, type;
        std::vector<int> shown;
        std::vector<std::vector<int>> disabled;
    };
    // The cases run in order on one view, so each starts from the previous case's types. The first
    // puts DELAY into slot 1, after which menu 0 disables REVERB, menu 1 disables DELAY and menu 2
    // disables both.
    const Case cases[] = {
        {0, 11, {11, 2, 0}, {{2}, {11}, {2, 11}}},       // DELAY into slot 1
        {2, 1, {11, 2, 1}, {{1, 2}, {1, 11}, {2, 11}}},  // FILTER into slot 3
        {0, 0, {0, 2, 1}, {{1, 2}, {1}, {2}}},           // slot 1 back to NO FX
    };
    for (const Case& c : cases) {
        heard().clear();
        plug().clear();
        chooseType(c.slot, c.type);
        // A choice produces exactly one value change, under the slot's type tag and with typeValue
        // of the new type.
        ASSERT_EQ(heard().log.size(), 1u);
        EXPECT_EQ(heard().log[0].kind, RecordingListener::Kind::ValueChanged);
        EXPECT_EQ(heard().log[0].tag, typeParameter(c.slot));
        EXPECT_FLOAT_EQ(heard().log[0].value, static_cast<float>(typeValue(c.type)));
        EXPECT_EQ(shownTypes(), c.shown) << c.slot << " -> " << c.type;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(disabledEntries(k), c.disabled[static_cast<size_t>(k)])
                << c.slot << " -> " << c.type << " menu " << k;
    }
    // The delay page, shown while slot 1 held it, registered its controls.
    EXPECT_NE(fxEditor.registry[1027 + kStrip], nullptr);
    EXPECT_NE(fxEditor.registry[819 + kStrip], nullptr);
}

TEST_F(FxViewTest, OnlyTheTypeMenusTagsAreHandled) {
    build();
    auto* knob = dynamic_cast<Knob*>(dynamic_cast<ParamContainer*>(fx->getTypePage(0, 2))->getControls().front());
    ASSERT_NE(knob, nullptr);
    // Handing the view a knob's or a bypass box's change reports nothing and changes no slot; only
    // type menu tags are acted on.
    fx->valueChanged(knob);
    fx->valueChanged(fx->getBypassBox(0));
    EXPECT_TRUE(heard().log.empty());
    EXPECT_EQ(shownTypes(), (std::vector<int>{0, 0, 0}));
}

TEST_F(FxViewTest, SyncingFollowsTypeAndTabChangesFromOutside) {
    build();
    plug().values[static_cast<size_t>(typeParameter(2))] = typeValue(9);  // PHASER from automation
    plug().values[451 + kStrip] = 1.0;
    plug().values[1155 + kStrip] = 0.25;  // phaser depth
    // Values changed under the view take effect only once syncToParameters runs.
    EXPECT_EQ(shownTypes(), (std::vector<int>{0, 0, 0})) << "pages follow at the next sync only";
    fx->syncToParameters();
    EXPECT_EQ(shownTypes(), (std::vector<int>{0, 0, 9}));
    // A tab value of 1.0 selects the last tab, and PHASER (9) in slot 3 disables entry 9 in the
    // other menus.
    EXPECT_EQ(fx->getTabView()->getSelectedTab(), 2);
    EXPECT_EQ(disabledEntries(0), (std::vector<int>{9}));
    auto* depth = fxEditor.registry[1155 + kStrip];
    ASSERT_NE(depth, nullptr);
    EXPECT_FLOAT_EQ(depth->getValue(), 0.25f);
    // The phaser page: rate, depth, feedback.
    auto* phaser = dynamic_cast<ParamContainer*>(fx->getTypePage(2, 9));
    ASSERT_EQ(phaser->getControls().size(), 3u);
    // Controls follow the page's column order (rate, depth, feedback), not tag order: depth's tag
    // 1160 is higher than feedback's 1144.
    EXPECT_EQ(phaser->getControls()[1]->getTag(), 1155 + kStrip);
    EXPECT_EQ(phaser->getControls()[2]->getTag(), 1139 + kStrip);
}

TEST_F(FxViewTest, TabsAndBypassBoxesReportTheirOwnParameters) {
    build();
    // Header n sits at (W/3 - 2) n along the bottom edge.
    const double tabWidth = kW / 3;
    window().paintAll();
    // kW / 3 = 144, so header 2 starts at 2 × 142 = 284. The click lands 20 pixels into it, at x =
    // 324 and y = 191 in the frame.
    click(kL + 2 * (tabWidth - 2) + 20, kT + kH - 8);
    EXPECT_EQ(fx->getTabView()->getSelectedTab(), 2);
    // Selecting the tab writes its parameter to the plug-in as a begin, the value 1.0 and an end,
    // all under tag 456.
    ASSERT_EQ(plug().log.size(), 3u);
    EXPECT_EQ(plug().log[0].kind, RecordingPlugin::Kind::BeginEdit);
    EXPECT_EQ(plug().log[0].id, 451 + kStrip);
    EXPECT_EQ(plug().log[1].id, 451 + kStrip);
    EXPECT_EQ(plug().log[1].value, 1.0);
    EXPECT_EQ(plug().log[2].kind, RecordingPlugin::Kind::EndEdit);

    // The bypass box of the page that shows (slot 3).
    heard().clear();
    const CRect box = fx->getBypassBox(2)->getBoxRect();
    // The box rectangle is taken relative to the view, so the view's (10, 10) offset is added.
    click(kL + box.getCenter().x, kT + box.getCenter().y);
    ASSERT_FALSE(heard().log.empty());
    for (const auto& e : heard().log)
        EXPECT_EQ(e.tag, 418 + kStrip);
    EXPECT_EQ(heard().count(RecordingListener::Kind::ValueChanged), 1);
    EXPECT_EQ(fx->getBypassBox(2)->getValue(), 1.f);
}

TEST_F(FxViewTest, AccentColourReachesKnobsMenusButtonsAndTabs) {
    build();
    const CColor c(200, 60, 30, 200);
    fx->setAccentColor(c);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fx->getTypeMenu(k)->getFrameColor(), c);
        // A type menu keeps the accent's colour but with alpha 96 for its background.
        EXPECT_EQ(fx->getTypeMenu(k)->getBackColor(), CColor(200, 60, 30, 96));
        EXPECT_EQ(fx->getTabView()->getTabButton(k)->getFrameColor(), c);
        for (int t = 1; t < 12; ++t) {
            for (CControl* control : dynamic_cast<ParamContainer*>(fx->getTypePage(k, t))->getControls()) {
                if (auto* knob = dynamic_cast<Knob*>(control)) {
                    EXPECT_EQ(knob->getArcColor(), c);
                    EXPECT_EQ(knob->getPointerColor(), c);
                } else if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
                    // A page's option menu gets the accent at full alpha for its frame and at
                    // alpha 64 behind it.
                    EXPECT_EQ(menu->getFrameColor(), CColor(200, 60, 30, 255));
                    EXPECT_EQ(menu->getBackColor(), CColor(200, 60, 30, 64));
                } else if (auto* button = dynamic_cast<Button*>(control)) {
                    EXPECT_EQ(button->getFrameColor(), c);
                }
            }
        }
    }
}

TEST_F(FxViewTest, SlotPagesTypeMenuAndArrowShowTheirColours) {
    plug().values[static_cast<size_t>(typeParameter(0))] = typeValue(2);
    build();
    window().paintAll();
    const auto at = [&](double x, double y) {
        return window().pixel(static_cast<int>(kL + x), static_cast<int>(kT + y));
    };
    // Slot 1's page is grey 32. Slots 2 and 3 are 51 and 60, checked after selecting their tabs.
    const CColor slot1(32, 32, 32, 255);
    EXPECT_EQ(at(5, 5), slot1);
    EXPECT_EQ(at(400, 150), slot1);
    // The type menu: frame at its edge, its tinted background inside (right of the arrow).
    EXPECT_EQ(at(200, 12), kAccent);
    // Inside the type menu, right of the arrow, the background is the accent at alpha 96 over the
    // slot's grey.
    EXPECT_TRUE(near(at(300, 22), over(CColor(0, 174, 239, 96), slot1))) << show(at(300, 22));
    // The arrow: grey inside the triangle (3, 6), (10, 14), (17, 6) of the 20 x 20 mark.
    EXPECT_TRUE(near(at(116 + 10, 12 + 9), CColor(180, 180, 180, 255), 3)) << show(at(126, 21));
    // Another slot's page colour under its tab.
    fx->getTabView()->selectTab(1);
    window().paintAll();
    EXPECT_EQ(at(5, 5), CColor(51, 51, 51, 255));
    fx->getTabView()->selectTab(2);
    window().paintAll();
    EXPECT_EQ(at(5, 5), CColor(60, 60, 60, 255));
}

TEST(EffectControlLayoutTable, OptionTextsBelongToTheFilterTypeOnlyAndEveryTypeHasAPage) {
    // Only the filter type's block (819) has option texts; other blocks, such as 835, get none.
    EXPECT_EQ(EffectControlLayout::optionTexts(819), (std::vector<std::string>{"LP", "HP", "BP"}));
    EXPECT_TRUE(EffectControlLayout::optionTexts(835).empty());
    // Type indices outside 0 to 11 yield no controls.
    EXPECT_TRUE(EffectControlLayout::controls(-1).empty());
    EXPECT_TRUE(EffectControlLayout::controls(12).empty());
    std::vector<int> order;
    for (EffectType t : EffectControlLayout::pageOrder())
        order.push_back(t);
    std::sort(order.begin(), order.end());
    // pageOrder holds each of the 12 types exactly once, in whatever order.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(FxViewTest, APageSkipsUnknownKindsAndRepeatsTheLastKindPastItsList) {
    auto* page = add(new ParamContainer(CRect(0, 0, 400, 100), fxEditor, 3));
    // The kinds list holds an option menu, an unknown kind 7 and a knob, for four parameter
    // blocks, with strip 3 added to every tag.
    page->setControlKinds({kOptionMenuControl, static_cast<ControlKind>(7), kKnobControl});
    page->setOptionTexts(819, {"LP", "HP", "BP"});
    page->layoutControls({819, 835, 851, 867});
    const auto& controls = page->getControls();
    ASSERT_EQ(controls.size(), 3u);  // the unknown kind placed nothing
    EXPECT_NE(dynamic_cast<COptionMenu*>(controls[0]), nullptr);
    EXPECT_EQ(controls[1]->getTag(), 851 + 3);
    // The unknown kind placed nothing and kept the column, so block 851 takes column 1 (60 + 60 =
    // 120) with the knob kind.
    EXPECT_EQ(controls[1]->getViewSize().left, 120);       // the second column: n did not advance
    // The fourth block, 867, runs past the three kinds and reuses the last one, a knob.
    EXPECT_NE(dynamic_cast<Knob*>(controls[2]), nullptr);  // the last kind again
    EXPECT_EQ(controls[2]->getTag(), 867 + 3);
}

}  // namespace
}  // namespace skinthunder::test
