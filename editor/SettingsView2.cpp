/*
 * Builds the settings overlay: a title bar with close and help buttons above a five-page tab view
 * whose pages hold controls for plugin parameters. Each parameter control gets the editor's
 * control listener, starts from the plugin's normalized value and is passed to
 * editor_.registerControl; plain buttons run the WindowActions given. The view size menu alone
 * reports to this view: valueChanged turns its chosen entry into a zoom factor through the Zoom
 * callbacks, and refreshSettingsView shows the current factor as a percentage.
 */
#include "editor/SettingsView2.h"

#include <cmath>
#include <string>

#include "controls/ControlsToEditor.h"
#include "controls/MidiAssignator2.h"
#include "controls/MiniSlider.h"
#include "controls/PushButton.h"
#include "controls/TabView.h"
#include "editor/MyBitmap.h"
#include "editor/WindowBuild.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/ParameterTable.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kButtonText(200, 200, 200, 255);
constexpr CColor kTabBack(48, 48, 48, 255);
constexpr CColor kTabText(164, 164, 164, 255);
constexpr const char* kVersionText = "Skinthunder v1.1.0.2655";

// "TAHOMA" 23 bold for the title and "TAHOMA" 20 bold for the ABOUT page, shared by every panel.
CFontDesc* titleFont() {
    // Created on the first call and kept for the life of the program, so every panel gets the same
    // font object.
    static const SharedPointer<CFontDesc> font = makeOwned<CFontDesc>("TAHOMA", 23, kBoldFace);
    return font.get();
}

CFontDesc* aboutFont() {
    static const SharedPointer<CFontDesc> font = makeOwned<CFontDesc>("TAHOMA", 20, kBoldFace);
    return font.get();
}

struct ZoomEntry {
    const char* title;
    double factor;
};
// valueChanged compares the chosen entry's title with these to find the factor; a title matching
// several entries would take the last one's factor.
constexpr ZoomEntry kZoomEntries[] = {{"75%", 0.75}, {"100%", 1.0},  {"125%", 1.25},
                                      {"150%", 1.5}, {"175%", 1.75}, {"200%", 2.0}};

CTextLabel* addCaption(CViewContainer& page, const CRect& rect, const char* text, CHoriTxtAlign align = kLeftText) {
    auto* caption = new CTextLabel(rect, text);
    caption->setTransparency(true);
    caption->setHoriAlign(align);
    page.addView(caption);
    return caption;
}

PushButton* addPlainButton(ControlsToEditor& editor, CViewContainer& page, const CRect& rect,
                           const EditorAction& action) {
    auto* button = new PushButton(rect, &editor, -1);
    button->setClickAction(action);
    page.addView(button);
    return button;
}

}  // namespace

