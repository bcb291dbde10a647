/*
 * Builds the editor window's left panel and then keeps pointers to the views it made so that later
 * calls can feed them. `build` creates a tab view with two pages and stores each view it needs in
 * `Views`. The MASTER page is assembled by the free functions (preset bar, knobs, meters, random
 * kit box, scope, title), and the SAMPLES page is left to the window build's sample browser
 * callback. Every other method checks its pointers, so before `build` or after `release` they do
 * nothing or return -1 or false.
 */
#include "editor/MasterPage.h"

#include <algorithm>
#include <cmath>

#include "controls/ArrowButton.h"
#include "controls/Knob2.h"
#include "controls/Oscilloscope.h"
#include "controls/PresetDisplay.h"
#include "controls/PushButton.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/Vumeter.h"
#include "editor/ActionTag.h"
#include "editor/ViewHits.h"
#include "editor/WindowBuild.h"
#include "plugin/core/ParameterTable.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// The panel's place in the main container; the tab view and page rectangles are relative to it.
constexpr CRect kLeftPanel(32, 12, 464, 217);
constexpr CRect kTabViewRect(0, 2, 432, 207);
constexpr CRect kPageRect(0, 16, 432, 205);
constexpr double kTabHeight = 17;
constexpr CColor kTabFrame(95, 95, 95, 255);
constexpr CColor kTabText(164, 164, 164, 255);
constexpr CColor kTitleColour(192, 196, 193, 255);

struct LabelPlacement {
    const char* text;
    CRect rect;
};

// The master knobs' captions, centred under them, and the random kit box's captions.
constexpr LabelPlacement kKnobLabels[] = {
    {"Volume", {18, 72, 58, 92}}, {"Tune", {58, 72, 98, 92}}, {"Vel.S", {98, 72, 138, 92}}};
constexpr LabelPlacement kRandomBoxLabels[] = {{"Undo", {128, 23, 168, 43}}, {"Redo", {160, 23, 200, 43}}};

// A transparent grey caption, owned by `parent` once added.
CTextLabel* addLabel(CViewContainer& parent, const LabelPlacement& place, CFontDesc* font, CHoriTxtAlign align) {
    auto* label = new CTextLabel(place.rect, place.text);
    label->setTransparency(true);
    label->setFont(font);
    label->setFontColor(colours::kLabelGrey);
    label->setHoriAlign(align);
    parent.addView(label);
    return label;
}

// The knob's tag is the parameter id, its first value is read from the parameter, and it reports
// to the build's listener.
Knob2* addMasterKnob(WindowBuild& build, CViewContainer& page, const CRect& rect, int32_t id) {
    auto* knob = new Knob2(rect, build.listener, id);
    knob->setValue(static_cast<float>(build.readParam(id)));
    knob->hideValueText();
    page.addView(knob);
    build.editor.registerControl(knob);
    return knob;
}

PushButton* addIconButton(WindowBuild& build, CViewContainer& parent, const CPoint& origin, CBitmap* icon,
                          const EditorAction& action, const char* tooltip) {
    // A null icon gives a zero-sized button.
    const CPoint size = icon ? icon->getSize() : CPoint();
    // Tag -1: the button does its work through its click action, not by tag.
    auto* button = new PushButton(CRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y), &build.editor, -1);
    button->setBitmap(icon);
    button->setPressedBitmap(icon);
    button->setAlphaValue(0.4f);
    button->setTooltipText(tooltip);
    button->setClickAction(action);
    parent.addView(button);
    return button;
}

// Lays out the bar in page coordinates. Its background is the accent colour at alpha 64, the same
// alpha `setColour` uses later.
void buildPresetBar(WindowBuild& build, MasterPage::Views& views, CViewContainer& page) {
    auto* bar = new UnitContainer(CRect(8, 6, 422, 33));
    bar->setBackColor(colours::kAccent.withAlpha(64));
    views.presetBar = bar;

    auto* previous = new ArrowButton(CRect(4, -1, 16, 29), &build.editor, 0);
    previous->setDirection(ArrowButton::kLeft);
    previous->setClickAction(build.actions.previousPreset);
    bar->addView(previous);

    auto* next = new ArrowButton(CRect(16, -1, 28, 29), &build.editor, 0);
    next->setDirection(ArrowButton::kRight);
    next->setClickAction(build.actions.nextPreset);
    bar->addView(next);

    // The only arrow without a click action: it reaches the editor by its tag,
    // `kPresetMenuArrowAction`.
    auto* arrow = new ArrowButton(CRect(340, 2, 358, 28), &build.editor, kPresetMenuArrowAction);
    arrow->setDirection(ArrowButton::kDown);
    bar->addView(arrow);
    views.presetMenuArrow = arrow;

    auto* display = new PresetDisplay(CRect(34, 0, 338, 26), &build.editor);
    bar->addView(display);
    views.presetDisplay = display;

    // The bar is added before the icons, so they draw above it.
    page.addView(bar);
    // The icons lie on the page, over the bar's right end.
    addIconButton(build, page, CPoint(364, 4), build.loadIcon, build.actions.choosePresetFile, "Load Preset");
    addIconButton(build, page, CPoint(390, 4), build.saveIcon, build.actions.savePresetAs, "save Preset");
}

