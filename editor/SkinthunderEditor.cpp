/*
 * Builds and tears down the editor's window and routes the kit's messages. The constructor wires
 * the preset bar, sample browser and window actions to the editor and reads the stored zoom.
 * `open` makes a frame at the base size, lets each part build its views into one main container,
 * opens the platform frame, and only then zooms and asks the plug-in for display records, MIDI
 * assignments and step patterns. `close` saves the window's settings, and `releaseWindow` takes
 * the hooks back and drops the frame. A file selector's end is dispatched by which selector sent
 * it.
 */
#include "editor/SkinthunderEditor.h"

#include <cmath>
#include <cstring>

#include "controls/BurgerButton.h"
#include "controls/FxView.h"
#include "controls/Resizer.h"
#include "controls/ControlValueDisplay.h"
#include "controls/UnitContainer.h"
#include "editor/MasterPage.h"
#include "editor/MixerStrips.h"
#include "editor/FileSelectorRef.h"
#include "editor/SampleRows.h"
#include "editor/SettingsView2.h"
#include "editor/StripPage.h"
#include "editor/WindowSizeRules.h"
#include "engine/ParameterIds.h"
#include "engine/settings/SettingsFolder.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/CVSTGUITimer.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CColor kFrameBackground(0, 0, 0, 255);
constexpr CColor kMainBackground(33, 33, 33, 255);
constexpr uint32_t kTooltipDelayMs = 1000;
constexpr CRect kValueTooltipRect(10, 20, 86, 44);
constexpr CCoord kResizeGripSize = 20;

CColor toColour(const Rgba& rgba) {
    return CColor(rgba.red, rgba.green, rgba.blue, rgba.alpha);
}

}  // namespace

//--- Construction and destruction -----------------------------------------------------------

std::unique_ptr<EditorWindow> makeEditorWindow(std::unique_ptr<EditorToPlugin> link, EditorWindowHost& host) {
    return std::make_unique<SkinthunderEditor>(std::move(link), &host);
}

// Members are built in declaration order, so `link_` already owns the link when `edits_` and
// `presetBar_` take it, and `master_` exists before the preset bar keeps a reference to it.
SkinthunderEditor::SkinthunderEditor(std::unique_ptr<EditorToPlugin> link, EditorWindowHost* host)
    : link_(std::move(link)),
      host_(host),
      edits_(link_.get()),
      presetBar_(PresetBar::Links{*link_, *this, master_, this, this, this,
                                  [this](const std::string& text) { showMessage(text); },
                                  [this] { pasteColorToAll(defaultStripColour_); }}),
      browser_(SampleBrowserPanel::Links{*this, *this, this, [this]() -> const std::string& { return samplePath_; }}),
      block_(std::make_unique<SampleDisplayBlock>()) {
    stripColours_.fill(kWhiteCColor);
    noteTable_.fill(-1);
    // Every byte of the block is zeroed before `columns` is set, so any field not set here reads
    // 0.
    std::memset(block_.get(), 0, sizeof(SampleDisplayBlock));
    block_->columns = 8192;
    bindActions();
    // The stored zoom is known before any window exists, so `getZoom` reports it before the first
    // `open`.
    readSettingsAtConstruction();
}

SkinthunderEditor::~SkinthunderEditor() {
    // `close` does nothing unless the editor is open; `releaseWindow` then runs regardless and
    // copes with a frame already gone, since `getFrame` is null after a release.
    close();
    releaseWindow();
}

void SkinthunderEditor::readSettingsAtConstruction() {
    const EditorSettings settings = loadEditorSettings(settingsFilePath());
    if (settings.zoom)
        zoom_ = *settings.zoom;
}