// Built in this order because the stored tab can only be selected once all five pages are added.
SettingsView2::SettingsView2(const CRect& size, ControlsToEditor& editor, const WindowActions& actions, Zoom zoom)
    : CViewContainer(size), editor_(editor), zoom_(std::move(zoom)) {
    const double width = size.getWidth();
    const double height = size.getHeight();
    setBackgroundColor(kBlackCColor);
    setAlphaValue(0.92f);

    auto* title = new CTextLabel(CRect(0, 0, width, 34), "SETTINGS");
    title->setAlphaValue(0.4f);
    title->setBackColor(kGreyCColor);
    title->setFont(titleFont());
    title->setHoriAlign(kCenterText);
    addView(title);

    const SharedPointer<MyBitmap> quit(loadBitmap("quit.png"), true);
    quit->addScaledImage("quit_1.5x.png");
    quit->addScaledImage("quit_2x.png");
    const SharedPointer<MyBitmap> quitPressed(loadBitmap("quit_pressed.png"), true);
    quitPressed->addScaledImage("quit_pressed_1.5x.png");
    quitPressed->addScaledImage("quit_pressed_2x.png");
    // A 24 x 24 rectangle by default; when quit.png loaded with a width, the button takes the
    // bitmap's size, and only without it does it show the text X.
    CRect closeRect(width - 30, 6, width - 6, 30);
    if (quit->getWidth() > 0)
        closeRect = CRect(width - 30, 6, width - 30 + quit->getWidth(), 6 + quit->getHeight());
    closeButton_ = new PushButton(closeRect, &editor, -1);
    if (!(quit->getWidth() > 0)) {
        closeButton_->setText("X");
        closeButton_->setTextColor(kButtonText);
    }
    closeButton_->setBitmap(quit.get());
    closeButton_->setPressedBitmap(quitPressed.get());
    closeButton_->setClickAction(actions.hideSettingsView);
    addView(closeButton_);

    auto* help = new PushButton(CRect(8, 6, 32, 30), &editor, -1);
    help->setText("?");
    help->setTextColor(kButtonText);
    help->setClickAction(actions.openManual);
    addView(help);

    tabView_ = new TabView(CRect(0, kTabBarHeight, width, height), &editor, param::kTabSettings);
    tabView_->setBackgroundColor(kTabBack);
    tabView_->setAlphaValue(0.9f);
    tabView_->setTabFrameColor(colours::kAccent);
    tabView_->setTabFont(makeOwned<CFontDesc>("Tahoma", 12).get());
    tabView_->setTabTextColor(kTabText);
    // Five tabs of width / 5 + 1.5 each span slightly more than the full width.
    tabView_->setTabSize(width / 5 + 1.5, 33);
    tabView_->placeTabsOnTop();
    addView(tabView_);

    const CRect pageRect(0, kTabBarHeight, width, height);
    // Every page fills the same rectangle below the tab bar and is transparent so the tab view's
    // background shows through.
    const auto makePage = [&pageRect] {
        auto* page = new CViewContainer(pageRect);
        page->setTransparency(true);
        return page;
    };
    CViewContainer* global = makePage();
    buildGlobalPage(*global, actions);
    CViewContainer* graphics = makePage();
    buildGraphicsPage(*graphics, actions);
    CViewContainer* sounds = makePage();
    buildSoundsPage(*sounds);
    CViewContainer* midi = makePage();
    buildMidiPage(*midi);
    CViewContainer* about = makePage();
    buildAboutPage(*about, actions);
    tabView_->addTab(global, "GLOBAL");
    tabView_->addTab(graphics, "GRAPHICS");
    tabView_->addTab(sounds, "SOUNDS");
    tabView_->addTab(midi, "MIDI");
    tabView_->addTab(about, "ABOUT");
    // The stored tab is normalized over the tab count: with five tabs, 0.5 gives lround(4 x 0.5) =
    // 2, the SOUNDS page; without a plugin readParam gives 0, the GLOBAL page.
    tabView_->selectTab(
        static_cast<int32_t>(std::lround((tabView_->getTabCount() - 1) * readParam(param::kTabSettings))));
}

double SettingsView2::readParam(int32_t id) const {
    EditorToPlugin* plugin = editor_.plugin();
    // Without a plugin every control starts from 0.
    return plugin ? plugin->readParamNormalized(id) : 0.0;
}

void SettingsView2::buildGlobalPage(CViewContainer& page, const WindowActions& actions) {
    IControlListener* listener = editor_.controlListener();
    // Buttons and captions sit in rows 50 pixels apart, each button an 18-pixel square left of its
    // caption.
    addPlainButton(editor_, page, CRect(20, 42, 38, 60), actions.saveAsDefaultPreset);
    addCaption(page, CRect(50, 40, 370, 64), "SET CURRENT PRESET/CONFIGURATION AS DEFAULT");
    addPlainButton(editor_, page, CRect(20, 92, 38, 110), actions.allStripsToTrigger);
    addCaption(page, CRect(50, 90, 370, 114), "SET ALL SAMPLE ON TRIG MODE");
    addPlainButton(editor_, page, CRect(20, 142, 38, 160), actions.allStripsToGate);
    addCaption(page, CRect(50, 140, 370, 164), "SET ALL SAMPLE ON GATE MODE");

    struct Option {
        CRect rect;
        int32_t id;
        const char* title;
    };
    const Option options[] = {
        {CRect(20, 190, 340, 220), param::kSetFolderOnImport, "AUTOSET RANDOM FOLDER ON IMPORT SAMPLE"},
        {CRect(20, 240, 340, 270), param::kAutoSetStripName, "AUTOSET STRIP NAME"}};
    for (const Option& option : options) {
        auto* box = new CCheckBox(option.rect, listener, option.id, option.title);
        box->setValue(static_cast<float>(readParam(option.id)));
        page.addView(box);
        editor_.registerControl(box);
    }

    addPlainButton(editor_, page, CRect(20, 292, 38, 310), actions.resetToFactorySettings);
    addCaption(page, CRect(50, 290, 370, 314), "RESET TO FACTORY SETTINGS");
}

