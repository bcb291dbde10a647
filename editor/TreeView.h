#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/SampleBrowserModel.h"
#include "editor/SampleThumbnail.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CView.h"
#include "platform/vstgui/IControlListener.h"

namespace VSTGUI {
class CViewContainer;
class DataPackage;
}  // namespace VSTGUI

// The sample browser of the SAMPLES page: the tree of the user's sample folders (the Samples
// folder of the settings folder and the folders the user added), one row of 16 pixels per
// visible item, with folders that open and close, a scroll bar, a context menu, keys with an
// optional preview, and drags of a file or folder out onto the strips.
//
// The view lies in a black area of the page that clips it; it is as tall as its rows plus
// one (at least the area's height) and scrolls by moving up and down inside the area. Its
// first row is the root "SAMPLE BROWSER", which the area starts one row above the page to
// hide. The tree, its cache file and the background folder scans are the model's
// (SampleBrowserModel); the view draws the model's rows and turns gestures into its calls.
// The editor's timer hands what a running scan found to the tree (`pollScan`).
//
// Main thread only, like every view; the cache read, the scan and the thumbnails run on threads
// of their own and never touch the view or the tree.
namespace skinthunder {

class ControlsToEditor;
class VScrollBar;

class TreeView : public VSTGUI::CView, public VSTGUI::IControlListener {
public:
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kContextMenuTag = 4096;
    // How far one wheel notch moves the tree.
    static constexpr double kWheelStep = 20;
    // How far the pointer moves with the button held before a drag starts.
    static constexpr double kDragDistance = 16;

    // The editor's functions the context menu calls.
    struct Actions {
        std::function<void()> addFolder;  // runs the folder selector of "Add Folder"
        std::function<void(const std::string& path)> showInExplorer;
    };

    // The tree starts as the model has it; `start` fills it.
    TreeView(ControlsToEditor& editor, std::unique_ptr<SampleBrowserModel> model, Actions actions);

    // Fills the tree from the cache file, or scans the Samples folder when there is no usable
    // cache, both off the UI thread (the tree joins at a later `pollScan`); the folders of
    // these names (the first of each name) then open with the root.
    void start(const std::vector<std::string>& expandedFolderNames);

    // Build settings.
    void setScrollBar(VScrollBar* scrollBar);
    void setViewportHeight(int32_t height);
    void setTextColor(const VSTGUI::CColor& colour);
    void setSelectionColor(const VSTGUI::CColor& colour);
    // The pop-up menu of the browser, which lives in the window beside the view (it draws
    // nothing and takes no clicks); the view keeps a reference of its own.
    VSTGUI::COptionMenu* getContextMenu() const { return contextMenu_; }
    void addContextMenuTo(VSTGUI::CViewContainer& container);

    //--- The editor's browser operations
    SampleBrowserModel& model() { return *model_; }
    const SampleBrowserModel& model() const { return *model_; }
    // Each answers false, changing nothing, while a scan runs or when the model refuses.
    bool addSampleFolder(const std::string& path);
    bool rescanSampleFolder(const std::string& path);
    bool rescanAllSamples();
    // Removes an item (never the root, nor what a running scan fills) and rewrites the cache.
    bool removeTreeItem(TreeItem* item);
    // Stops a running scan and waits for it; what it found is dropped and no cache written.
    void stopScan();
    // The editor's timer: attaches what the scan delivered and redraws. True when the tree
    // or the scan text changed.
    bool pollScan();

    //--- Keys, forwarded by the editor's keyboard hook while the browser has the keyboard:
    //--- 1 when taken, -1 when the key goes on to others (Delete and "r" act and go on).
    int32_t onBrowserKey(const VSTGUI::VstKeyCode& key);
    void moveSelectionUp(bool preview, int32_t steps);
    void moveSelectionDown(bool preview, int32_t steps);

    //--- The browser's own drags
    bool isOwnDragActive() const { return ownDrag_; }
    // For the drop handler: whether `data` is the drag this browser started (its single path)
    // while it is under way. Clears the mark in every case.
    bool takeOwnDrag(const VSTGUI::DataPackage* data);
    // Any drag has ended: clears the mark and answers whether it was set.
    bool endOwnDrag();

    //--- The context menu
    // Fills the menu for the item under the pointer (or none).
    void showBrowserMenu(const TreeItem* item);
    // Acts on the menu's chosen entry.
    void onBrowserMenuItem();

    //--- What the view shows, for tests and the editor
    TreeItem* getSelection() const { return selection_; }
    int64_t getCursorRow() const { return cursorRow_; }
    int64_t rowOf(const TreeItem* item) const;
    int32_t getViewportHeight() const { return viewport_; }
    // The text the rows of folders being scanned add: " (scanning.." + folder + ")".
    std::string scanSuffix() const;

    //--- CView
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override;
    void setMouseableArea(const VSTGUI::CRect& rect) override;
    VSTGUI::CView* newCopy() const override { return nullptr; }

    //--- IControlListener: the context menu and the scroll bar.
    void valueChanged(VSTGUI::CControl* control) override;

protected:
    ~TreeView() override;

private:
    double top() const { return getViewSize().top; }
    // The row under a point of the parent's coordinates (may be outside the rows).
    int64_t rowAt(double y) const;
    // Sizes the view to its rows (at least the viewport), keeps it inside the viewport's
    // reach, and brings the scroll bar along.
    void updateLayout();
    void moveTopTo(double newTop);
    // One wheel notch: up (towards the end) or down; false when the tree cannot move so far.
    bool scrollOneStep(bool towardsEnd);
    void syncScrollBar();
    // Drops the selection and cursor when the model removed items since the last look.
    void forgetRemovedItems();
    void toggle(TreeItem& folder);
    void select(TreeItem* item);
    void sendPreview(const TreeItem& item);
    void startDrag();
    double readParam(int32_t id) const;

    ControlsToEditor& editor_;
    std::unique_ptr<SampleBrowserModel> model_;
    Actions actions_;
    SampleThumbnailMaker thumbnails_;

    VScrollBar* scrollBar_ = nullptr;             // in the page; it outlives no window
    VSTGUI::COptionMenu* contextMenu_ = nullptr;  // one reference held
    std::string menuPath_;                        // the item the menu was filled for

    TreeItem* selection_ = nullptr;
    int64_t cursorRow_ = -1;
    std::uint64_t seenGeneration_ = 0;
    int32_t viewport_ = 400;
    VSTGUI::CColor textColour_{0, 176, 0, 192};
    VSTGUI::CColor selectionColour_{10, 128, 10, 128};

    bool pressed_ = false;  // a plain left press of this view is held
    VSTGUI::CPoint pressPoint_;
    bool ownDrag_ = false;
    std::string dragPath_;
};

}  // namespace skinthunder
