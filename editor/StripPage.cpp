/*
 * Builds the strip panel once per window: a UnitContainer at the panel's rectangle holding a
 * three-page TabView, whose pages the three builders here fill before the panel is added to the
 * main container. Each builder creates its views, adds them to its page and stores the raw
 * pointers in the Views struct, which StripPage keeps until release; StripPageRefresh later points
 * the same views at whichever strip is selected. Menus and tab take tags made from parameter
 * bases, with the strip part taken from build.selectedStrip for the strip-setting menus, so the
 * values read at build match the strip first shown.
 */
#include "editor/StripPage.h"

#include <string>

#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/FxView.h"
#include "controls/LoopView.h"
#include "controls/PlayHead.h"
#include "controls/ScrollBar.h"
#include "controls/SimpleDisplay.h"
#include "controls/StatusBar.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/WaveformDisplay.h"
#include "editor/WindowBuild.h"
#include "plugin/core/ParameterTable.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

// Each row gives the menu's rectangle on the SAMPLE EDIT page, its parameter base, its entries,
// how many of them are used (at most four, the size of the entries array) and whether it shows at
// build. Only resample mode and play mode start visible; showStripSettings decides the other four.
const StripSettingMenuLayout kStripSettingMenus[6] = {
    {4, 8, 52, 28, param::kResampleMode, {"OLDSKL", "NORMAL"}, 2, true},
    {4, 36, 52, 56, param::kPlayMode, {"GATE", "TRIGGER", "ONESHOT"}, 3, true},
    {4, 64, 52, 84, param::kStripMode, {"DRUM", "BREAK"}, 2, false},
    {4, 90, 52, 110, param::kLoop, {"NOLOOP", "LOOP FW"}, 2, false},
    {4, 116, 52, 136, param::kStretchMode, {"REPITCH", "NONE"}, 2, false},
    {4, 142, 52, 162, param::kBarLength, {"1 BAR", "2 BAR", "4 BAR", "8 BAR"}, 4, false},
};

