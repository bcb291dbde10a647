#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {
class CBaseObject;
class CNewFileSelector;
class CViewContainer;
class VSTGUIEditorInterface;
struct VstKeyCode;
}  // namespace VSTGUI

// The sample browser on the left panel's SAMPLES page and the desktop behind it: the browser's
// tree view with its model and scroll bar, the folders added to it (by its "Add Folder"
// selector or by a drop on its page), the timer's hand-off of what a running folder scan found,
// its keys while it has the keyboard, its open folders in the settings file, and the file
// manager and the manual, which open through programs started with an argument vector (never a
// shell). It keeps its views from `build` to `release`.
namespace skinthunder {

class ControlsToEditor;
class TreeView;
class VScrollBar;

class SampleBrowserPanel {
public:
    // What the panel reaches: the editor as the controls see it (the tree view's), the window
    // (its frame while open), the editor as the delegate of the folder selector, and the
    // selected strip's sample (what "Show in explorer" shows without a path).
    struct Links {
        ControlsToEditor& editor;
        const VSTGUI::VSTGUIEditorInterface& window;
        VSTGUI::CBaseObject* selectorDelegate;
        std::function<const std::string&()> samplePath;
    };

    explicit SampleBrowserPanel(Links links);
    ~SampleBrowserPanel();
    SampleBrowserPanel(const SampleBrowserPanel&) = delete;
    SampleBrowserPanel& operator=(const SampleBrowserPanel&) = delete;

    //--- The window
    // Fills the SAMPLES page: the tree over the user's Samples folder with its cache, the
    // folders the settings file holds open, and the scroll bar.
    void build(VSTGUI::CViewContainer& page);
    // Drops the folder selector and forgets the views (the window's view tree owns them).
    void release();
    // Whether the window has the browser.
    bool hasBrowser() const {
        return tree_ != nullptr;
    }
    // Stops a running folder scan and waits for it (before anything of the window goes).
    void stopScan();
    // The timer's part: what a running scan found joins the tree; the file manager's
    // requests that ended are reaped.
    void tick();
    // Writes the browser's open folders to the settings file.
    void saveSettings();

    //--- Folders
    // Adds a folder to the browser and scans it; nothing for a path that is no folder or
    // while a scan runs.
    void addSampleFolder(const std::string& path);
    // The browser's "Add Folder": a folder selector whose choice `addSampleFolder` takes.
    void chooseFolderToAdd();
    // A file selector's end: true when it was the panel's, whose single chosen path is added.
    bool fileSelected(VSTGUI::CNewFileSelector* selector, bool single, const std::string& path);
    // Paths dropped on the browser's page: the folders among them are added, unless the drag
    // is the browser's own (its rows dropped back on it), which adds nothing (false).
    bool dropPaths(const std::vector<std::string>& paths, bool ownDrag);

    //--- Keys and drags
    // A left click on the browser's page gives it the keyboard; any other click takes it.
    void setKeyFocus(bool focus) {
        keyFocus_ = focus;
    }
    // Whether keys go to the browser: it has the keyboard and is shown, and the settings
    // view is not.
    bool takesKeys(bool settingsViewShown) const;
    // A key pressed while the browser has the keyboard: 1 when the browser took it, -1 when
    // not (also without a browser).
    int32_t keyDown(const VSTGUI::VstKeyCode& key);
    // A drag has ended (dropped anywhere, or gone from the window): clears the browser's mark
    // of a drag it started itself and answers whether it was set.
    bool endOwnDrag();

    //--- The desktop
    // Shows a file or folder in the file manager (an empty path: the selected strip's
    // sample); nothing for a path that does not exist.
    void showInExplorer(const std::string& path);
    void openManual();

    //--- For tests
    TreeView* tree() const {
        return tree_;
    }
    VScrollBar* scrollBar() const {
        return scrollBar_;
    }

private:
    Links links_;
    TreeView* tree_ = nullptr;
    VScrollBar* scrollBar_ = nullptr;
    VSTGUI::CNewFileSelector* folderSelector_ = nullptr;
    bool keyFocus_ = false;
};

}  // namespace skinthunder