void SettingsView2::buildGraphicsPage(CViewContainer& page, const WindowActions& actions) {
    IControlListener* listener = editor_.controlListener();
    const auto caption = [&page](const CRect& rect, const char* text) {
        addCaption(page, rect, text)->setTextInset(CPoint(2, 0));
    };

    caption(CRect(200, 40, 330, 64), "VIEW SIZE:");
    const CRect sizeRect(310, 40, 370, 64);
    // This menu uses the view itself as listener and draws nothing (kNoDrawStyle); the label laid
    // over it shows the current size.
    auto* sizeMenu = new COptionMenu(sizeRect, this, kViewSizeMenuTag, nullptr, nullptr, COptionMenu::kNoDrawStyle);
    for (const ZoomEntry& entry : kZoomEntries)
        sizeMenu->addEntry(entry.title);
    page.addView(sizeMenu);
    viewSizeLabel_ = new CTextLabel(sizeRect);
    viewSizeLabel_->setTransparency(true);
    // Mouse off so clicks on the label reach the menu underneath.
    viewSizeLabel_->setMouseEnabled(false);
    page.addView(viewSizeLabel_);
    // Only after viewSizeLabel_ is set, since refreshSettingsView does nothing without the label.
    refreshSettingsView();

    caption(CRect(200, 90, 330, 114), "WAVE DISPLAY:");
    auto* wave = new COptionMenu(CRect(310, 90, 370, 114), listener, param::kWavDisplay);
    for (const char* entry : {"PLAIN", "WAVO", "BSP", "RG3"})
        wave->addEntry(entry);
    // With four entries the normalized value steps by thirds: 1/3 picks WAVO, index 1.
    wave->setValueNormalized(static_cast<float>(readParam(param::kWavDisplay)));
    page.addView(wave);
    editor_.registerControl(wave);

    caption(CRect(200, 140, 330, 164), "KNOB SPEED:");
    auto* speed = new MiniSlider(CRect(310, 142, 400, 160), listener, param::kKnobSpeed);
    speed->setValue(static_cast<float>(readParam(param::kKnobSpeed)));
    page.addView(speed);
    editor_.registerControl(speed);

    caption(CRect(200, 190, 330, 214), "RESET UI COLOR:");
    auto* reset = new PushButton(CRect(310, 190, 400, 214), &editor_, -1);
    reset->setFilmstrip(noBitmap().get(), 2);
    reset->setText("RESET !");
    reset->setTextColor(kWhiteCColor);
    reset->setClickAction(actions.resetUiColor);
    page.addView(reset);
}

void SettingsView2::buildSoundsPage(CViewContainer& page) {
    IControlListener* listener = editor_.controlListener();
    addCaption(page, CRect(370, 40, 590, 64), "SAMPLE PREVIEW VOLUME : ");
    auto* volume = new MiniSlider(CRect(580, 42, 720, 58), listener, param::kPreviewVolume);
    volume->setValue(static_cast<float>(readParam(param::kPreviewVolume)));
    page.addView(volume);
    editor_.registerControl(volume);

    addCaption(page, CRect(370, 90, 590, 114), "SAMPLE PREVIEW OUTPUT : ");
    auto* output = new COptionMenu(CRect(580, 90, 640, 108), listener, param::kPreviewOut);
    // Sixteen entries, index 0 for OUT1.
    for (int32_t bus = 1; bus <= 16; ++bus)
        output->addEntry("OUT" + std::to_string(bus));
    output->setFrameColor(kGreyCColor);
    output->setBackColor(kTransparentCColor);
    output->setFontColor(kGreyCColor);
    output->setFrameWidth(1);
    output->setValueNormalized(static_cast<float>(readParam(param::kPreviewOut)));
    page.addView(output);
    editor_.registerControl(output);

    addCaption(page, CRect(370, 140, 590, 164), "AUTOPLAY PREVIEW (browser) : ");
    auto* autoplay = new CCheckBox(CRect(580, 140, 740, 164), listener, param::kAutoPlayPreview);
    autoplay->setValue(static_cast<float>(readParam(param::kAutoPlayPreview)));
    page.addView(autoplay);
    editor_.registerControl(autoplay);

    addCaption(page, CRect(370, 190, 590, 214), "PAD VELOCITY : ", kCenterText);
    auto* velocity = new MiniSlider(CRect(580, 190, 720, 206), listener, param::kPadVelocity);
    velocity->setValue(static_cast<float>(readParam(param::kPadVelocity)));
    page.addView(velocity);
    editor_.registerControl(velocity);
}