// Each action captures `this`, so none may run after the editor is destroyed.
void SkinthunderEditor::bindActions() {
    actions_.showSettingsView = [this] { showSettingsView(); };
    actions_.hideSettingsView = [this] { hideSettingsView(); };
    actions_.previousPreset = [this] { presetBar_.previousPreset(); };
    actions_.nextPreset = [this] { presetBar_.nextPreset(); };
    actions_.choosePresetFile = [this] { presetBar_.choosePresetFile(); };
    actions_.savePresetAs = [this] { presetBar_.savePresetAs(); };
    actions_.requestUndoRandom = [this] { requestUndoRandom(); };
    actions_.requestRedoRandom = [this] { requestRedoRandom(); };
    actions_.saveAsDefaultPreset = [this] { presetBar_.saveAsDefaultPreset(); };
    // Trigger is mode 1 and gate is mode 0, as `setAllTriggerModes` takes them.
    actions_.allStripsToTrigger = [this] { setAllTriggerModes(1); };
    actions_.allStripsToGate = [this] { setAllTriggerModes(0); };
    actions_.resetToFactorySettings = [this] { presetBar_.resetToFactorySettings(); };
    actions_.resetUiColor = [this] { pasteColorToAll(defaultStripColour_); };
    actions_.openManual = [this] { browser_.openManual(); };
}

//--- Open --------------------------------------------------------------------------------

bool SkinthunderEditor::open(void* parent, const PlatformType& platformType) {
    // A second `open` while a window exists builds nothing and reports success.
    if (open_ || getFrame())
        return true;
    // The settings file is read again at each open, for what the window itself needs: sample rows
    // shown, the grip, the random button mode and the strip colours.
    const EditorSettings settings = loadEditorSettings(settingsFilePath());
    link_->connectEditor(*this, *this);

    const WindowImages& images = WindowImages::get();
    background_ = images.background;

    // The window is always built at the base size; the zoom comes after (`setZoom`), so the
    // grip and the edges stay where the window ends.
    const CRect base(0, 0, kEditorBaseWidth, kEditorBaseHeight);
    auto* newFrame = new CFrame(base, this);
    newFrame->enableTooltips(true, kTooltipDelayMs);
    newFrame->setBackgroundColor(kFrameBackground);
    // The frame is set before `buildWindow`, so parts that ask for `frame()` while building get
    // the new one.
    VSTGUIEditorInterface::frame = newFrame;

    buildWindow(settings);

    newFrame->addView(views_.mainContainer);
    presetBar_.buildMenu();
    newFrame->registerMouseObserver(this);
    newFrame->registerKeyboardHook(this);
    // A window the platform cannot make (no display, a parent that is gone) is no open editor:
    // everything is taken back and the host is told.
    if (!newFrame->open(parent, platformType)) {
        // On failure `open_` is still false and the frame is released, so a later `open` starts
        // from nothing.
        releaseWindow();
        link_->disconnectEditor();
        registry_.clear();
        return false;
    }
    open_ = true;

    requestDisplayUpdate();
    // A zoom of 1.0 is the base size and needs no resize through the host.
    if (zoom_ != 1.0)
        setZoom(zoom_);
    requestMidiAssign();
    presetBar_.requestCurrentIndex();
    // The sample rows show the patterns the sequencers play, also those painted in an
    // earlier window.
    link_->sendIntMessage(command::kGetStepPatterns, 1);
    // The knob drag range follows the stored knob speed parameter from the first open onward.
    setKnobDragRange(readParam(param::kKnobSpeed));
    return true;
}