// The undo and redo buttons are 16-pixel squares; their 40-wide captions are centred on them. Undo
// spans 140 to 156 and its caption 128 to 168, both centred on 148.
void buildRandomKitBox(WindowBuild& build, CViewContainer& page) {
    auto* box = new UnitContainer(CRect(8, 120, 420, 163));

    // Tagged with the random kit parameter and reporting to the editor.
    auto* randomKit = new PushButton(CRect(15, 10, 115, 34), &build.editor, param::kRandomKit);
    randomKit->setBitmap(noBitmap().get());
    randomKit->setText("RANDOM KIT !");
    randomKit->setTextColor(kWhiteCColor);
    box->addView(randomKit);

    auto* undo = new PushButton(CRect(140, 11, 156, 27), &build.editor, -1);
    undo->setClickAction(build.actions.requestUndoRandom);
    box->addView(undo);
    auto* redo = new PushButton(CRect(172, 11, 188, 27), &build.editor, -1);
    redo->setClickAction(build.actions.requestRedoRandom);
    box->addView(redo);

    for (const LabelPlacement& label : kRandomBoxLabels)
        addLabel(*box, label, build.fonts.masterLabel.get(), kCenterText);
    page.addView(box);
}

void buildMasterPage(WindowBuild& build, MasterPage::Views& views, CViewContainer& page) {
    buildPresetBar(build, views, page);

    // 36-pixel knobs 40 apart; each 40-wide caption in kKnobLabels is centred on one of them (knob
    // 20 to 56 and caption 18 to 58 both centre on 38).
    views.masterVolume = addMasterKnob(build, page, CRect(20, 42, 56, 78), param::kMasterVolume);
    views.masterTune = addMasterKnob(build, page, CRect(60, 42, 96, 78), param::kTune);
    views.velocitySensitivity = addMasterKnob(build, page, CRect(100, 42, 136, 78), param::kVeloSens);
    for (const LabelPlacement& label : kKnobLabels)
        addLabel(page, label, build.fonts.masterLabel.get(), kCenterText);

    // Two 10-pixel bars stacked: the left channel above, the right below, matching channels 0 and
    // 1 in `showMeterPeak`.
    views.leftMeter = new Vumeter(CRect(10, 94, 420, 104));
    views.leftMeter->setBarColor(colours::kAccent);
    page.addView(views.leftMeter);
    views.rightMeter = new Vumeter(CRect(10, 104, 420, 114));
    views.rightMeter->setBarColor(colours::kAccent);
    page.addView(views.rightMeter);

    buildRandomKitBox(build, page);

    auto* scopeBox = new UnitContainer(CRect(160, 42, 422, 82));
    auto* scope = new Oscilloscope(CRect(0, 0, 262, 40));
    scope->setMode(1.0f);
    scope->setTraceColor(colours::kAccent);
    scopeBox->addView(scope);
    page.addView(scopeBox);
    views.masterScope = scope;

    // The title starts at x = 250 unless the face the kit maps the title font to is too wide
    // for the random kit box: then it moves left so that the whole word shows inside the box.
    constexpr const char* kTitle = "SKINTHUNDER";
    constexpr double kTitleLeft = 250;
    // The random kit box's right edge (420) less an 8-pixel margin.
    constexpr double kTitleLimit = 420 - 8;
    const double titleWidth = build.fonts.title->getStringWidth(kTitle);
    // For example, a 150-pixel title gives floor(412 - 150) = 262, so it stays at 250; a 180-pixel
    // one moves to 232.
    const double titleLeft = std::min(kTitleLeft, std::floor(kTitleLimit - titleWidth));
    auto* title = new CTextLabel(CRect(titleLeft, 124, titleLeft + 280, 160), kTitle);
    title->setTransparency(true);
    title->setFont(build.fonts.title.get());
    title->setHoriAlign(kLeftText);
    title->setFontColor(kTitleColour);
    page.addView(title);
}

}  // namespace

