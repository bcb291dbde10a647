#pragma once

// The plug-in's editor: the window with the master page, the strip pages, the 16 mixer strips
// and the sample rows, the settings panel, zoom and the hosts' size rules, the control
// registry, the value tooltip, and the plug-in's reports shown in the window.
//
// The editor reaches the plug-in only through `EditorToPlugin` (the VST3 link over the
// controller, or the native VST2 effect) and is reached by it through `PluginToEditor` (what the
// processor reports) and `ParameterTarget` (parameter changes). The controls reach it through
// `ControlsToEditor`. Everything runs on the host's main thread.
//
// Life: each format's view owns one (made through `makeEditorWindow`): the VST3 view the
// controller makes for the view name "editor", and the native VST2 effect's editor, whose host
// opens, idles and closes it through the effect. The editor knows no format: what differs
// between the formats (the hosts' size calls, the resize request, the tick's source) is the
// view's. Each time the host attaches the view, `open` builds a new window (at the base size 932 x 576, then zoomed to the stored zoom
// factor) and connects to the plug-in; `close` writes the window's settings, disconnects, takes
// every hook the editor put on the frame back and releases the window. The host may attach the
// same editor again any number of times.
//
// Where the editor's files split (editor/):
//   SkinthunderEditor.cpp        construction, open, close, the registry, the tick and the
//                                file selectors' results, strip selection
//   SkinthunderEditorZoom.cpp    zoom and the resize grip, asked of the view's host
//   SkinthunderEditorEdits.cpp   control events: parameter edits and actions, the value
//                                tooltip
//   SkinthunderEditorReports.cpp what the plug-in reports and the display record, handed to the
//                                parts that show them; colours
//   SkinthunderEditorActions.cpp strip actions: sample and folder choice, import, messages
//   SkinthunderEditorMouse.cpp   clicks the editor takes before the views, renames, keys
//   SkinthunderEditorDrops.cpp   drops of files, folders, presets and XML text
//   SkinthunderEditorMenus.cpp   the strip and global menus, colour editors and clipboard
//   PresetBar                    the preset bar's behaviour: preset files, the preset menu,
//                                the arrows, Load, Save As and the rename of the preset
//   SampleBrowserPanel           the sample browser, its folders, scan and keys, the file
//                                manager and the manual
//   MasterPage, StripPage (with StripPageRefresh.cpp), MixerStrips, SampleRows, SettingsView2:
//                                the window's parts, each owning its views, built into the
//                                main container and showing what the editor hands it; the
//                                mixer's geometry is MixerLayout.h, which tools/artgen reads too.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlsToEditor.h"
#include "editor/ControlRegistry.h"
#include "editor/EditorFonts.h"
#include "editor/EditorSettings.h"
#include "editor/EditorViews.h"
#include "editor/MasterPage.h"
#include "editor/MixerStrips.h"
#include "editor/MyBitmap.h"
#include "editor/ParameterEdits.h"
#include "editor/PresetBar.h"
#include "editor/SampleBrowserPanel.h"
#include "editor/SampleRows.h"
#include "editor/StripPage.h"
#include "editor/WindowBuild.h"
#include "engine/DisplayRecords.h"
#include "plugin/core/EditorWindow.h"
#include "plugin/core/EditorWindowHost.h"
#include "plugin/core/ParameterTarget.h"
#include "plugin/core/PluginToEditor.h"
#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/IControlListener.h"
#include "platform/vstgui/IDropTarget.h"
#include "platform/vstgui/IKeyboardHook.h"
#include "platform/vstgui/IMouseObserver.h"
#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

namespace VSTGUI {
class CNewFileSelector;
}