void SkinthunderEditor::buildWindow(const EditorSettings& settings) {
    // A fresh `EditorViews` drops every pointer left by an earlier window.
    views_ = EditorViews{};
    fonts_ = EditorFonts::create();
    loadIcon_ = WindowImages::get().loadIcon;
    saveIcon_ = WindowImages::get().saveIcon;

    const CRect base(0, 0, kEditorBaseWidth, kEditorBaseHeight);
    auto* main = new CViewContainer(base);
    main->setBackgroundColor(kMainBackground);
    main->setDropTarget(this);
    main->setBackground(background_.get());
    views_.mainContainer = main;

    views_.valueTooltip = new ControlValueDisplay(kValueTooltipRect);

    WindowBuild build{*this,
                      this,
                      *main,
                      fonts_,
                      actions_,
                      loadIcon_.get(),
                      saveIcon_.get(),
                      selectedStrip(),
                      [this](CViewContainer& page) { browser_.build(page); }};

    auto* burger = new BurgerButton(CRect(900, 4, 926, 30), this);
    burger->setClickAction(actions_.showSettingsView);
    main->addView(burger);
    master_.build(build);
    stripPage_.build(build);
    mixer_.build(build);
    sampleRows_.build(build);
    // The sample rows and the mixer share one place; exactly one of them is shown.
    showSampleRows(settings.sampleRowsShown);

    SettingsView2::Zoom zoom{[this] { return zoom_; }, [this](double z) { setZoom(z); }};
    // The settings panel covers the whole base rectangle and is added after the pages, so it draws
    // over them when shown.
    views_.settingsView = new SettingsView2(base, *this, actions_, std::move(zoom));
    views_.settingsView->setVisible(false);
    views_.noteGrid = views_.settingsView->getNoteGrid();
    main->addView(views_.settingsView);
    // The waveform style that the settings panel's menu shows.
    setWaveformDisplayMode(static_cast<int32_t>(std::lround(3.f * static_cast<float>(readParam(param::kWavDisplay)))));

    if (settings.resizeGrip) {
        // The grip is the 20 x 20 square in the base rectangle's bottom-right corner; zoom scales
        // it with the window.
        const CRect grip(base.right - kResizeGripSize, base.bottom - kResizeGripSize, base.right, base.bottom);
        main->addView(new Resizer(grip, this));
    }
    randomButtonMode_ = settings.randomButtonMode;

    views_.valueTooltip->setVisible(false);
    // Added last, the value tooltip draws above every other view, the settings panel included.
    main->addView(views_.valueTooltip);

    // Strips without a stored colour get the default one.
    for (int32_t s = 0; s < kStripCount; ++s)
        setStripColor(toColour(settings.stripColors[s]), s, false);
}

//--- Close -------------------------------------------------------------------------------

void SkinthunderEditor::close() {
    if (!open_)
        return;
    // `open_` is cleared first, so a nested call to `close` returns at once.
    open_ = false;
    // The scan is stopped and open edits ended before anything is saved or released.
    browser_.stopScan();
    edits_.endAll();
    presetBar_.saveCurrentIndex();
    browser_.saveSettings();

    // Zoom, the mixer's random flags and whether the sample rows are shown are written before the
    // window that holds them goes.
    saveUiSettings(settingsFilePath(), zoom_, mixer_.randomFlagValues(), sampleRows_.shown());

    releaseWindow();
    link_->disconnectEditor();
    registry_.clear();
}

// Takes back every hook the editor put on the frame, whoever else still holds the frame, and
// releases the window and what the editor kept of it.
void SkinthunderEditor::releaseWindow() {
    // The selectors are dropped first, so a result arriving later matches neither stored pointer.
    dropSelector(randomFolderSelector_);
    dropSelector(sampleSelector_);
    browser_.release();
    presetBar_.release();
    if (CFrame* current = getFrame()) {
        current->unregisterMouseObserver(this);
        current->unregisterKeyboardHook(this);
        if (views_.mainContainer)
            views_.mainContainer->setDropTarget(nullptr);
        VSTGUIEditorInterface::frame = nullptr;
        // With one reference or fewer the editor alone holds the frame and closes it; otherwise it
        // only drops its own reference and leaves the frame to the other holders.
        if (current->getNbReference() <= 1)
            current->close();
        else
            current->forget();
    }
    views_ = EditorViews{};
    master_.release();
    stripPage_.release();
    mixer_.release();
    // The parts release after the frame, so none keeps a view of the closed window.
    sampleRows_.release();
}

