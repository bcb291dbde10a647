/*
 * Builds and runs the sample browser on its page. `build` creates a TreeView over a
 * SampleBrowserModel for the settings folder's Samples folder and its cache, places it in a black
 * area with a VScrollBar, and starts it with the folders the editor settings hold open. The panel
 * keeps raw pointers to the tree and scroll bar, which the page's views hold; `release` only
 * clears them. After that, every method that needs the tree does nothing or answers false or -1.
 * Folders arrive through the folder selector, whose end `fileSelected` matches against
 * `folderSelector_`, or through dropped paths; `tick` passes on what a running scan found.
 */
#include "editor/SampleBrowserPanel.h"

#include "controls/VScrollBar.h"
#include "editor/EditorSettings.h"
#include "editor/FileSelectorRef.h"
#include "editor/FolderListing.h"
#include "editor/SampleCache.h"
#include "editor/TreeView.h"
#include "editor/WindowBuild.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/FileStatus.h"
#include "platform/os/Shell.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Its height, 184 - (-16) = 200, is the viewport height `build` gives the tree, the same height
// the scroll bar spans.
constexpr CRect kBrowserArea(4, -16, 434, 184);
// The bar runs from x 420 to 431, inside the area's right edge at 434, and is 200 high like the
// area.
constexpr CRect kBrowserScrollBar(420, 0, 431, 200);
constexpr CColor kBrowserText(255, 255, 255, 255);
constexpr const char* kManualUrl = "https://www.marrowfeld.com/downloads/manuals/Skinthunder_User_Manual.pdf";

}  // namespace

SampleBrowserPanel::SampleBrowserPanel(Links links) : links_(std::move(links)) {}

SampleBrowserPanel::~SampleBrowserPanel() {
    release();
}

//--- Building ------------------------------------------------------------------------------

void SampleBrowserPanel::build(CViewContainer& page) {
    const std::string settings = getSettingsFolder();
    // Without a settings folder, both paths stay empty instead of being joined to an empty folder.
    const std::string samples = settings.empty() ? std::string() : joinPath(settings, "Samples");
    const std::string cache = settings.empty() ? std::string() : sampleCachePath(settings);
    // The tree's two actions call back into this panel: Add Folder opens the folder selector, and
    // its show action reveals a path in the file manager.
    TreeView::Actions actions{[this] { chooseFolderToAdd(); },
                              [this](const std::string& path) { showInExplorer(path); }};
    // `tree_` only points at the view; the area, and through it the page, holds it once added
    // below.
    auto* tree = new TreeView(links_.editor, std::make_unique<SampleBrowserModel>(samples, cache), std::move(actions));
    tree_ = tree;

    // The area starts a row above the page: the root's row stays hidden and its children
    // make the first row the page shows.
    auto* area = new CViewContainer(kBrowserArea);
    area->setBackgroundColor(kBlackCColor);
    area->addView(tree);
    page.addView(area);

    // The tree is given as the scrolled view here, and `tree->setScrollBar` below links it back,
    // so both directions are set before `start`.
    auto* scroll = new VScrollBar(kBrowserScrollBar, tree, 0);
    scroll->setThumbRect(CRect(0, 2, 10, 50));
    scroll->setThumbWidth(10);
    scroll->setFrameColor(colours::kAccent);
    scroll->setThumbColor(colours::kAccent);
    scroll->setTransparency(true);
    page.addView(scroll);
    scrollBar_ = scroll;
    tree->addContextMenuTo(page);

    tree->setScrollBar(scroll);
    tree->setViewportHeight(static_cast<int32_t>(kBrowserArea.getHeight()));
    tree->setSelectionColor(colours::kAccent);
    tree->setTextColor(kBrowserText);
    // `start` comes after the scroll bar, viewport height and colours are set; it takes the open
    // folder names from the settings file, the same list `saveSettings` writes back.
    tree->start(loadEditorSettings(settingsFilePath()).expandedFolders);
}

void SampleBrowserPanel::release() {
    // Only the selector is let go; the views are not deleted, since the page's view tree holds
    // them.
    dropSelector(folderSelector_);
    tree_ = nullptr;
    scrollBar_ = nullptr;
}

void SampleBrowserPanel::stopScan() {
    if (tree_)
        tree_->stopScan();
}

void SampleBrowserPanel::tick() {
    if (tree_)
        tree_->pollScan();
    // File manager requests are reaped on every tick, with or without a browser.
    os::finishFileManagerRequests();
}

void SampleBrowserPanel::saveSettings() {
    if (!tree_)
        return;
    saveBrowserSettings(settingsFilePath(), tree_->model().expandedFolderNames());
}

//--- Folders -------------------------------------------------------------------------------

void SampleBrowserPanel::addSampleFolder(const std::string& path) {
    if (!tree_ || path.empty())
        return;
    // Only folders join the browser: a file's path never becomes a folder row.
    if (os::fileStatus(path).kind != os::FileKind::directory)
        return;
    tree_->addSampleFolder(path);
}

void SampleBrowserPanel::chooseFolderToAdd() {
    CNewFileSelector* selector =
        replaceSelector(folderSelector_, links_.window.getFrame(), CNewFileSelector::kSelectDirectory);
    if (!selector)
        return;
    selector->setTitle("Select SAMPLES Folder to ADD");
    selector->setAllowMultiFileSelection(false);
    // The editor is the delegate, so the selector's end comes back through `fileSelected`.
    runOrDrop(folderSelector_, links_.selectorDelegate);
}

bool SampleBrowserPanel::fileSelected(CNewFileSelector* selector, bool single, const std::string& path) {
    // Another selector's end is not claimed; false lets the caller pass it on.
    if (selector != folderSelector_)
        return false;
    dropSelector(folderSelector_);
    // Without a single chosen path the selector is still dropped and the end still claimed as the
    // panel's.
    if (single)
        addSampleFolder(path);
    return true;
}

bool SampleBrowserPanel::dropPaths(const std::vector<std::string>& paths, bool ownDrag) {
    // A drag the browser started itself is refused at once, so its own rows dropped back add
    // nothing.
    if (ownDrag)
        return false;
    // Each path is checked here and again in `addSampleFolder`; the answer is true even when none
    // of them was a folder.
    for (const std::string& path : paths)
        if (os::fileStatus(path).kind == os::FileKind::directory)
            addSampleFolder(path);
    return true;
}

//--- Keys and drags ------------------------------------------------------------------------

bool SampleBrowserPanel::takesKeys(bool settingsViewShown) const {
    // For example, a left click sets `keyFocus_`, but keys still go elsewhere while the settings
    // view is shown.
    return keyFocus_ && tree_ && tree_->isShown() && !settingsViewShown;
}

int32_t SampleBrowserPanel::keyDown(const VstKeyCode& key) {
    // Without a tree the answer is -1, the same as the tree's own "not taken".
    return tree_ ? tree_->onBrowserKey(key) : -1;
}

bool SampleBrowserPanel::endOwnDrag() {
    return tree_ && tree_->endOwnDrag();
}

//--- The desktop -----------------------------------------------------------------------------

void SampleBrowserPanel::showInExplorer(const std::string& path) {
    // An empty path falls back to the selected strip's sample; when that is empty too, or the file
    // is gone, nothing opens.
    const std::string& shown = path.empty() ? links_.samplePath() : path;
    if (shown.empty() || os::fileStatus(shown).kind == os::FileKind::missing)
        return;
    os::showInFileManager(shown);
}

void SampleBrowserPanel::openManual() {
    // The manual opens through the shell helper with the fixed address above.
    os::shellOpen(kManualUrl);
}

}  // namespace skinthunder