namespace {

// In main-container coordinates, 432 by 205 pixels; the tab view and pages below are placed inside
// it.
constexpr CRect kStripPanel(464, 12, 896, 217);
constexpr CRect kTabViewRect(0, 2, 432, 207);
// Every page is 432 by 189 pixels, starting 16 pixels down so that the tab row drawn on top stays
// clear.
constexpr CRect kPageRect(0, 16, 432, 205);
constexpr double kTabHeight = 17;
constexpr CColor kTabFrame(95, 95, 95, 255);
constexpr CColor kTabText(164, 164, 164, 255);
// Shared by the waveform, loop view and play head, so the three cover the same area; the latter
// two are added after the waveform and lie above it.
constexpr CRect kWaveformRect(55, 4, 431, 140);

// Sixteen entries in bus order, OUT1 first.
void addOutputEntries(COptionMenu& menu) {
    for (int32_t bus = 1; bus <= 16; ++bus)
        menu.addEntry("OUT" + std::to_string(bus));
}

void buildSampleEditPage(WindowBuild& build, StripPage::Views& views, CViewContainer& page) {
    // Added first so that it lies beneath every later view of the page.
    page.addView(new UnitContainer(CRect(55, 2, 431, 166)));

    auto* waveform = new WaveformDisplay(kWaveformRect, build.editor);
    waveform->setWaveColor(colours::kAccent);
    page.addView(waveform);
    views.waveform = waveform;

    // Takes the waveform by reference, so it can only be built once the waveform exists.
    auto* loop = new LoopView(kWaveformRect, *waveform, build.listener);
    page.addView(loop);
    views.loopView = loop;

    auto* scroll = new ScrollBar(CRect(55, 140, 431, 145), *waveform);
    page.addView(scroll);
    views.scrollBar = scroll;

    auto* status = new StatusBar(CRect(55, 145, 431, 165), *waveform);
    page.addView(status);
    views.statusBar = status;
    // Starts the waveform on the strip selected at build; StripPage::showStrip points it at
    // another strip later.
    waveform->showStrip(build.selectedStrip);

    auto* name = new SimpleDisplay(CRect(55, 164, 455, 188));
    name->setFont(smallTextFont());
    name->setText("No Sample");
    page.addView(name);
    views.sampleName = name;

    auto* playHead = new PlayHead(kWaveformRect);
    page.addView(playHead);
    views.playHead = playHead;

    for (int32_t m = 0; m < kStripSettingMenuCount; ++m) {
        const StripSettingMenuLayout& layout = kStripSettingMenus[m];
        // A tag is the menu's parameter base plus the strip number, so with strip 3 selected the
        // play-mode menu drives param::kPlayMode + 3, and the menu starts at that parameter's
        // normalised value.
        const int32_t tag = layout.parameterBase + build.selectedStrip;
        auto* menu = new COptionMenu(CRect(layout.left, layout.top, layout.right, layout.bottom), build.listener, tag);
        menu->setFrameColor(colours::kStripMenuFrame);
        menu->setBackColor(colours::kStripMenuBack);
        menu->setFrameWidth(1);
        menu->setFont(build.fonts.stripMenu.get());
        for (int32_t e = 0; e < layout.entryCount; ++e)
            menu->addEntry(layout.entries[e]);
        menu->setValueNormalized(static_cast<float>(build.readParam(tag)));
        menu->setVisible(layout.shownAtBuild);
        page.addView(menu);
        views.stripSettingMenus[m] = menu;
    }
}

void buildEffectsPage(WindowBuild& build, StripPage::Views& views, CViewContainer& page) {
    // The tab view stands 2 pixels into the panel, so its pages reach 2 pixels past the
    // panel's bottom edge: the effect views end at the panel's edge, so that the row of their
    // tabs along their bottom shows whole.
    const CCoord overhang = kTabViewRect.bottom - kStripPanel.getHeight();
    // The overhang is 207 - 205 = 2 pixels, so each effect view is 432 by 187 pixels instead of
    // the page's 189.
    const CRect area(0, 0, kPageRect.getWidth(), kPageRect.getHeight() - overhang);
    // One effect view per strip, all hidden here; selectStrip shows exactly one of them.
    for (int32_t s = 0; s < kStripCount; ++s) {
        auto* fx = new FxView(area, build.editor, s);
        // A missing tab font leaves the effect view's own tab font in place.
        if (build.fonts.tab)
            fx->getTabView()->setTabFont(build.fonts.tab.get());
        fx->setVisible(false);
        page.addView(fx);
        views.fxViews[s] = fx;
    }
}

// The STRIP INFO page: captions on the left, the selected strip's values beside them.
struct InfoRow {
    const char* caption;
    double top;
};
// Rows start 24 pixels apart and are 22 pixels tall, leaving a 2-pixel gap; captions fill x 4 to
// 104 and values x 108 to 288.
constexpr InfoRow kInfoRows[] = {
    {"Strip 1 : ", 8}, {"Sample Name : ", 32}, {"Random Folder : ", 56}, {"Audio Out : ", 80}, {"MIDI ASSIGN : ", 104}};
constexpr double kRowHeight = 22;

CTextLabel* addCaption(CViewContainer& page, const InfoRow& row) {
    auto* caption = new CTextLabel(CRect(4, row.top, 104, row.top + kRowHeight), row.caption);
    caption->setHoriAlign(kLeftText);
    page.addView(caption);
    return caption;
}

CTextLabel* addValue(CViewContainer& page, double top) {
    auto* value = new CTextLabel(CRect(108, top, 288, top + kRowHeight));
    value->setFrameColor(colours::kGrey);
    value->setHoriAlign(kLeftText);
    value->setTextInset(CPoint(2, 0));
    page.addView(value);
    return value;
}

void buildInfoPage(WindowBuild& build, StripPage::Views& views, CViewContainer& page) {
    views.stripCaption = addCaption(page, kInfoRows[0]);
    views.stripNameAndMode = addValue(page, kInfoRows[0].top);

    addCaption(page, kInfoRows[1]);
    views.sampleFileName = addValue(page, kInfoRows[1].top);
    // The button takes the icon's size; with no icon it is a zero-size button at (294, 32).
    const CPoint icon = build.loadIcon ? build.loadIcon->getSize() : CPoint();
    // The -1 tag is a placeholder until showStrip sets kLoadSampleAction plus the strip.
    auto* load = new Button(CRect(294, 32, 294 + icon.x, 32 + icon.y), build.listener, -1);
    load->setBitmap(build.loadIcon);
    load->setPressedBitmap(build.loadIcon);
    load->setAlphaValue(0.7f);
    load->setTooltipText("Load Sample");
    page.addView(load);
    views.loadSampleButton = load;

    addCaption(page, kInfoRows[2]);
    views.randomFolderName = addValue(page, kInfoRows[2].top);
    auto* folder = new FolderButton(CRect(294, 58, 312, 72), build.listener, -1);
    page.addView(folder);
    views.randomFolderButton = folder;

    addCaption(page, kInfoRows[3]);
    // Tagged -1 until showStrip tags it with param::kOutIndex plus the strip shown.
    auto* output = new COptionMenu(CRect(108, 80, 198, 102), build.listener, -1);
    output->setFrameColor(colours::kGrey);
    addOutputEntries(*output);
    page.addView(output);
    views.outputMenu = output;

    addCaption(page, kInfoRows[4]);
    // Starts empty; showAssignedNotes fills it.
    auto* notes = new CTextLabel(CRect(108, 104, 208, 126));
    notes->setHoriAlign(kLeftText);
    page.addView(notes);
    views.assignedNotes = notes;
}

}  // namespace