//--- The kit's messages ------------------------------------------------------------------

CMessageResult SkinthunderEditor::notify(CBaseObject* sender, const char* message) {
    // `message` may be null, so it is checked before `strcmp`.
    if (message && std::strcmp(message, CNewFileSelector::kSelectEndMessage) == 0) {
        if (auto* selector = dynamic_cast<CNewFileSelector*>(sender)) {
            onFileSelected(selector);
            return kMessageNotified;
        }
    }
    if (message && std::strcmp(message, CVSTGUITimer::kMsgTimer) == 0)
        tick();
    // A timer tick still goes on to the base class's `notify`.
    return CBaseObject::notify(sender, message);
}

void SkinthunderEditor::tick() {
    link_->idle();
    browser_.tick();
}

void SkinthunderEditor::onFileSelected(CNewFileSelector* selector) {
    // The path is empty unless exactly one file was chosen: a cancel (0 files) or several give "".
    const bool single = selector->getNumSelectedFiles() == 1;
    const std::string path = single ? selector->getSelectedFile(0) : "";
    // Selectors are told apart by pointer: the random folder one, the sample one, then the
    // browser; the preset bar gets the result only when the browser does not take it.
    if (selector == randomFolderSelector_) {
        // The pointer stays: the selector may be run again for another strip.
        if (single && !path.empty()) {
            const auto record = StripTextRecord{randomFolderStrip_, 0, path}.encode();
            link_->sendBinaryMessage(command::kSelectFolder, record.data(), static_cast<uint32_t>(record.size()));
        }
    } else if (selector == sampleSelector_) {
        // The sample selector is dropped before the import, so each run imports at most once.
        dropSelector(sampleSelector_);
        if (single)
            importSample(path, sampleStrip_, readParam(param::kSetFolderOnImport) >= 0.5);
    } else if (!browser_.fileSelected(selector, single, path)) {
        presetBar_.fileSelected(selector, single, path);
    }
}

//--- The window's parts ------------------------------------------------------------------

void SkinthunderEditor::requestDisplayUpdate() {
    // The message needs a payload; its one byte carries no meaning.
    const uint8_t ignored = 1;
    link_->sendBinaryMessage(command::kNeedUpdateDisplay, &ignored, 1);
}

void SkinthunderEditor::showSampleRows(bool shown) {
    mixer_.setShown(!shown);
    sampleRows_.setShown(shown);
}

bool SkinthunderEditor::isSettingsViewShown() const {
    return views_.settingsView && views_.settingsView->isVisible();
}

void SkinthunderEditor::showSettingsView() {
    // Neither show nor hide does anything while no window is open.
    if (open_ && views_.settingsView)
        views_.settingsView->setVisible(true);
}

void SkinthunderEditor::hideSettingsView() {
    if (open_ && views_.settingsView)
        views_.settingsView->setVisible(false);
}

//--- Plug-in values ----------------------------------------------------------------------

EditorToPlugin* SkinthunderEditor::plugin() {
    return link_.get();
}

double SkinthunderEditor::readParam(int32_t id) const {
    return link_->readParamNormalized(id);
}

int32_t SkinthunderEditor::selectedStrip() const {
    const double value = readParam(param::kSelectPad);
    // A value that is NaN or infinite selects strip 0.
    if (!std::isfinite(value))
        return 0;
    // With kStripCount at 16, a normalized 0.5 gives 0.5 x 15 = 7.5, which rounds to strip 8; the
    // result is then clamped to the strip range.
    const long strip = std::lround(value * (kStripCount - 1));
    return strip < 0 ? 0 : (strip >= kStripCount ? kStripCount - 1 : static_cast<int32_t>(strip));
}

std::string SkinthunderEditor::settingsFolder() const {
    return getSettingsFolder();
}

}  // namespace skinthunder