void SettingsView2::buildMidiPage(CViewContainer& page) {
    noteGrid_ = new MidiAssignator2(CRect(80, 40, 740, 390), editor_);
    page.addView(noteGrid_);

    addCaption(page, CRect(80, 400, 160, 424), "MIDDLE C : ", kCenterText);
    auto* middle = new COptionMenu(CRect(170, 400, 210, 424), editor_.controlListener(), param::kMiddleC);
    middle->addEntry("C3");
    middle->addEntry("C4");
    middle->setFrameColor(kGreyCColor);
    // Two entries: a normalized 0 shows C3 and 1 shows C4.
    middle->setValueNormalized(static_cast<float>(readParam(param::kMiddleC)));
    page.addView(middle);
    editor_.registerControl(middle);
}

void SettingsView2::buildAboutPage(CViewContainer& page, const WindowActions& actions) {
    CTextLabel* caption = addCaption(page, CRect(20, 220, 240, 260), "Online Manual:");
    caption->setFont(aboutFont());
    caption->setFontColor(kWhiteCColor);

    auto* manual = new PushButton(CRect(20, 270, 160, 310), &editor_, -1);
    const SharedPointer<CBitmap> none = noBitmap();
    manual->setBitmap(none.get());
    manual->setPressedBitmap(none.get());
    manual->setText("OPEN MANUAL");
    manual->setTextColor(kWhiteCColor);
    manual->setClickAction(actions.openManual);
    page.addView(manual);

    // Fixed position near the page's lower right, whatever the view's size.
    auto* version = new CTextLabel(CRect(752, 476, 932, 516), kVersionText);
    version->setTransparency(true);
    version->setFontColor(kWhiteCColor);
    version->setHoriAlign(kCenterText);
    page.addView(version);
}

std::string SettingsView2::zoomText(double zoom) {
    const double percent = zoom * 100.0;
    if (!std::isfinite(percent))
        return "100%";
    // Truncates: 1.25 gives 125%, 0.755 gives 75%; an infinite or NaN zoom shows 100%.
    return std::to_string(static_cast<int64_t>(percent)) + "%";
}

void SettingsView2::refreshSettingsView() {
    if (!viewSizeLabel_)
        return;
    // Without a factor callback the label shows 100%.
    viewSizeLabel_->setText(zoomText(zoom_.factor ? zoom_.factor() : 1.0));
    viewSizeLabel_->invalid();
}

void SettingsView2::valueChanged(CControl* control) {
    auto* menu = dynamic_cast<COptionMenu*>(control);
    // Only the view size menu is given this view as listener; anything else is ignored.
    if (!menu || menu->getTag() != kViewSizeMenuTag)
        return;
    // No current item, or a title matching no zoom entry, leaves 100%.
    double factor = 1.0;
    if (const CMenuItem* item = menu->getCurrent()) {
        for (const ZoomEntry& entry : kZoomEntries)
            if (item->getTitle() == entry.title)
                factor = entry.factor;
    }
    // Set only when both callbacks exist and the factor differs, so choosing the size already in
    // use does nothing.
    if (zoom_.factor && zoom_.set && zoom_.factor() != factor)
        zoom_.set(factor);
}

}  // namespace skinthunder
