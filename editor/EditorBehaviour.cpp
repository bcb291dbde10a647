// Entry points of the sample browser and the settings view that the window's controls, the
// clicks, keys and drops already reach and that do nothing yet, and the SAMPLES page's area.

#include "controls/VScrollBar.h"
#include "editor/SkinthunderEditor.h"

using namespace VSTGUI;

namespace skinthunder {

void SkinthunderEditor::openManual() {}
void SkinthunderEditor::addSampleFolder(const std::string& /*path*/) {}
void SkinthunderEditor::stopSampleScan() {}
void SkinthunderEditor::saveBrowserSettings() {}
void SkinthunderEditor::showInExplorer(const std::string& /*path*/) {}

bool SkinthunderEditor::hasSampleBrowser() const {
    return false;
}

int32_t SkinthunderEditor::sampleBrowserKeyDown(const VSTGUI::VstKeyCode& /*key*/) {
    return -1;
}

bool SkinthunderEditor::endSampleBrowserDrag() {
    return false;
}

// The SAMPLES page: the browser's black area and its scroll bar; the tree view comes with the
// sample browser.
void SkinthunderEditor::buildSampleBrowser(CViewContainer& page) {
    auto* area = new CViewContainer(CRect(4, -16, 434, 184));
    area->setBackgroundColor(kBlackCColor);
    page.addView(area);

    auto* scroll = new VScrollBar(CRect(420, 0, 431, 200), nullptr, 0);
    scroll->setThumbRect(CRect(0, 2, 10, 50));
    scroll->setThumbWidth(10);
    scroll->setFrameColor(CColor(28, 172, 245, 255));
    scroll->setThumbColor(CColor(28, 172, 245, 255));
    scroll->setTransparency(true);
    page.addView(scroll);
    views_.browserScrollBar = scroll;
}

}  // namespace skinthunder