void MasterPage::build(WindowBuild& build) {
    // Clears pointers left from an earlier build before new ones are stored.
    views_ = Views{};
    Views& views = views_;
    auto* panel = new UnitContainer(kLeftPanel);

    auto* tabs = new TabView(kTabViewRect, &build.editor, param::kLeftTab);
    tabs->setTransparency(true);
    tabs->setAlphaValue(0.9f);
    tabs->setTabFrameColor(kTabFrame);
    tabs->setTabFont(build.fonts.tab.get());
    tabs->setTabTextColor(kTabText);
    // Each tab is half the panel plus 1.5: 432 x 0.5 + 1.5 = 217.5 pixels wide.
    tabs->setTabSize(kLeftPanel.getWidth() * 0.5 + 1.5, kTabHeight);
    tabs->placeTabsOnTop();
    views.leftTabView = tabs;

    auto* master = new CViewContainer(kPageRect);
    master->setTransparency(true);
    buildMasterPage(build, views, *master);

    auto* samples = new CViewContainer(kPageRect);
    views.samplesPage = samples;
    // Without the callback the SAMPLES page stays empty.
    if (build.buildSampleBrowser)
        build.buildSampleBrowser(*samples);

    tabs->addTab(master, "MASTER");
    tabs->addTab(samples, "SAMPLES");
    // Both tabs are added first, so the count is 2: a value of 0.5 rounds to tab 1 and 0.4 to tab
    // 0.
    const auto shown = static_cast<int32_t>(std::lround(build.readParam(param::kLeftTab) * (tabs->getTabCount() - 1)));
    tabs->selectTab(shown);
    panel->addView(tabs);
    build.main.addView(panel);
}

int32_t MasterPage::shownTab(double value) const {
    const TabView* tabs = views_.leftTabView;
    // Uses the same rounding as `build` and `followParameter`, so all three agree on the page.
    return tabs ? static_cast<int32_t>(std::lround((tabs->getTabCount() - 1) * value)) : -1;
}

bool MasterPage::followParameter(int32_t id, float value) {
    TabView* tabs = views_.leftTabView;
    // The tab view is recognised by its tag, the left tab parameter's id.
    if (!tabs || tabs->getTag() != id)
        return false;
    // A non-finite value still claims the parameter (true) but leaves the shown tab as it is.
    if (std::isfinite(value))
        tabs->selectTab(static_cast<int32_t>(std::lround((tabs->getTabCount() - 1) * value)));
    return true;
}

bool MasterPage::hits(const CPoint& where) const {
    return hitsShown(views_.leftTabView, where);
}

bool MasterPage::hitsPresetName(const CPoint& where) const {
    return hitsShown(views_.presetDisplay, where);
}

void MasterPage::collectKnobs(std::vector<Knob2*>& knobs) const {
    if (!views_.leftTabView)
        return;
    // Page 0 is the MASTER page; the search descends into its nested containers, and the SAMPLES
    // page is not searched.
    if (auto* master = dynamic_cast<CViewContainer*>(views_.leftTabView->getPage(0)))
        master->getChildViewsOfType<Knob2>(knobs, true);
}

void MasterPage::showMeterPeak(int32_t channel, float peak) {
    // Any channel other than 0 or 1 is ignored.
    Vumeter* meter = channel == 0 ? views_.leftMeter : (channel == 1 ? views_.rightMeter : nullptr);
    if (meter)
        meter->addPeak(peak);
}

void MasterPage::addScopeData(const int8_t* samples, int32_t count) {
    if (views_.masterScope)
        views_.masterScope->addScopeData(samples, count);
}

void MasterPage::setColour(const CColor& colour) {
    if (views_.leftMeter)
        views_.leftMeter->setBarColor(colour);
    if (views_.rightMeter)
        views_.rightMeter->setBarColor(colour);
    if (views_.masterScope)
        views_.masterScope->setTraceColor(colour);

    // Knobs are looked for among the page's direct children, where `addMasterKnob` puts all three.
    // Buttons are searched recursively, which also reaches those inside the preset bar and the
    // random kit box.
    auto* master = views_.leftTabView ? dynamic_cast<CViewContainer*>(views_.leftTabView->getPage(0)) : nullptr;
    if (!master)
        return;
    for (uint32_t i = 0; i < master->getNbViews(); ++i) {
        if (auto* knob = dynamic_cast<Knob2*>(master->getView(i))) {
            knob->setArcColor(colour);
            knob->invalid();
        }
    }
    std::vector<PushButton*> buttons;
    master->getChildViewsOfType<PushButton>(buttons, true);
    for (PushButton* button : buttons) {
        button->setFrameColor(colour);
        button->invalid();
    }
    if (views_.presetBar)
        views_.presetBar->setBackColor(colour.withAlpha(64));
}

}  // namespace skinthunder
