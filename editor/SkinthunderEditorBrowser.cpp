// The editor's side of the sample browser (the SAMPLES page) and of the desktop: building the
// browser, its folder operations, the timer's hand-off of what a scan found, the browser's
// keys of the settings file, and the file manager and the manual, which open through
// programs started with an argument vector (never a shell).

#include "editor/SkinthunderEditor.h"

#include "controls/VScrollBar.h"
#include "editor/FolderListing.h"
#include "editor/SampleCache.h"
#include "editor/TreeView.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/FileStatus.h"
#include "platform/os/Shell.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CNewFileSelector.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

constexpr CRect kBrowserArea(4, -16, 434, 184);
constexpr CRect kBrowserScrollBar(420, 0, 431, 200);
constexpr CColor kBrowserText(255, 255, 255, 255);
constexpr const char* kManualUrl = "https://www.marrowfeld.com/downloads/manuals/Skinthunder_User_Manual.pdf";

}  // namespace

//--- Building ------------------------------------------------------------------------------

void SkinthunderEditor::buildSampleBrowser(CViewContainer& page) {
    const std::string settings = getSettingsFolder();
    const std::string samples = settings.empty() ? std::string() : joinPath(settings, "Samples");
    const std::string cache = settings.empty() ? std::string() : sampleCachePath(settings);
    TreeView::Actions actions{[this] { chooseSampleFolderToAdd(); },
                              [this](const std::string& path) { showInExplorer(path); }};
    auto* tree = new TreeView(*this, std::make_unique<SampleBrowserModel>(samples, cache), std::move(actions));
    views_.sampleBrowser = tree;

    // The area starts a row above the page: the root's row stays hidden and its children
    // make the first row the page shows.
    auto* area = new CViewContainer(kBrowserArea);
    area->setBackgroundColor(kBlackCColor);
    area->addView(tree);
    page.addView(area);

    auto* scroll = new VScrollBar(kBrowserScrollBar, tree, 0);
    scroll->setThumbRect(CRect(0, 2, 10, 50));
    scroll->setThumbWidth(10);
    scroll->setFrameColor(colours::kAccent);
    scroll->setThumbColor(colours::kAccent);
    scroll->setTransparency(true);
    page.addView(scroll);
    views_.browserScrollBar = scroll;
    tree->addContextMenuTo(page);

    tree->setScrollBar(scroll);
    tree->setViewportHeight(static_cast<int32_t>(kBrowserArea.getHeight()));
    tree->setSelectionColor(colours::kAccent);
    tree->setTextColor(kBrowserText);
    tree->start(loadEditorSettings(settingsFilePath()).expandedFolders);
}

//--- Folder operations ---------------------------------------------------------------------

void SkinthunderEditor::addSampleFolder(const std::string& path) {
    if (!views_.sampleBrowser || path.empty())
        return;
    // Only folders join the browser: a file's path never becomes a folder row.
    if (os::fileStatus(path).kind != os::FileKind::directory)
        return;
    views_.sampleBrowser->addSampleFolder(path);
}

void SkinthunderEditor::chooseSampleFolderToAdd() {
    CFrame* current = getFrame();
    if (!current)
        return;
    CNewFileSelector* selector = CNewFileSelector::create(current, CNewFileSelector::kSelectDirectory);
    if (!selector)
        return;
    if (browserFolderSelector_) {
        browserFolderSelector_->cancel();
        browserFolderSelector_->forget();
    }
    browserFolderSelector_ = selector;
    selector->setTitle("Select SAMPLES Folder to ADD");
    selector->setAllowMultiFileSelection(false);
    if (!selector->run(this)) {
        selector->forget();
        browserFolderSelector_ = nullptr;
    }
}

void SkinthunderEditor::stopSampleScan() {
    if (views_.sampleBrowser)
        views_.sampleBrowser->stopScan();
}

void SkinthunderEditor::onBrowserTick() {
    if (views_.sampleBrowser)
        views_.sampleBrowser->pollScan();
    os::finishFileManagerRequests();
}

bool SkinthunderEditor::hasSampleBrowser() const {
    return views_.sampleBrowser != nullptr;
}

int32_t SkinthunderEditor::sampleBrowserKeyDown(const VSTGUI::VstKeyCode& key) {
    return views_.sampleBrowser ? views_.sampleBrowser->onBrowserKey(key) : -1;
}

bool SkinthunderEditor::endSampleBrowserDrag() {
    return views_.sampleBrowser && views_.sampleBrowser->endOwnDrag();
}

void SkinthunderEditor::saveBrowserSettings() {
    if (!views_.sampleBrowser)
        return;
    skinthunder::saveBrowserSettings(settingsFilePath(), views_.sampleBrowser->model().expandedFolderNames());
}

//--- The desktop -----------------------------------------------------------------------------

void SkinthunderEditor::showInExplorer(const std::string& path) {
    const std::string& shown = path.empty() ? samplePath_ : path;
    if (shown.empty() || os::fileStatus(shown).kind == os::FileKind::missing)
        return;
    os::showInFileManager(shown);
}

void SkinthunderEditor::openManual() {
    os::shellOpen(kManualUrl);
}

}  // namespace skinthunder