void StripPage::build(WindowBuild& build) {
    // Clears every pointer left from a previous window before new ones are stored.
    views_ = Views{};
    Views& views = views_;
    auto* panel = new UnitContainer(kStripPanel);

    // Tagged with the first strip's tab parameter; showStrip retags it with param::kTabStrip plus
    // the strip shown.
    auto* tabs = new TabView(kTabViewRect, &build.editor, param::kTabStrip);
    tabs->setTransparency(true);
    tabs->setAlphaValue(0.9f);
    tabs->setTabFrameColor(kTabFrame);
    tabs->setTabFont(build.fonts.tab.get());
    tabs->setTabTextColor(kTabText);
    // Each tab is 432 / 3 + 1.5 = 145.5 pixels wide and 17 tall.
    tabs->setTabSize(kStripPanel.getWidth() / 3 + 1.5, kTabHeight);
    tabs->placeTabsOnTop();
    views.stripTabView = tabs;

    auto* sampleEdit = new CViewContainer(kPageRect);
    sampleEdit->setTransparency(true);
    buildSampleEditPage(build, views, *sampleEdit);

    auto* effects = new CViewContainer(kPageRect);
    effects->setTransparency(true);
    effects->setBackgroundColor(CColor(255, 0, 0, 255));
    buildEffectsPage(build, views, *effects);

    auto* info = new CViewContainer(kPageRect);
    buildInfoPage(build, views, *info);

    // The order fixes the tab indexes: 0 SAMPLE EDIT, 1 STRIP FX, 2 STRIP INFO; followParameter
    // and waveformPageAt take index 0 as the SAMPLE EDIT page.
    tabs->addTab(sampleEdit, "SAMPLE EDIT");
    tabs->addTab(effects, "STRIP FX");
    tabs->addTab(info, "STRIP INFO");
    tabs->selectTab(0);
    panel->addView(tabs);
    build.main.addView(panel);
}

}  // namespace skinthunder