namespace skinthunder {

class EditorToPlugin;

class SkinthunderEditor : public EditorWindow,
                          public VSTGUI::VSTGUIEditorInterface,
                          public VSTGUI::CBaseObject,
                          public VSTGUI::IControlListener,
                          public VSTGUI::IMouseObserver,
                          public VSTGUI::IDropTarget,
                          public VSTGUI::ITextEditListener,
                          public VSTGUI::IKeyboardHook,
                          public ControlsToEditor,
                          public PluginToEditor,
                          public ParameterTarget {
public:
    // `link` is the editor's way to the plug-in (never null; a link without a plug-in reads 0
    // and sends nothing). `host` is the format's view that owns the editor (null: no host, and
    // every new size is refused); it must outlive the editor.
    explicit SkinthunderEditor(std::unique_ptr<EditorToPlugin> link, EditorWindowHost* host = nullptr);
    ~SkinthunderEditor() override;

    SkinthunderEditor(const SkinthunderEditor&) = delete;
    SkinthunderEditor& operator=(const SkinthunderEditor&) = delete;

    //--- The window
    // Builds the window in `parent` (a platform window, or none with the offscreen type). False,
    // with nothing left behind, when the platform cannot make the window.
    bool open(void* parent, const VSTGUI::PlatformType& platformType) override;
    void close() override;
    bool isOpen() const override {
        return open_;
    }
    VSTGUI::CFrame* getFrame() const override {
        return VSTGUIEditorInterface::getFrame();
    }
    // The plug-in's reports (a format whose plug-in pushes them does nothing there) and what a
    // running folder scan of the sample browser found.
    void tick() override;

    // The kit's messages: a file selector's end and a timer's tick (as `tick`).
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    //--- Zoom
    // Resizes the window to round(z x 932) x round(z x 576) through the host; z below 0.75 is
    // ignored, and z is kept only when the host agrees.
    void setZoom(double zoom) override;
    double getZoom() const override {
        return zoom_;
    }
    int32_t currentWindowWidth() const override;

    //--- What the window's parts call
    void showSettingsView();

    //--- The value tooltip
    // The value text of a control's parameter in its unit; empty when the id has none.
    std::string formatParameterValue(VSTGUI::CControl* control) const;

    //--- For tests and tools
    const ControlRegistry& controlRegistry() const {
        return registry_;
    }
    const EditorViews& views() const {
        return views_;
    }
    const MasterPage& masterPage() const {
        return master_;
    }
    const StripPage& stripPage() const {
        return stripPage_;
    }
    const MixerStrips& mixerStrips() const {
        return mixer_;
    }
    const SampleRows& sampleRows() const {
        return sampleRows_;
    }
    PresetBar& presetBar() {
        return presetBar_;
    }
    const PresetBar& presetBar() const {
        return presetBar_;
    }
    SampleBrowserPanel& sampleBrowserPanel() {
        return browser_;
    }
    const SampleBrowserPanel& sampleBrowserPanel() const {
        return browser_;
    }
    const ParameterEdits& parameterEdits() const {
        return edits_;
    }
    bool randomButtonMode() const {
        return randomButtonMode_;
    }
    const DisplayRecord& displayRecord() const {
        return displayRecord_;
    }
    const std::string& samplePath() const {
        return samplePath_;
    }
    VSTGUI::CColor leftColor() const {
        return leftColour_;
    }

    //--- IControlListener
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    //--- VSTGUIEditorInterface: every control's edit brackets, whatever its listener.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    //--- IMouseObserver
    void onMouseEntered(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    void onMouseExited(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    //--- IDropTarget (the main container's)
    VSTGUI::DragOperation onDragEnter(const VSTGUI::DragEventData& data) override;
    VSTGUI::DragOperation onDragMove(const VSTGUI::DragEventData& data) override;
    void onDragLeave(const VSTGUI::DragEventData& data) override;
    bool onDrop(const VSTGUI::DragEventData& data) override;
    //--- ITextEditListener
    void onTextEditPlatformControlLostFocus(VSTGUI::CTextEdit* edit) override;
    //--- IKeyboardHook
    int32_t onKeyDown(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
    int32_t onKeyUp(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;

    //--- ControlsToEditor
    EditorToPlugin* plugin() override;
    VSTGUI::IControlListener* controlListener() override {
        return this;
    }
    VSTGUI::CFrame* frame() override {
        return getFrame();
    }
    void registerControl(VSTGUI::CControl* control) override {
        registry_.registerControl(control);
    }
    SampleDisplayBlock& sampleDisplayBlock() override {
        return *block_;
    }
    int32_t noteTableEntry(int32_t note) const override;
    VSTGUI::CColor stripColor(int32_t strip) const override;
    std::string stripName(int32_t strip) const override;
    void setStripColor(const VSTGUI::CColor& colour, int32_t strip, bool send) override;
    void setLeftColor(const VSTGUI::CColor& colour) override;
    void closeColorEditor(int32_t index) override;
    void constrainResize(const VSTGUI::CPoint& corner) override;
    std::string settingsFolder() const override;

    //--- PluginToEditor
    void onMidiNote(int32_t status, int32_t note) override;
    void setPadValue(int32_t strip, float value) override;
    void setNoteLit(int32_t note, bool lit) override;
    void setMidiAssignTable(const NoteTable& table) override;
    void refreshStripPage(const DisplayRecord& record) override;
    void redrawWaveformDisplay() override;
    void updateLoopHandles() override;
    void redrawStatusBar() override;
    void setSampleInfo(const std::string& path, const std::string& folder) override;
    void addMasterScopeData(const int8_t* samples, int32_t count) override;
    void addStripScopeData(int32_t strip, const int8_t* samples, int32_t count) override;
    bool hasMasterMeters() const override;
    void showMasterMeterPeak(int32_t channel, float peak) override;
    double playHeadPosition() const override;
    void setPlayHeadPosition(double position) override;
    int32_t sequencerStepCount(int32_t strip) const override;
    int32_t sequencerPlayStep(int32_t strip) const override;
    void setSequencerPlayStep(int32_t strip, int32_t step) override;
    void setSequencerSteps(const StepPattern& pattern) override;
    void setHostPlaying(bool playing) override {
        hostPlaying_ = playing;
    }
    void setCurrentPresetIndex(int32_t index) override {
        presetBar_.setCurrentPresetIndex(index);
    }
    void setComponentStateCopy(const uint8_t* data, size_t size) override {
        presetBar_.setComponentStateCopy(data, size);
    }

    //--- ParameterTarget
    void parameterChanged(int32_t id, float value) override;
    void setKnobDragRange(double knobSpeed) override;
    void setWaveformDisplayMode(int32_t mode) override;
    void setOutputMenuValue(float value) override;

    //--- Strip actions (SkinthunderEditorActions.cpp)
    // Loads a sample file into a strip ("importcustomwav3"). The path is looked at without
    // opening it: a regular file over 8 MB (8,388,608 bytes) is refused with "SAMPLE TOO LARGE
    // (8 MB MAX)"; a folder, pipe or device, or a file the processor cannot load, with "ERROR
    // CAN'T LOAD SAMPLE". A path whose status cannot be read goes to the processor, which
    // answers for it. True when the processor loaded it.
    bool importSample(const std::string& path, int32_t strip, bool setFolder);
    // The names of the notes that play a strip ("C4", in rising order; the octave follows
    // "middleC"), or "Not Assigned".
    std::vector<std::string> midiNoteName(int32_t strip) const;

    //--- Clicks, renames and keys (SkinthunderEditorMouse.cpp)

    //--- Drops (SkinthunderEditorDrops.cpp)

    //--- Context menus and colours (SkinthunderEditorMenus.cpp)
    VSTGUI::CColor colorClipboard() const {
        return colourClipboard_;
    }
    bool isMidiLearning() const {
        return midiLearn_;
    }

private:
    // The behaviour behind the window: reached through the window's actions, the controls' and
    // the mouse observer's calls, and the file selectors.
    void hideSettingsView();
    // Asks the processor for fresh display records ("needUpdateDisplay").
    void requestDisplayUpdate();
    // Fills the tooltip and puts it under the control; false when there is nothing to show.
    bool showValueTooltip(VSTGUI::CControl* control);
    bool isHostPlaying() const {
        return hostPlaying_;
    }
    // A file selector for strip s's sample (WAV, AIF), imported when one file is chosen.
    void chooseSampleFile(int32_t strip);
    // A folder selector for strip s's random folder, sent as "selectfolder" when chosen.
    void chooseRandomFolder(int32_t strip);
    // The message overlay in the middle of the window, until the next click.
    void showMessage(const std::string& text);
    bool requestUndoRandom();
    bool requestRedoRandom();
    bool requestMidiAssign();
    // Every strip's play mode to trigger (1) or gate (0), then fresh display records.
    void setAllTriggerModes(int32_t mode);
    // A modal text field over strip s's name; the name typed is sent when it loses the focus.
    void renameStrip(int32_t strip);
    // A path dropped on strip s: a ".vstpreset" file loads, a folder becomes the strip's
    // sample folder, anything else is imported as a sample.
    void handleDroppedPath(const std::string& path, int32_t strip, bool setFolder);
    void showStripMenu(int32_t strip, const VSTGUI::CPoint& where);
    void onStripMenuItem();
    void showGlobalMenu(const VSTGUI::CPoint& where);
    void onGlobalMenuItem();
    void pasteColorToAll(const VSTGUI::CColor& colour);
    // A 16 x 16 bitmap of the colour clipboard's colour.
    VSTGUI::SharedPointer<VSTGUI::CBitmap> colorSwatch() const;
    int32_t midiLearnStrip() const {
        return learnStrip_;
    }
private:
    // Steps of `open` and `close`.
    void readSettingsAtConstruction();
    void bindActions();
    void buildWindow(const EditorSettings& settings);
    void releaseWindow();
    bool isSettingsViewShown() const;
    double readParam(int32_t id) const;
    int32_t selectedStrip() const;

    // The format's side of zoom: asks the view's host to make the window `size` pixels; true
    // when it agreed.
    bool requestHostResize(int32_t width, int32_t height);
    // The window's height in pixels now (the frame's base size times its scale factor).
    int32_t currentWindowHeight() const;
    void refreshSettingsView();

    // A file selector's single chosen path (empty when cancelled or several).
    void onFileSelected(VSTGUI::CNewFileSelector* selector);

    // The behaviour's own steps.
    void showWaveformMenu(const VSTGUI::CPoint& where);
    // The strip page's "MIDI ASSIGN" text: the notes that play the strip.
    void showAssignedNotes(int32_t strip);
    void showColorEditor(int32_t index, const VSTGUI::CColor& colour);
    void startMidiLearn(int32_t strip, const VSTGUI::CPoint& where);
    void endModalEdit(ModalView<VSTGUI::CTextEdit>& edit);
    void highlightStripsUnder(const VSTGUI::CPoint& where);
    // The sample rows in the mixer's place, or the mixer again.
    void showSampleRows(bool shown);

    std::unique_ptr<EditorToPlugin> link_;
    EditorWindowHost* host_ = nullptr;
    ParameterEdits edits_;
    ControlRegistry registry_;
    EditorViews views_;
    MasterPage master_;
    StripPage stripPage_;
    MixerStrips mixer_;
    SampleRows sampleRows_;
    PresetBar presetBar_;
    SampleBrowserPanel browser_;
    EditorFonts fonts_;
    WindowActions actions_;
    VSTGUI::SharedPointer<MyBitmap> background_;
    VSTGUI::SharedPointer<MyBitmap> loadIcon_;
    VSTGUI::SharedPointer<MyBitmap> saveIcon_;

    double zoom_ = 1.0;
    bool open_ = false;
    bool randomButtonMode_ = false;
    bool hostPlaying_ = false;

    std::array<VSTGUI::CColor, kStripCount> stripColours_;
    VSTGUI::CColor defaultStripColour_{28, 172, 245, 255};
    VSTGUI::CColor colourClipboard_{28, 172, 245, 255};
    VSTGUI::CColor leftColour_{28, 172, 245, 255};

    NoteTable noteTable_;
    bool midiLearn_ = false;
    int32_t learnStrip_ = -1;

    // The file selectors that are running or whose result is awaited; each holds a reference.
    VSTGUI::CNewFileSelector* randomFolderSelector_ = nullptr;
    VSTGUI::CNewFileSelector* sampleSelector_ = nullptr;
    int32_t randomFolderStrip_ = 0;
    int32_t sampleStrip_ = 0;

    DisplayRecord displayRecord_{};
    std::unique_ptr<SampleDisplayBlock> block_;
    std::string samplePath_;
    std::string sampleFolder_;
};

}  // namespace skinthunder
